#pragma once
// Power-on, as the program starts the emulation: the configured model becomes
// live, the disk controller is plugged in, then reset, ROMs and tape traps,
// and the processor's handler set. It ties the machine to the processor core
// and the disk controller, so it lives with the rest of the running program.
#include "machine/machine_state.h"

namespace quib {

// The screen is left for FillStartupScreen or a loaded file.
void StartMachine(MachineState& m);

} // namespace quib
