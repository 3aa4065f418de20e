#pragma once
#include "machine/machine_state.h"

namespace quib {

// The AY registers as a reset leaves them.
extern const uint8_t kDefaultAyRegisters[16];

// The machine reset: AY registers, keys, processor and port latches cleared,
// the standard memory map, and the timing and contention of the live model.
// Changes no ROM and no RAM, and leaves tstate as it is. Installs the port
// handlers into the core's hooks.
void ResetMachine(MachineState& m);

// The Reset command: ResetMachine, then LoadRoms.
void ResetCommand(MachineState& m);

// Makes `model` the configured default; with applyNow also the live model,
// with its ROMs loaded and the machine reset. An unknown code changes nothing
// and gives false.
bool ChangeModel(MachineState& m, MachineModel model, bool applyNow);

// Power-on: the configured model becomes live, the disk controller is plugged
// in, reset, ROMs, handler set and memory map. The screen is left for
// FillStartupScreen or a loaded file.
void StartMachine(MachineState& m);

// Fills the 6912 bytes of the displayed screen with the same pseudo-random
// noise on every start, as the screen of a machine just switched on.
void FillStartupScreen(MachineState& m);

} // namespace quib
