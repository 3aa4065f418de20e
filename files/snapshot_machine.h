#pragma once
// The machine a snapshot is restored into.
#include <cstdint>

#include "machine/machine_state.h"

namespace quib {

// The model a 48K snapshot runs on, chosen from the configured model so that
// a machine with a 128-style ROM menu still gives the 48K-type behaviour.
MachineModel ModelFor48KSnapshot(MachineModel configured);

// Resets into the model for a 48K snapshot, with the 48 BASIC ROM in slot 0.
// The configured model stays as it is.
void ResetFor48KSnapshot(MachineState& m);

// Resets into a 128 and restores the last 0x7FFD value: ROM, top bank and
// displayed screen, as the latch says, without a port write (so a set lock
// bit cannot stop it).
void ResetFor128KSnapshot(MachineState& m, uint8_t paging128);

// The 0x7FFD value a 128-type snapshot records. A 48K snapshot running on a
// 128-type machine has the 48 BASIC ROM mapped without the latch saying so;
// the ROM bit is set for it, so that the saved file restores the same ROM.
uint8_t PagingLatchForSave(const MachineState& m);

// Registers common to the formats.
inline void SetAF(uint16_t& af, uint8_t a, uint8_t f) {
    af = uint16_t(a | f << 8);
}

} // namespace quib
