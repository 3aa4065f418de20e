#pragma once
// The machine's end-of-slice events as the processor's frame loop meets them:
// the frame's event times (screen lines, the frame's end) set up at the start
// of a frame, and the event due now run after an instruction. Only the core's
// run loop calls them; they work on the machine record alone.
#include "machine/machine_state.h"

namespace quib {

// Sets up the event state at the start of a frame: the first line event, or
// only the frame's end when per-line screen copies are off.
void BeginFrameEvents(MachineState& m);

// Runs the event that is due at cpu.tstate: copies the next screen line into
// the snapshot, or ends the frame. Returns true when the frame is over.
bool EndOfSliceEvent(MachineState& m);

} // namespace quib
