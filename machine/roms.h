#pragma once
// Loading the live model's ROM pages from the machine's RomSet.
#include "machine/machine_state.h"

namespace quib {

// Loads the ROM pages of the live model, pages 8 to 11 in order, from m.roms:
// a replacement where the program found one, else the built-in image; without
// either the page keeps what it held. Pages the model does not use are
// untouched. Fresh images carry no tape traps: opcode fetches see the ROM
// itself until the traps are put in again (SetRomTraps).
void LoadRoms(MachineState& m);

} // namespace quib
