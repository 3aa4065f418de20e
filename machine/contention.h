#pragma once
#include "machine/machine_state.h"

namespace quib {

// Fills the contention table for the live model and its timing: during the
// 192 screen lines the ULA holds the bus for 128 of each line's T-states, and
// an access to a contended page waits for the end of the ULA's 8-T-state
// fetch group. The Pentagon has no contention.
void BuildContentionTable(MachineState& m);

} // namespace quib
