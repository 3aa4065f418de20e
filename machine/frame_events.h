#pragma once
#include "machine/machine_state.h"

namespace quib {

// Sets up the event state at the start of a frame: the first line event, or
// only the frame's end when per-line screen copies are off.
void BeginFrameEvents(MachineState& m);

// Runs the event that is due at cpu.tstate: copies the next screen line into
// the snapshot, or ends the frame. Returns true when the frame is over.
bool EndOfSliceEvent(MachineState& m);

} // namespace quib
