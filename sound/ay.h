#pragma once
// The AY-3-8912 sound chip: its register writes as the processor makes them,
// and the synthesis of a frame's samples from them afterwards.
#include <cstdint>

#include "sound/sound_state.h"

namespace quib {

struct MachineState;

// Envelope level 0-15 for each shape (R13) and step 0-31.
extern const uint8_t (&EnvelopeShapeTable)[16][32];

// The DAC's output for each volume or envelope level 0-15, in parts of
// kAyFullLevel: close to logarithmic, not linear.
constexpr int32_t kAyFullLevel = 1 << 13;
extern const int32_t (&AyDacLevel)[16];

// Remembers a write to AY register `reg` at frame T-state `tstate` for the
// synthesis at the end of the frame. Registers above 13 are ignored.
void RecordAyWrite(MachineState& m, unsigned reg, uint8_t value, uint32_t tstate);

// Sets the synthesiser from 16 register bytes (a loaded snapshot), or from
// the power-on set (all 0, mixer 0xFF) when `registers` is null. The sample
// grid stays.
void ResetAy(AyState& ay, const uint8_t* registers = nullptr);

// The sample grid: `samples` samples span a frame of `frameLength` T-states.
void SetAySampleGrid(AyState& ay, uint32_t frameLength, uint32_t samples);

// True when no channel can make a sound until the next register write: each
// has its tone and noise off, or a fixed volume 0, or the envelope holding
// at 0. Such a chip is not synthesised at all.
bool AyIsSilent(const AyState& ay);

// The synthesiser's side of a register write.
void ApplyAyWrite(AyState& ay, unsigned reg, uint8_t value);

// Readies the synthesiser for `samples` samples after a write: without the
// envelope its position moves on over them and the mix is worked out once.
void PrepareAySegment(AyState& ay, uint32_t samples);

// Synthesises `count` samples into `block` from `pos` and gives the position
// after them. In digital mode a count of 0 still writes the sample at `pos`
// and leaves the position there. With a `right` block and a stereo
// arrangement, `block` takes the left side and `right` the right.
uint32_t SynthesiseAy(AyState& ay, uint8_t* block, uint32_t pos, uint32_t count,
                      uint8_t* right = nullptr, AyStereo stereo = AyMono);

} // namespace quib
