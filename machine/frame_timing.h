#pragma once
#include <array>
#include <cstdint>

namespace quib {

// Per-model frame geometry, in T-states.
struct FrameTiming {
    uint32_t frameLength = 69888;
    uint32_t lineLength = 224;
    uint32_t firstLineEvent = 14392;
    uint32_t lastLineEvent = 57400;
    uint32_t intLength = 32; // how long the ULA holds INT low at the start of a frame
    // T-states of a scan line outside its 128-T-state display period; the
    // border drawing needs only their sum (lineLength - 128).
    uint32_t linePhaseA = 32, linePhaseB = 24, linePhaseC = 40;
};

// One contention delay per T-state of the frame (room for the longest frame
// plus the overshoot of its last instruction).
constexpr uint32_t kContentionTableSize = 75776;
using ContentionTable = std::array<uint8_t, kContentionTableSize>;

} // namespace quib
