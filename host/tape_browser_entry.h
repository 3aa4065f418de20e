#pragma once
// One line of the tape browser: a file on the tape, as the Host shows it.
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// Entry kinds beyond the header types 0-3 (program, number array, character
// array, code).
enum TapeEntryType : uint8_t {
    TapeEntryTurboData = 4, // a turbo, pure data, CSW or generalized data block
    TapeEntryGroup = 5,
    TapeEntryWaveform = 6, // a direct recording
    TapeEntryHeaderless = 0xFF,
};

struct TapeBrowserEntry {
    uint8_t type = TapeEntryHeaderless;
    std::string name; // UTF-8
    uint32_t size = 0;
    uint32_t offset = 0; // TAP: byte offset of the first block; TZX: its TzxImage position
    uint16_t baud = 0;   // TZX only
    std::string info;    // TZX only, UTF-8
};

struct TapeBrowserList {
    bool tzx = false; // a TZX tape: the Baud and Info columns and the "playing" box
    std::vector<TapeBrowserEntry> entries;
    size_t preselected = 0;
};

} // namespace quib
