#include "run/machine_frame.h"

#include "core/z80.h"
#include "tape/tzx_player.h"

namespace quib {

void RunMachineFrame(MachineState& m) {
    RunFrame(m);
    if (FrameLeftOpen(m)) return; // stopped by the debugger; the tape's clock waits for the end
    TzxPlayerFrameEnd(m);
}

} // namespace quib
