#pragma once
// A TZX file in memory, walked block by block; the signal player plays it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tape/tape_image.h"

namespace quib {

// Size of the TzxImage that holds no tape.
constexpr uint32_t kEmptyTzxLength = 64;

struct TzxImage {
    uint32_t position = 0; // block the player is at, counted from the first byte of the file
    PaddedBytes bytes = PaddedBytes(kEmptyTzxLength);
    // Start of every whole block from the file header on, in order: where
    // jumps and calls, which count in blocks, land.
    std::vector<uint32_t> blockStarts;

    uint32_t length() const { return uint32_t(bytes.size()); }
    // Bounds-checked against the real data: anything past it reads 0.
    uint8_t at(uint64_t offset) const { return bytes.at(offset); }
    uint16_t word(uint64_t offset) const { return uint16_t(at(offset) | at(offset + 1) << 8); }
    uint32_t triple(uint64_t offset) const { return word(offset) | uint32_t(at(offset + 2)) << 16; }
    uint32_t dword(uint64_t offset) const {
        return word(offset) | uint32_t(word(offset + 2)) << 16;
    }
};

// TZX block identifiers the system knows by name.
enum TzxBlockId : uint8_t {
    TzxStandardSpeed = 0x10,
    TzxTurboSpeed = 0x11,
    TzxPureTone = 0x12,
    TzxPulseSequence = 0x13,
    TzxPureData = 0x14,
    TzxDirectRecording = 0x15,
    TzxCswRecording = 0x18,
    TzxGeneralizedData = 0x19,
    TzxPause = 0x20,
    TzxGroupStart = 0x21,
    TzxGroupEnd = 0x22,
    TzxJump = 0x23,
    TzxLoopStart = 0x24,
    TzxLoopEnd = 0x25,
    TzxCallSequence = 0x26,
    TzxReturn = 0x27,
    TzxSelectBlock = 0x28,
    TzxStopIf48K = 0x2A,
    TzxGlue = 0x5A, // also the "Z" that starts the file header
};

// Size in bytes, identifier included, of the block at `offset` of `data`.
// Fields past the end of `data` read 0; the result may lie past it.
uint64_t TzxBlockSize(std::span<const uint8_t> data, uint64_t offset);
uint64_t TzxBlockSize(const TzxImage& tzx, uint64_t offset);

// The data holds a TZX tape: it begins with "ZXTape!".
bool TzxPresent(const TzxImage& tzx);

// The bytes are a TZX tape this program plays: the signature and its end
// byte, major version 1, and at least one whole block after the header.
bool IsPlayableTzxFile(std::span<const uint8_t> file);

// Replaces the image by the bytes of a TZX file, at position 0.
void SetTzxBytes(TzxImage& tzx, std::span<const uint8_t> file);
void SetTzxBytes(TzxImage& tzx, PaddedBytes&& file);

// The empty image: 64 zero bytes, never played.
void EmptyTzx(TzxImage& tzx);

// One block of the walk.
struct TzxBlock {
    uint32_t position; // of its identifier byte
    uint8_t id;
    uint32_t size; // identifier included
};

// The blocks after the file header, in file order. The walk ends at the end
// of the data or at a block that does not fit into it.
std::vector<TzxBlock> TzxBlocks(const TzxImage& tzx);

// Blocks that carry loadable data (a tape list shows them as files).
bool TzxIsDataBlock(uint8_t id);

// The data bytes (flag byte first) of a standard, turbo or pure data block
// that fits the image; empty for any other block.
std::span<const uint8_t> TzxBlockData(const TzxImage& tzx, const TzxBlock& block);

} // namespace quib
