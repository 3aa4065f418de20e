#pragma once
// PZX tapes: blocks of pulses with explicit levels (PULS, DATA, PAUS), browse
// points (BRWS), stop commands (STOP) and a header with the tape's info
// (PZXT). The file is kept as it is; a cursor walks it for the signal player.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tape/signal_segment.h"

namespace quib {

// The bytes are a PZX tape this program plays: a PZXT block first, every
// block whole inside the file, every PZXT of major version 1, and every
// PULS, DATA, PAUS and STOP block as large as its fields say.
bool IsPlayablePzxFile(std::span<const uint8_t> file);

// Where the player stands in a PZX tape.
struct PzxCursor {
    uint32_t block = 0; // offset of the block being played
    uint32_t at = 0;    // next byte of its body
    uint32_t end = 0;   // end of its body
    uint8_t phase = 0;  // PzxPhase
    uint8_t level = 0;
    // PULS: the pulse being repeated.
    uint32_t repeats = 0;
    uint32_t duration = 0;
    // DATA: the bit and pulse being played.
    uint32_t bit = 0, bits = 0;
    uint32_t zeroPulses = 0, onePulses = 0; // offsets of s0 and s1
    uint32_t dataAt = 0;
    uint8_t p0 = 0, p1 = 0, pulse = 0;
    uint16_t tail = 0;
};

// The cursor at the block starting at `offset`.
void PzxSeek(PzxCursor& c, uint32_t offset);

// The next segment of the signal. `is48k`: a STOP meant for the 48K only
// stops the tape.
SignalStep NextPzxSegment(std::span<const uint8_t> file, PzxCursor& c, bool is48k,
                          SignalSegment& out);

// One block of the walk.
struct PzxBlock {
    uint32_t offset; // of its tag
    char tag[5];
    uint32_t size; // of its body
};

// The blocks in file order, as far as they lie whole inside the file.
std::vector<PzxBlock> PzxBlocks(std::span<const uint8_t> file);

// The text of the first PZXT block: the title, then key and value pairs
// ("Publisher", "Author", "Year", ...) as the file gives them.
struct PzxInfo {
    std::string title;
    std::vector<std::pair<std::string, std::string>> pairs;
};
PzxInfo ReadPzxInfo(std::span<const uint8_t> file);

} // namespace quib
