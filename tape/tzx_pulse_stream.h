#pragma once
// Pulse by pulse playback of the TZX blocks that describe their signal as a
// list of pulses: CSW recordings (0x18) and generalized data (0x19).
#include <cstdint>

#include "tape/tape_state.h"

namespace quib {

// What happens to the level as a pulse begins.
enum class PulseAction : uint8_t { Toggle, Keep, Low, High };

struct StreamPulse {
    uint32_t length; // T-states
    PulseAction action;
};

enum class StreamStart {
    Ready,     // pulses follow
    Silent,    // a well-formed block without a signal (no pulses, unknown packing)
    Malformed, // its tables or data do not fit the block
};

// Prepares `s` for the block of `size` bytes at `pos`; the block lies inside the image.
StreamStart StartCswStream(PulseStream& s, const TzxImage& tzx, uint32_t pos, uint32_t size);
StreamStart StartGeneralizedStream(PulseStream& s, const TzxImage& tzx, uint32_t pos,
                                   uint32_t size);

// The next pulse of the block at `pos`; false at its end.
bool NextCswPulse(PulseStream& s, StreamPulse& pulse);
bool NextGeneralizedPulse(PulseStream& s, const TzxImage& tzx, uint32_t pos, StreamPulse& pulse);

} // namespace quib
