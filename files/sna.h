#pragma once
// SNA snapshots: a 27-byte register header and the 48 KB of RAM, with PC on
// the stack; the 128K form adds PC, the 0x7FFD latch and the other banks.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/machine_state.h"

namespace quib {

constexpr size_t kSnaSize = 49179;
// The 128K form: five more banks, or six when bank 2 or 5 is paged at 0xC000.
constexpr size_t kSna128Size = 131103;
constexpr size_t kSna128LongSize = 147487;

// Resets the machine and restores the snapshot. A file of one of the two 128K
// sizes is restored on a 128-type model (see ModelFor128KSnapshot), one of
// the 48K size as a 48K file. Any other size is no SNA file: false, and the
// machine is left as it was.
bool LoadSna(MachineState& m, std::span<const uint8_t> file);

// Whether an SNA file can hold the machine: the +2A and +3 have a second
// paging latch that no SNA form records.
bool SnaHolds(const MachineState& m);

// The machine as an SNA file: the 48K form on the 48K and +, the 128K form on
// every other model. The machine itself is not changed.
std::vector<uint8_t> BuildSna(const MachineState& m);

} // namespace quib
