#pragma once
// A frame's sound: the beeper and AY blocks, made at the end of each frame
// and handed to the output streams.
#include <cstdint>

#include "host/host.h"
#include "host/settings.h"
#include "sound/sound_state.h"

namespace quib {

struct MachineState;

// Readies the sound side for the live model's frame length: silent blocks,
// no beeper pulse, the AY at power-on and silent until written. The output
// streams are made again for the new frame size at the next frame. Part of
// every machine reset.
void ResetSound(MachineState& m);

// Once per frame, after the frame has run. With bSound on, makes the frame's
// beeper and AY blocks (smoothed when bLowPassFilter is on) and writes them to
// the output streams; with it off, only clears what was recorded.
void SoundFrameTick(MachineState& m, const Settings& settings, const Host& host);

// Every sample becomes the mean of itself and the two before it; the block
// starts from silence.
void LowPassFilter(uint8_t* block, uint32_t count);

} // namespace quib
