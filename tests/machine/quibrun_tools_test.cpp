// The runner's screen reader and typist.
#include <gtest/gtest.h>

#include <cstring>

#include "automation/screen_text.h"
#include "automation/typing.h"
#include "machine/roms.h"
#include "tests/machine/machine_fixture.h"

namespace quib::test {
namespace {

// Draws the ROM glyph of `code` at a text position, optionally inverted.
void drawCharacter(MachineState& m, unsigned row, unsigned column, unsigned code, bool inverse) {
    // Glyphs are 8 bytes each, starting with code 0x20 at offset 0x3D00 of page 11, where LoadRoms
    // puts the 48K ROM. For example, 'A' (0x41) is at 0x3D00 + 33 * 8 = 0x3E08.
    const uint8_t* glyph = m.memory.store.page(11) + 0x3D00 + (code - 0x20) * 8;
    // The screen's pixel lines are not stored in order, so each of the glyph's 8 rows is placed
    // through LineOffsetTable. Inverse stores each row complemented.
    for (unsigned y = 0; y < 8; ++y)
        m.displayedScreen()[LineOffsetTable[row * 8 + y] + column] =
            uint8_t(inverse ? ~glyph[y] : glyph[y]);
}

TEST(ScreenText, ReadsNormalAndInverseCharactersAndTheCopyrightSign) {
    Spectrum s(Model48K);
    LoadRoms(*s.m);
    const char* text = "Hi, 1+1=2?";
    // Characters from index 4 on are drawn inverse, so the text read back must not depend on
    // inversion.
    for (unsigned i = 0; i < std::strlen(text); ++i)
        drawCharacter(*s.m, 3, i, uint8_t(text[i]), i >= 4);
    drawCharacter(*s.m, 23, 0, 0x7F, false);
    drawCharacter(*s.m, 23, 2, 'K', true);
    s.m->displayedScreen()[LineOffsetTable[23 * 8] + 31] = 0x18; // a cell of no character
    drawCharacter(*s.m, 0, 31, ' ', true);                       // an inverse space

    const std::vector<std::string> lines = ScreenText(*s.m);
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[3], "Hi, 1+1=2?");
    EXPECT_EQ(lines[23], "\u00A9 K                            \u2592");
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
}

TEST(ScreenText, ReadsTheDisplayedScreen) {
    Spectrum s(Model128);
    LoadRoms(*s.m);
    // Bit 3 of port 0x7FFD makes the shadow screen the displayed one. drawCharacter writes there,
    // so the normal screen stays blank.
    s.out(0x7FFD, 0x08); // shadow screen
    drawCharacter(*s.m, 0, 0, 'S', false);
    EXPECT_EQ(ScreenText(*s.m)[0], "S");
    s.out(0x7FFD, 0x00);
    EXPECT_EQ(ScreenText(*s.m)[0], "");
}

TEST(Typing, TurnsTextIntoKeyPresses) {
    const struct {
        const char* text;
        std::vector<KeyChord> chords;
    } cases[] = {
        {"p", {{kKeyP}}},
        {"P", {{kKeyCapsShift, kKeyP}}},
        {"0 9", {{kKey0}, {kKeySpace}, {kKey9}}},
        {"+\"", {{kKeySymbolShift, kKeyK}, {kKeySymbolShift, kKeyP}}},
        {",.;:",
         {{kKeySymbolShift, kKeyN},
          {kKeySymbolShift, kKeyM},
          {kKeySymbolShift, kKeyO},
          {kKeySymbolShift, kKeyZ}}},
        {"\\n\n", {{kKeyEnter}, {kKeyEnter}}},
        {"{CS+6}", {{kKeyCapsShift, kKey6}}},
        {"{cs+ss}{ENTER}{SPACE}{ss+p}",
         {{kKeyCapsShift, kKeySymbolShift}, {kKeyEnter}, {kKeySpace}, {kKeySymbolShift, kKeyP}}},
        {"\u00A3", {{kKeySymbolShift, kKeyX}}},
    };
    for (const auto& c : cases) {
        std::vector<KeyChord> chords;
        std::string error;
        // ParseKeys fills chords with one chord per key press. On failure it returns false and
        // puts a message in error.
        ASSERT_TRUE(ParseKeys(c.text, chords, error)) << c.text << ": " << error;
        EXPECT_EQ(chords, c.chords) << c.text;
    }
}

TEST(Typing, RefusesWhatNoKeyGives) {
    for (const char* text : {"\u00e9", "\x7f", "{CS+6", "{SHIFT}", "{}", "{CS+}", "\t"}) {
        std::vector<KeyChord> chords;
        std::string error;
        EXPECT_FALSE(ParseKeys(text, chords, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(Typing, HoldsEachKeyForItsFramesThenReleasesIt) {
    Spectrum s(Model48K);
    // Counts in HL the passes (41 T-states each) that see Q down:
    //   LD BC,FBFE / loop: IN A,(C) / RRA / JR C,loop / INC HL / JR loop
    s.poke(0x8000, {0x01, 0xFE, 0xFB, 0xED, 0x78, 0x1F, 0x38, 0xFB, 0x23, 0x18, 0xF8});
    s.m->cpu.PC = 0x8000;
    SelectHandlerSet(*s.m, false);
    std::vector<KeyChord> chords;
    std::string error;
    ASSERT_TRUE(ParseKeys("q", chords, error));
    TypeKeys(*s.m, chords, {2, 3});
    for (unsigned row = 0; row < 8; ++row) EXPECT_EQ(s.m->keyboard.rows[row].load(), 0) << row;
    // Two held frames of 69888 T-states come to about 2 * 69888 / 41 ≈ 3409 passes counted in HL.
    const double heldFrames = s.m->cpu.HL * 41.0 / 69888;
    EXPECT_NEAR(heldFrames, 2.0, 0.01);
}

} // namespace
} // namespace quib::test
