#pragma once
// Z80 snapshots (versions 1 to 3 read, version 2 written), and SLT files,
// which are Z80 files with level data behind them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/machine_state.h"

namespace quib {

constexpr size_t kZ80MainHeaderSize = 30;
constexpr uint16_t kZ80WrittenExtraLength = 23;

// Resets the machine and restores the snapshot. Any bytes are accepted: a
// short file reads as zeros past its end, a block never writes outside its
// bank and blocks for pages other than 3-10 are skipped. m.sltLevels is
// filled from an SLT file's table and emptied otherwise.
void LoadZ80(MachineState& m, std::span<const uint8_t> file);

// The machine as a version-2 Z80 file with compressed pages: 48K hardware
// (three pages) on the 48K and +, 128 hardware (eight) on every other model.
std::vector<uint8_t> BuildZ80(const MachineState& m);

} // namespace quib
