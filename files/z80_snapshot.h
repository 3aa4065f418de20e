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
// Lengths of the extra header: version 2, version 3, version 3 with the
// 0x1FFD latch.
constexpr uint16_t kZ80WrittenExtraLength = 23;
constexpr uint16_t kZ80Version3ExtraLength = 54;
constexpr uint16_t kZ80LongExtraLength = 55;

// Resets the machine and restores the snapshot; the hardware code picks the
// model (48K-type files follow the configured model). A block never writes
// outside its bank and blocks for pages other than 3-10 are skipped.
// m.sltLevels is filled from an SLT file's table and emptied otherwise.
// A file that is no whole Z80 file (short header, unknown extra header
// length, no memory, blocks or version-1 memory cut off or followed by more)
// gives false, and the machine is left as it was.
bool LoadZ80(MachineState& m, std::span<const uint8_t> file);

// The machine as a Z80 file with compressed pages: version 2 with 48K
// hardware (three pages) on the 48K and +, with 128 hardware (eight) on the
// 128; version 3 with the 0x1FFD latch and the model's own hardware code on
// the Pentagon, +2, +2A and +3.
std::vector<uint8_t> BuildZ80(const MachineState& m);

} // namespace quib
