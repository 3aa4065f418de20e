#pragma once
// SLT snapshots: a Z80 file followed by the data of further game levels.
#include <cstddef>
#include <cstdint>
#include <span>

#include "machine/machine_state.h"
#include "tape/slt_levels.h"

namespace quib {

// Reads the table that starts at `tableOffset` (just after "SLT") and the
// level data behind it. A table or a length that runs off the file stops at
// its end.
SltLevelTable ReadSltTable(std::span<const uint8_t> file, size_t tableOffset);

} // namespace quib
