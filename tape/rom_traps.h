#pragma once
// Fast tape loading and saving: a few instructions of the 48 BASIC ROM are
// replaced by trap opcodes, and the service below does their work at once.
#include <cstdint>
#include <span>

#include "machine/machine_state.h"

namespace quib {

// Puts the trap opcode ED FC at the five trap sites of page 11 as opcode
// fetches see it, or takes the traps away. Data reads always see the ROM's
// own bytes. A site holding anything else (another ROM) is left alone. Call
// it again after the ROM page has changed.
void SetRomTraps(MachineState& m, bool on);

// True when opcode fetches see the trap at all five sites.
bool RomTrapsInstalled(const MachineState& m);

// The core's handler for the trap opcodes ED F8 to ED FF: save a block, start
// a load, end the wait before a block, find an edge, load a byte, or load an
// SLT level, as the PC after the opcode says.
void TrapService(MachineState& m, uint8_t opcodeByte);

// The level-load trap's work: decodes SLT level data into memory from
// `address` on, through the write map, wrapping at 0xFFFF.
void WriteSltLevel(MachineState& m, std::span<const uint8_t> data, uint16_t address);

// Points the core's trap hook at TrapService.
void InstallTrapService(MachineState& m);

} // namespace quib
