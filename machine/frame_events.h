#pragma once
#include "machine/machine_state.h"

namespace quib {

// Sets up the event state at the start of a frame (nextEventT and counters).
void BeginFrameEvents(MachineState& m);

// Runs the event that is due at cpu.tstate; returns true when the frame is over.
bool EndOfSliceEvent(MachineState& m);

} // namespace quib
