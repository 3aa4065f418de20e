#pragma once
// The signal of a PZX, CSW or WAV tape as its readers hand it to the player:
// a run of segments, each a level held for a number of T-states. Levels are
// absolute, so a segment at the level already sounding makes no edge.
#include <cstdint>

namespace quib {

// T-states of a 48K's 3.5 MHz clock, the unit of every tape duration.
constexpr uint64_t kSignalClock = 3500000;

// The longest segment a reader hands out; longer ones arrive in pieces.
constexpr uint32_t kLongestSegment = 0x7FFFFFFF;

// A reader looks at no more than this many entries (pulses of no length,
// empty blocks, bits without pulses) for one segment. When they are used up
// it hands out kIdleSegment T-states of the current level instead, so that a
// hostile file costs at most a little work per T-state played.
constexpr uint32_t kIdleSteps = 1024;
constexpr uint32_t kIdleSegment = 1024;

struct SignalSegment {
    uint32_t length = 0; // T-states, at least 1
    uint8_t level = 0;   // 1 inverts the EAR bit
    bool data = false;   // carries data: the TAPE light is lit
};

enum class SignalStep : uint8_t {
    Segment, // a segment follows
    Stop,    // the tape stops itself here; playing on continues after this point
    End,     // past the end of the tape
};

} // namespace quib
