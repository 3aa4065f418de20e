#pragma once
// A display without a screen: it keeps a copy of the last frame presented.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "host/frame_bitmap.h"
#include "host/host.h"

namespace quib {

// A frame with its rows packed one after the other.
struct HeadlessFrame {
    FrameLayout layout = FrameLayout::Window;
    PixelFormat format = PixelFormat8;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bytes;

    FrameBitmap bitmap(); // a view of `bytes`
};

struct HeadlessDisplay {
    std::atomic<bool> available{true}; // false: no display, and nothing is rendered
    std::atomic<bool> fullScreen{false};
    std::atomic<PixelFormat> windowFormat{PixelFormat8};

    bool displayMode(DisplayMode& mode) const;
    void presentFrame(const FrameBitmap& frame);

    // The last frame presented; false when there was none.
    bool lastFrame(HeadlessFrame& frame) const;
    uint64_t framesPresented() const;

  private:
    mutable std::mutex mutex_; // frames arrive on the emulation thread
    HeadlessFrame frame_;
    uint64_t presented_ = 0;
};

// Points the display services of `host` at the HeadlessDisplay that `get`
// finds behind host.context.
template <HeadlessDisplay& (*get)(void*)> void InstallHeadlessDisplay(Host& host) {
    host.getDisplayMode = [](void* c, DisplayMode& mode) { return get(c).displayMode(mode); };
    host.presentFrame = [](void* c, const FrameBitmap& frame) { get(c).presentFrame(frame); };
}

} // namespace quib
