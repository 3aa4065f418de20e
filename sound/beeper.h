#pragma once
// The beeper: bit 4 of the ULA port, turned into samples at its edges.
#include <cstdint>

#include "sound/sound_state.h"

namespace quib {

struct MachineState;

// Records a write of `bit` (0 or 1) to the beeper at frame T-state `tstate`.
// Called before the ULA latch takes the new value, which still holds the old
// level.
void RecordBeeperLevel(MachineState& m, unsigned bit, uint32_t tstate);

// Ends the frame's beeper block: a level still high fills the rest of it.
void CloseBeeperBlock(MachineState& m);

} // namespace quib
