#pragma once
// Frames from the emulation thread to the window. The emulation thread copies
// each finished frame into the spare of three buffers and flips it in as the
// newest; the window takes the newest when it paints. Neither side waits for
// the other, and frames never queue: an unpainted frame is simply replaced.
// The window also learns which rows changed, so it repaints only those.
// No toolkit here; the window supplies the wake-up.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "host/frame_bitmap.h"

namespace quib {

// A frame with its rows packed one after the other.
struct DisplayFrame {
    FrameLayout layout = FrameLayout::Window;
    PixelFormat format = PixelFormat16;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bytes;
    // 8-bit frames: each palette index as 0xFFRRGGBB.
    std::array<uint32_t, 256> colourTable{};

    uint32_t pitch() const { return width * (format == PixelFormat8 ? 1 : 2); }
    bool empty() const { return bytes.empty(); }
};

// Rows top (included) to bottom (excluded).
struct RowSpan {
    uint32_t top = 0, bottom = 0;
    bool empty() const { return top >= bottom; }
};

class FrameMailbox {
  public:
    // Called on the emulation thread when a frame arrives and no earlier
    // wake-up is still waiting to be taken. Set before frames flow.
    std::function<void()> wake;

    // Emulation thread. Copies `frame` in as the newest, with `colourTable`
    // for an 8-bit frame. A frame equal to the newest one (colours included)
    // changes nothing and wakes nobody: false.
    bool publish(const FrameBitmap& frame, const std::array<uint32_t, 256>& colourTable = {});

    // Window thread. Makes the newest frame the one to paint; false when
    // nothing arrived since the last take. Allows the next wake-up.
    bool takeNewest();
    // The frame taken last (empty before the first).
    const DisplayFrame& current() const { return buffers_[reading_]; }
    // The rows in which it may differ from the frame taken before it: all of
    // them when their sizes or colours differ.
    RowSpan changedRows() const { return takenChanges_; }

    uint64_t published() const { return published_.load(std::memory_order_relaxed); }
    uint64_t unchanged() const { return unchanged_.load(std::memory_order_relaxed); }

  private:
    DisplayFrame buffers_[3];
    std::mutex mutex_; // guards the three indices and `fresh_`, never a copy
    int writing_ = 0, newest_ = 1, reading_ = 2;
    bool fresh_ = false;   // newest_ holds a frame not yet taken
    RowSpan freshChanges_; // rows changed since the last take, with fresh_
    RowSpan takenChanges_; // window thread
    std::atomic<bool> wakePending_{false};
    std::atomic<uint64_t> published_{0}, unchanged_{0};
};

} // namespace quib
