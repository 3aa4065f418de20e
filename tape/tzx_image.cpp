/*
 * Checks TZX files, measures blocks by their identifier and keeps the list of block starts that
 * jumps and calls count in. SetTzxBytes stores the bytes, goes back to position 0 and walks them
 * with TzxBlockSize. The 10-byte file header walks as a glue block because its "Z" is 0x5A, and
 * TzxBlocks leaves that first start out. Every field is read through a bounds-checked reader that
 * gives 0 past the data, so a cut-off block still has a size, which callers compare with the
 * length.
 */
#include "tape/tzx_image.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace quib {

namespace {

constexpr char kTzxSignature[] = "ZXTape!";
constexpr size_t kSignatureLength = sizeof kTzxSignature - 1;
constexpr uint8_t kSignatureEnd = 0x1A;
constexpr size_t kHeaderSize = 10; // signature, its end byte, major and minor version
constexpr uint8_t kMajorVersion = 1;

// Little-endian reads that give 0 past the end of `data`.
struct Reader {
    std::span<const uint8_t> data;
    uint64_t base; // the block's identifier byte
    // The sum is taken in 64 bits and compared with the size, so any offset past the data reads 0.
    uint8_t at(uint64_t k) const { return base + k < data.size() ? data[size_t(base + k)] : 0; }
    uint64_t word(uint64_t k) const { return at(k) | uint64_t(at(k + 1)) << 8; }
    uint64_t triple(uint64_t k) const { return word(k) | uint64_t(at(k + 2)) << 16; }
    uint64_t dword(uint64_t k) const { return triple(k) | uint64_t(at(k + 3)) << 24; }
};

// Every whole block from `0`, the file header counted as a glue block.
std::vector<uint32_t> walkBlocks(const TzxImage& tzx) {
    std::vector<uint32_t> starts;
    if (!TzxPresent(tzx)) return starts;
    const std::span<const uint8_t> data = tzx.bytes.span();
    uint64_t pos = 0;
    while (pos < tzx.length()) {
        // Every size is at least 1, so the walk always moves on; it ends at the first block that
        // does not fit.
        const uint64_t size = TzxBlockSize(data, pos);
        if (pos + size > tzx.length()) break;
        starts.push_back(uint32_t(pos));
        pos += size;
    }
    return starts;
}

} // namespace

uint64_t TzxBlockSize(std::span<const uint8_t> data, uint64_t offset) {
    const Reader r{data, offset};
    // A body value at k sits at block offset k + 1.
    switch (r.at(0)) {
    // For example, a 0x10 block whose word at offset 3 is 19 spans 24 bytes: the 5-byte fixed part
    // and 19 bytes of data.
    case 0x10: return 5 + r.word(3);
    case 0x11: return 19 + r.triple(16);
    case 0x12: return 5;
    // A count byte, then two bytes per pulse: 3 pulses make 8 bytes.
    case 0x13: return 2 + 2 * uint64_t(r.at(1));
    case 0x14: return 11 + r.triple(8);
    case 0x15: return 9 + r.triple(6);
    case 0x20: return 3;
    case 0x21: return 2 + uint64_t(r.at(1));
    case 0x22: return 1;
    case 0x23: return 3;
    case 0x24: return 3;
    case 0x25: return 1;
    case 0x26: return 3 + 2 * r.word(1);
    case 0x27: return 1;
    case 0x28: return 3 + r.word(1);
    case 0x30: return 2 + uint64_t(r.at(1));
    case 0x31: return 3 + uint64_t(r.at(2));
    case 0x32: return 3 + r.word(1);
    case 0x33: return 2 + 3 * uint64_t(r.at(1));
    case 0x34: return 9;
    case 0x35: return 21 + r.triple(17);
    case 0x40: return 5 + r.triple(2);
    // The same 10 bytes as the file header, which is why the header walks as one block.
    case 0x5A: return 10;
    case 0x00: return 1;
    // A length dword of 0 still gives 5 bytes, so an unknown identifier always advances.
    default: return 5 + r.dword(1); // blocks added later all start with their length
    }
}

uint64_t TzxBlockSize(const TzxImage& tzx, uint64_t offset) {
    return TzxBlockSize(tzx.bytes.span(), offset);
}

bool IsPlayableTzxFile(std::span<const uint8_t> file) {
    // The size is checked first, so bytes 7 and 8 are read only from a file longer than the
    // header.
    if (file.size() <= kHeaderSize || std::memcmp(file.data(), kTzxSignature, kSignatureLength) ||
        file[kSignatureLength] != kSignatureEnd || file[kSignatureLength + 1] != kMajorVersion)
        return false;
    // The first block after the header must fit whole; the size check above keeps the subtraction
    // from wrapping.
    return TzxBlockSize(file, kHeaderSize) <= file.size() - kHeaderSize;
}

bool TzxPresent(const TzxImage& tzx) {
    // Only the 7 signature bytes are compared, so the 64 zero bytes of the empty image fail.
    return tzx.length() >= kSignatureLength &&
           std::memcmp(tzx.bytes.data(), kTzxSignature, kSignatureLength) == 0;
}

void SetTzxBytes(TzxImage& tzx, std::span<const uint8_t> file) {
    // Cut to the uint32 range that length() reports.
    const size_t n = std::min<size_t>(file.size(), std::numeric_limits<uint32_t>::max());
    SetTzxBytes(tzx, PaddedBytes::CopyOf(file.first(n)));
}

void SetTzxBytes(TzxImage& tzx, PaddedBytes&& file) {
    tzx.bytes = std::move(file);
    tzx.position = 0;
    // The walk reads the new bytes, so it must come after the move.
    tzx.blockStarts = walkBlocks(tzx);
}

void EmptyTzx(TzxImage& tzx) {
    tzx.bytes = PaddedBytes(kEmptyTzxLength);
    tzx.position = 0;
    tzx.blockStarts.clear();
}

std::vector<TzxBlock> TzxBlocks(const TzxImage& tzx) {
    std::vector<TzxBlock> blocks;
    // Starts at 1 to leave out the file header.
    for (size_t i = 1; i < tzx.blockStarts.size(); ++i) {
        const uint32_t pos = tzx.blockStarts[i];
        blocks.push_back({pos, tzx.at(pos), uint32_t(TzxBlockSize(tzx, pos))});
    }
    return blocks;
}

bool TzxIsDataBlock(uint8_t id) {
    switch (id) {
    case TzxStandardSpeed:
    case TzxTurboSpeed:
    case TzxPureData:
    case TzxDirectRecording:
    case TzxCswRecording:
    case TzxGeneralizedData: return true;
    default: return false;
    }
}

std::span<const uint8_t> TzxBlockData(const TzxImage& tzx, const TzxBlock& block) {
    // These fixed parts match the sizes that TzxBlockSize adds for 0x10, 0x11 and 0x14.
    uint32_t header;
    switch (block.id) {
    case TzxStandardSpeed: header = 5; break;
    case TzxTurboSpeed: header = 19; break;
    case TzxPureData: header = 11; break;
    default: return {};
    }
    // Rejects a block smaller than its fixed part or one that runs past the data; a 0x10 block of
    // size 24 gives 19 bytes from position + 5.
    if (block.size < header || uint64_t(block.position) + block.size > tzx.length()) return {};
    return {tzx.bytes.data() + block.position + header, block.size - header};
}

} // namespace quib
