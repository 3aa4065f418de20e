#pragma once
// What the dialogs remember while the program runs (never saved): the Save
// As file type, the Options page to open on, the contention timing values.
// The free Show... functions use RunDialogMemory(); tests give each dialog a
// record of their own.
#include <cstdint>

namespace quib {

struct ContentionTimingValues {
    uint32_t startColumn = 4;
    uint32_t stopColumn = 132;
    uint32_t copyOffset = 56;
    bool enhance = false;
    bool operator==(const ContentionTimingValues&) const = default;
};

struct DialogMemory {
    int saveAsFilterIndex = 1; // 1-5
    int optionsStartPage = 0;  // 0-7
    ContentionTimingValues contention;
};

// The program's one record.
DialogMemory& RunDialogMemory();

} // namespace quib
