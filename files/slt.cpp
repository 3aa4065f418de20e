/*
 * Parses an SLT level table of 8-byte entries that ends at an entry whose first byte is zero. The
 * level data follows that closing entry, laid end to end in entry order. Each entry's offset is
 * derived from the lengths of the entries before it.
 */
#include "files/slt.h"

#include <algorithm>
#include <cstdint>

#include "files/file_bytes.h"
#include "files/z80_codec.h"

namespace quib {

namespace {
// An entry holds a byte at 0, a byte at 2 and a length dword at 4; the other bytes are not read.
constexpr size_t kEntrySize = 8;
}

SltLevelTable ReadSltTable(std::span<const uint8_t> file, size_t tableOffset) {
    const FileBytes bytes(file);
    SltLevelTable table;
    table.present = true;
    // Past the end of the file every byte reads 0, which closes the table.
    size_t at = tableOffset;
    while (bytes.at(at) != 0) {
        table.entries.push_back({bytes.at(at), bytes.at(at + 2), 0, bytes.dword(at + 4)});
        at += kEntrySize;
    }
    // The closing entry also takes a full 8 bytes, so the data begins 8 bytes past its zero byte.
    const size_t dataStart = at + kEntrySize; // behind the closing entry
    const std::span<const uint8_t> data = bytes.slice(dataStart, SIZE_MAX);
    table.data.assign(data.begin(), data.end());
    // Offsets are running sums of the stated lengths, kept in 64 bits so large lengths cannot
    // wrap. Each entry is clamped to the data: lengths 100 and 50 over 120 bytes give offset 0
    // length 100, then offset 100 length 20.
    uint64_t offset = 0;
    for (SltLevelTable::Entry& e : table.entries) {
        const uint64_t length = e.length;
        const uint64_t start = std::min<uint64_t>(offset, data.size());
        e.offset = size_t(start);
        e.length = size_t(std::min<uint64_t>(length, data.size() - start));
        offset += length;
    }
    return table;
}

} // namespace quib
