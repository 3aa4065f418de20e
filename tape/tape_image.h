#pragma once
// The TAP-style tape read by the ROM traps and written by the SAVE trap.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/padded_bytes.h"

namespace quib {

// Size of the position / remaining / length header of a stored tape record.
constexpr size_t kTapeRecordHeaderSize = 12;

// A sequence of blocks, each a 2-byte little-endian length n and n bytes.
struct TapeImage {
    uint32_t position = 0;  // next byte the traps read; at a block boundary, its length field
    uint32_t remaining = 0; // bytes of the current block not yet read (0 between blocks)
    PaddedBytes bytes;      // the TAP bytes

    uint32_t length() const { return uint32_t(bytes.size()); }
    // Bounds-checked against the real data: anything past it reads 0.
    uint8_t at(uint64_t offset) const { return bytes.at(offset); }
    uint16_t word(uint64_t offset) const { return uint16_t(at(offset) | at(offset + 1) << 8); }
    std::span<const uint8_t> data() const { return bytes.span(); }
};

constexpr size_t kDefaultTapeSize = 65;

// The built-in two-block tape: a program "DEFAULT" whose line 10 prints that
// no tape is loaded. A +3 that cannot boot its disk falls back to it.
const std::array<uint8_t, kDefaultTapeSize>& DefaultTape();

// The bytes hold a tape: a first non-empty block that the data holds whole.
bool IsReadableTapFile(std::span<const uint8_t> tap);

// Replaces the tape by `tap` (TAP or BLK file bytes), rewound.
void SetTapeBytes(TapeImage& tape, std::span<const uint8_t> tap);
void SetTapeBytes(TapeImage& tape, PaddedBytes&& tap);

// Puts the DefaultTape in, rewound.
void ResetToDefaultTape(TapeImage& tape);

// True for the DefaultTape: 65 bytes whose first header is named "DEFAULT".
bool IsDefaultTape(const TapeImage& tape);

// Skips what is left of the current block and any empty blocks, then reads
// the next block's length into `remaining`. At the end of the tape it starts
// again from the first non-empty block; a tape without one gives remaining 0.
void AdvanceToNextBlock(TapeImage& tape);

// Reads the byte at the position and counts it off the current block.
// `lastWanted` says the loader needs no more of this block: the rest is
// skipped. At the end of the data the tape is rewound.
uint8_t ReadTapeByte(TapeImage& tape, bool lastWanted);

// Appends a block of flag, `payload` and checksum (XOR of flag and payload).
// A payload longer than a block can hold (65533 bytes) is cut to that size.
void AppendTapeBlock(TapeImage& tape, uint8_t flag, std::span<const uint8_t> payload);

// The stored form that keeps the read position: the 12-byte header
// (position, remaining, length; little-endian) followed by the TAP bytes.
std::vector<uint8_t> TapeRecord(const TapeImage& tape);

// Restores a stored record. A length beyond the bytes present is cut to them;
// false (tape unchanged) when the record is shorter than its header.
bool SetTapeRecord(TapeImage& tape, std::span<const uint8_t> record);

// One block of the TAP bytes, as a list of the tape shows it.
struct TapBlock {
    uint32_t offset; // of its 2-byte length field
    uint16_t length; // as the length field says
    uint32_t held;   // bytes of it present in the data (less when the tape is cut short)
};

// The blocks in order, empty ones included; a block cut short by the end of
// the data is the last one.
std::vector<TapBlock> TapBlocks(const TapeImage& tape);

// The bytes of a block (flag, payload, checksum) as far as they are present.
std::span<const uint8_t> TapBlockBytes(const TapeImage& tape, const TapBlock& block);

} // namespace quib
