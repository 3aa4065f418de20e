/*
 * Powers the machine on: the configured model goes live first, so that the controller, the reset
 * and the ROM loading all see it.
 */
#include "run/start_machine.h"

#include "core/z80.h"
#include "disk/fdc.h"
#include "machine/reset.h"
#include "machine/roms.h"
#include "tape/rom_traps.h"

namespace quib {

void StartMachine(MachineState& m) {
    m.model = m.iZXModel;
    InstallDiskController(m);
    ResetMachine(m);
    LoadRoms(m);
    SetRomTraps(m, m.tape.bRomTraps);
    SelectHandlerSet(m, m.bSlowMemory);
}

} // namespace quib
