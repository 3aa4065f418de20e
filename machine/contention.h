#pragma once
// The memory contention table of the live model: how many T-states each
// access to contended memory waits, by the T-state it starts on. Built at
// reset and model change from machine/timing; the bus reads it per access.
#include "machine/machine_state.h"

namespace quib {

// Fills the contention table from the live timing: for the 192 screen lines,
// each of the 16 fetch groups of a line delays an access by the timing's
// delay for its T-state within the group. The rest of the frame, and the
// whole frame of a model without contended banks, has no delay.
void BuildContentionTable(MachineState& m);

} // namespace quib
