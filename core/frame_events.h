#pragma once
// The machine's end-of-slice events as the processor's frame loop meets them:
// the frame's event time (its end) set up at the start of a frame, and the
// event due now run after an instruction. The picture is fetched as the beam
// goes (video/beam_picture.h), so no event is needed per screen line. Only
// the core's run loop calls them; they work on the machine record alone.
#include "machine/machine_state.h"

namespace quib {

// Sets up the event state at the start of a frame: the frame's end, and the
// picture's first fetch.
void BeginFrameEvents(MachineState& m);

// Runs the event that is due at cpu.tstate: at the frame's end, takes the
// picture's remaining fetches and returns true.
bool EndOfSliceEvent(MachineState& m);

} // namespace quib
