#include "run/machine_frame.h"

#include "core/z80.h"
#include "tape/tzx_player.h"

namespace quib {

void RunMachineFrame(MachineState& m) {
    RunFrame(m);
    TzxPlayerFrameEnd(m);
}

} // namespace quib
