// The keyboard help picture drawn at build time from the 48K ROM.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "video/keyboard_help_screen.h"
#include "video/screen_snapshot.h"

namespace quib::test {
namespace {

struct Picture {
    const uint8_t* bytes = BuiltinKeyboardHelpScreen();
    std::vector<uint8_t> rom;

    Picture() {
        std::ifstream f(std::string(QUIB_ROM_DIR) + "/ROM0480.BIN", std::ios::binary);
        rom.assign(std::istreambuf_iterator<char>(f), {});
    }
    std::array<uint8_t, 8> glyph(char c) const {
        std::array<uint8_t, 8> g{};
        for (unsigned y = 0; y < 8; ++y) g[y] = rom[0x3D00 + (uint8_t(c) - 0x20) * 8 + y];
        return g;
    }
    std::array<uint8_t, 8> cell(unsigned col, unsigned row) const {
        std::array<uint8_t, 8> g{};
        for (unsigned y = 0; y < 8; ++y) g[y] = bytes[LineOffsetTable[row * 8 + y] + col];
        return g;
    }
    uint8_t attribute(unsigned col, unsigned row) const {
        return bytes[kScreenPixelBytes + row * 32 + col];
    }
};

TEST(KeyboardHelpScreen, DrawsEveryKeyWithTheRomCharacters) {
    Picture p;
    if (p.rom.size() != 16384) GTEST_SKIP() << "no 48K ROM in " << QUIB_ROM_DIR;
    ASSERT_NE(p.bytes, nullptr) << "the build had the ROM, so the picture must exist";
    EXPECT_EQ(KeyboardHelpScreen(), p.bytes);

    // Each letter and digit sits in a character cell of its own, a light key top.
    const std::string keys = "1234567890QWERTYUIOPASDFGHJKLZXCVBNM";
    for (char k : keys) {
        bool found = false;
        for (unsigned row = 0; row < 24 && !found; ++row)
            for (unsigned col = 0; col < 32 && !found; ++col)
                found = p.cell(col, row) == p.glyph(k) && ((p.attribute(col, row) >> 3) & 7) == 7;
        EXPECT_TRUE(found) << "key " << k;
    }

    // The title on the first line, in the ROM's characters.
    const std::string title = "48K Keyboard Layout";
    bool titled = false;
    for (unsigned start = 0; start + title.size() <= 32 && !titled; ++start) {
        titled = true;
        for (size_t i = 0; i < title.size() && titled; ++i)
            titled = p.cell(unsigned(start + i), 0) == p.glyph(title[i]);
    }
    EXPECT_TRUE(titled);

    // The keyboard's colours: white, red and green words, and the colour
    // names in their own colours (black on white).
    std::set<uint8_t> inks;
    for (unsigned row = 1; row < 24; ++row)
        for (unsigned col = 0; col < 32; ++col) {
            const uint8_t a = p.attribute(col, row);
            if ((a >> 3 & 7) == 0) inks.insert(a & 7);
        }
    for (uint8_t ink = 1; ink < 8; ++ink) EXPECT_TRUE(inks.count(ink)) << "ink " << int(ink);
}

} // namespace
} // namespace quib::test
