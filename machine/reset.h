#pragma once
// Resetting the machine and changing its model: the reset itself, the Reset
// command (reset, ROMs, tape traps), model changes and the start-up screen.
// Power-on, which also selects the processor's handler set, is
// run/start_machine.h.
#include "machine/machine_state.h"

namespace quib {

// The AY registers as a reset leaves them.
extern const uint8_t kDefaultAyRegisters[16];

// The machine reset: AY registers, keys, processor and port latches cleared,
// the standard memory map, and the timing and contention of the live model.
// Changes no ROM and no RAM, and leaves tstate as it is. Installs the port
// handlers into the core's hooks.
void ResetMachine(MachineState& m);

// The Reset command: ResetMachine, then LoadRoms, then the tape traps put in
// when `romTraps` (by default as bRomTraps says).
void ResetCommand(MachineState& m, bool romTraps);
void ResetCommand(MachineState& m);

// Makes `model` the configured default; with applyNow also the live model,
// with its ROMs loaded (and the traps as bRomTraps says) and the machine
// reset. An unknown code changes nothing and gives false.
bool ChangeModel(MachineState& m, MachineModel model, bool applyNow);

// Early or late ULA timing: on a change, the live model's timing and the
// contention table are made again at once; resets keep the choice.
void SetLateTiming(MachineState& m, bool late);

// Fills the 6912 bytes of the displayed screen with the same pseudo-random
// noise on every start, as the screen of a machine just switched on.
void FillStartupScreen(MachineState& m);

} // namespace quib
