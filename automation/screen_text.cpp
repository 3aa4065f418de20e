/*
 * Reads the displayed screen back as text. Each cell of the 32x24 grid is read through
 * LineOffsetTable, and its eight bytes are compared with the ROM glyphs for codes 0x20 to 0x7F, as
 * they are and inverted. ScreenText gives one string per row with trailing spaces cut, and
 * ScreenTextBlock joins those rows with newlines.
 */
#include "automation/screen_text.h"

#include <cstring>

namespace quib {

namespace {

// Offset within the ROM page; the glyph for code c starts at kCharacterSet + (c - 0x20) * 8.
constexpr uint32_t kCharacterSet = 0x3D00; // space to copyright, 8 bytes each

struct Cell {
    uint8_t rows[8];
};

Cell cellAt(const uint8_t* screen, unsigned row, unsigned column) {
    Cell c;
    // Pixel row row * 8 + y, located through LineOffsetTable, plus the column's byte within that
    // row.
    for (unsigned y = 0; y < 8; ++y) c.rows[y] = screen[LineOffsetTable[row * 8 + y] + column];
    return c;
}

std::string characterFor(const uint8_t* font, const Cell& cell) {
    Cell inverse;
    for (unsigned y = 0; y < 8; ++y) inverse.rows[y] = uint8_t(~cell.rows[y]);
    // Codes are checked from 0x20 upward, and the first glyph equal to the cell or to its inverse
    // wins.
    for (unsigned code = 0x20; code <= 0x7F; ++code) {
        const uint8_t* glyph = font + (code - 0x20) * 8;
        if (!std::memcmp(glyph, cell.rows, 8) || !std::memcmp(glyph, inverse.rows, 8))
            return code == 0x7F ? "\u00A9" : std::string(1, char(code));
    }
    return "\u2592"; // graphics, or a glyph of another font
}

} // namespace

std::vector<std::string> ScreenText(const MachineState& m) {
    const uint8_t* font = m.memory.store.page(kBasicRomPage) + kCharacterSet;
    const uint8_t* screen = m.displayedScreen();
    std::vector<std::string> lines;
    for (unsigned row = 0; row < 24; ++row) {
        std::string line;
        for (unsigned column = 0; column < 32; ++column)
            line += characterFor(font, cellAt(screen, row, column));
        // On an all-space line, find_last_not_of returns npos, npos + 1 wraps to 0, and the line
        // becomes empty.
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string ScreenTextBlock(const MachineState& m) {
    std::string text;
    for (const std::string& line : ScreenText(m)) text += line + "\n";
    return text;
}

} // namespace quib
