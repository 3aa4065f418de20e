#pragma once
// The video side of the machine: border changes of the running frame, the
// FLASH and frame-skip counters, and the bitmaps frames are rendered into.
#include <array>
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

struct VideoState {
    BorderChangeList border;
    uint32_t lastBorderCount = 0; // entries of the border last drawn; 0 before the first

    bool FlashPhase = false; // set: FLASH cells show as their steady twins
    uint8_t flashCounter = 0;
    int32_t frameSkipCounter = 0;

    bool keyboardHelp = false; // show the keyboard picture instead of the machine's screen

    // The engine's own frame bitmaps, allocated on first use. The full-screen
    // one keeps its border between frames, which the border skip relies on.
    std::vector<uint8_t> windowBits;
    std::vector<uint8_t> fullScreenBits;
    std::vector<uint8_t> windowBorderBits;
};

} // namespace quib
