#pragma once
#include "machine/machine_state.h"

namespace quib {

// Fills the contention table from the live timing: for the 192 screen lines,
// each of the 16 fetch groups of a line delays an access by the timing's
// delay for its T-state within the group. The rest of the frame, and the
// whole frame of a model without contended banks, has no delay.
void BuildContentionTable(MachineState& m);

} // namespace quib
