/*
 * Chooses the model a snapshot is restored on, resets into it and sets the paging latches through
 * port writes. It also works out the latch value to save. LoadSna calls a reset function first and
 * fills RAM and registers afterwards.
 */
#include "files/snapshot_machine.h"

#include "machine/ports.h"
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
    // After the reset, slot 0 is forced to the 48 BASIC ROM whatever the model would map there.
    MapPage(m.memory, 0, kBasicRomPage);
}

MachineModel ModelFor128KSnapshot(MachineModel configured) {
    return configured == ModelPlus2 || configured == ModelPentagon ? configured : Model128;
}

void ResetFor128KSnapshot(MachineState& m, MachineModel model, uint8_t paging128,
                          uint8_t pagingPlus3) {
    m.model = model;
    ResetCommand(m);
    RestorePagingLatches(m, paging128, pagingPlus3);
}

void RestorePagingLatches(MachineState& m, uint8_t paging128, uint8_t pagingPlus3) {
    // Zeroing the latch first lets both port writes take effect even if paging was locked before.
    m.ports.paging128 = 0;
    if (m.model >= ModelPlus2A) PortWrite(m, 0x1FFD, pagingPlus3);
    PortWrite(m, 0x7FFD, paging128);
}

uint8_t PagingLatchForSave(const MachineState& m) {
    uint8_t latch = m.ports.paging128;
    // A 48K snapshot on a 128 with latch 0 and the BASIC ROM in slot 0 saves 0x10.
    if (m.model >= Model128 && m.memory.map.page[0] == kBasicRomPage) latch |= 0x10;
    return latch;
}

} // namespace quib
