#pragma once
// The video side of the machine: border changes and screen fetches of the
// running frame, the FLASH and frame-skip counters, and the bitmaps frames
// are rendered into.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "host/frame_bitmap.h"

namespace quib {

// The border colours of the running frame as palette indices (colour + 10),
// each with the T-state from which it shows, in T-state order. Entry 0 is the
// colour in force when the frame began, at T-state 0.
struct BorderChangeList {
    static constexpr uint32_t kCapacity = 17920;
    std::array<uint8_t, kCapacity> colour{10}; // border 0 until told otherwise
    std::array<uint32_t, kCapacity> tstate{};
    uint32_t count = 1;
};

// How far the picture of the running frame has been fetched: the screen
// fetches (bitmap, attribute, bitmap, attribute per pair of columns, 64 a
// line) before `position` are in the snapshot, and the next one is due at
// nextFetchT (never, once the frame's are all taken or the beam is off).
struct PictureBeam {
    static constexpr uint32_t kNever = UINT32_MAX;
    uint32_t position = 0;
    uint32_t nextFetchT = kNever;
};

// Counter ticks spent in the video work and frames presented, summed over the
// current second. The redraw of a stopped machine adds to them from the user
// interface thread while the emulation thread reads and clears them.
struct VideoStatistics {
    std::atomic<uint64_t> frames{0}; // presented
    std::atomic<uint64_t> zlt{0};    // RenderScreen
    std::atomic<uint64_t> rlt{0};    // RenderBorder
    std::atomic<uint64_t> blt{0};    // the display's present

    VideoStatistics() = default;
    // Copies of a machine (snapshots, tests) take the sums as they stand.
    VideoStatistics(const VideoStatistics& o) { *this = o; }
    VideoStatistics& operator=(const VideoStatistics& o) {
        frames = o.frames.load(), zlt = o.zlt.load(), rlt = o.rlt.load(), blt = o.blt.load();
        return *this;
    }
};

struct VideoState {
    BorderChangeList border;
    PictureBeam beam;
    uint32_t lastBorderCount = 0; // entries of the border last drawn; 0 before the first

    bool FlashPhase = false; // set: FLASH cells show as their steady twins
    uint8_t flashCounter = 0;
    int32_t frameSkipCounter = 0;

    bool keyboardHelp = false;  // show the keyboard picture instead of the machine's screen
    bool pausedDisplay = false; // the emulation is paused: the display may say so

    VideoStatistics statistics;

    // The engine's own frame bitmaps, allocated on first use. The full-screen
    // one keeps its border between frames, which the border skip relies on.
    std::vector<uint8_t> windowBits;
    std::vector<uint8_t> fullScreenBits;
    std::vector<uint8_t> windowBorderBits;
    // What was rendered last, so a paused display can be shown again as it was.
    bool rendered = false;
    DisplayMode renderedMode;
    bool renderedWindowBorder = false;
};

} // namespace quib
