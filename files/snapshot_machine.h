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

// The model a 128K SNA snapshot runs on: the file names no model, so a
// configured +2 or Pentagon (same paging as the 128) keeps its own ROM and
// timing; every other choice gives the 128.
MachineModel ModelFor128KSnapshot(MachineModel configured);

// Resets into `model`, a 128-type one, and restores its paging latches.
void ResetFor128KSnapshot(MachineState& m, MachineModel model, uint8_t paging128,
                          uint8_t pagingPlus3 = 0);

// The paging as the port writes make it on an unlocked machine (0x1FFD on the
// +2A and +3 first); a lock bit in the 0x7FFD value then holds it.
void RestorePagingLatches(MachineState& m, uint8_t paging128, uint8_t pagingPlus3);

// The 0x7FFD value a 128-type snapshot records. A 48K snapshot running on a
// 128-type machine has the 48 BASIC ROM mapped without the latch saying so;
// the ROM bit is set for it, so that the saved file restores the same ROM.
uint8_t PagingLatchForSave(const MachineState& m);

// Registers common to the formats.
inline void SetAF(uint16_t& af, uint8_t a, uint8_t f) {
    af = uint16_t(a | f << 8);
}

} // namespace quib
