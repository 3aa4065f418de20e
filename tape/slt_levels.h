#pragma once
// The level table of an SLT snapshot, as the level-load trap reads it. It holds
// its own copy of the level data, so that later work with file buffers (a
// save, another open) cannot replace the data under a running game.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quib {

struct SltLevelTable {
    struct Entry {
        uint8_t type = 0;  // 1 = level data (the low byte of the file's word)
        uint8_t level = 0; // the low byte of the file's level number
        size_t offset = 0; // of the entry's data inside `data`
        size_t length = 0; // as far as the file holds it
    };
    bool present = false;       // the last snapshot opened carried a table
    std::vector<Entry> entries; // in table order, without the closing entry
    std::vector<uint8_t> data;  // the level data blocks, still compressed
};

// The data of the first level-data entry for `level`. Empty when there is
// none, or when that entry holds no data: the trap then does nothing.
inline std::span<const uint8_t> FindSltLevel(const SltLevelTable& table, uint8_t level) {
    for (const SltLevelTable::Entry& e : table.entries) {
        if (e.type == 1 && e.level == level)
            return std::span<const uint8_t>(table.data).subspan(e.offset, e.length);
    }
    return {};
}

} // namespace quib
