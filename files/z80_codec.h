#pragma once
// The run-length scheme of Z80 snapshots, also used by SLT level data:
// ED ED n b stands for n copies of b, every other byte for itself. The
// decoder itself is in base/run_length.h.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/run_length.h"

namespace quib {

// Appends the encoded form of one 16384-byte page to `out`.
void CompressPage(const uint8_t* page, std::vector<uint8_t>& out);

// DecodeRuns into a buffer, never beyond its end.
size_t DecompressRuns(std::span<const uint8_t> in, size_t inLength, std::span<uint8_t> out);

} // namespace quib
