#include "machine/machine_state.h"

namespace quib {

void CloneMachine(MachineState& to, const MachineState& from) {
    BusWatch* const watch = to.busWatch; // a debugger watches one machine object, not its state
    static_cast<MachineRecord&>(to) = from;
    to.busWatch = watch;
    for (unsigned slot = 0; slot < 4; ++slot) {
        if (from.memory.map.read[slot]) MapPage(to.memory, slot, from.memory.map.page[slot]);
    }
}

} // namespace quib
