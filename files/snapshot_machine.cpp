#include "files/snapshot_machine.h"

#include "machine/reset.h"

namespace quib {

MachineModel ModelFor48KSnapshot(MachineModel configured) {
    switch (configured) {
    case ModelPlus:
    case ModelPlus2:
    case ModelPlus2A:
    case ModelPlus3: return ModelPlus;
    case ModelPentagon: return ModelPentagon;
    default: return Model48K;
    }
}

void ResetFor48KSnapshot(MachineState& m) {
    m.model = ModelFor48KSnapshot(m.iZXModel);
    ResetCommand(m);
    MapPage(m.memory, 0, kBasicRomPage);
}

void ResetFor128KSnapshot(MachineState& m, uint8_t paging128) {
    m.model = Model128;
    ResetCommand(m);
    MapPage(m.memory, 0, (paging128 & 0x10) ? kBasicRomPage : kFirstRomPage);
    MapPage(m.memory, 3, paging128 & 7);
    m.screenOffset = (paging128 & 0x08) ? kShadowScreenOffset : kNormalScreenOffset;
    m.ports.paging128 = paging128;
}

uint8_t PagingLatchForSave(const MachineState& m) {
    uint8_t latch = m.ports.paging128;
    if (m.model >= Model128 && m.memory.map.page[0] == kBasicRomPage) latch |= 0x10;
    return latch;
}

} // namespace quib
