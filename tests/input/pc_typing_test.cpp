// Typing on the PC keyboard: characters to Spectrum keys, and the sequencer
// that puts them into the matrix one chord at a time.
#include "input/pc_typing.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/input/input_fixture.h"

namespace quib::test {
namespace {

// A chord as text: "SS+P", "CS+0", "A".
std::string describe(const ZxChord& chord) {
    std::string s;
    for (uint8_t i = 0; i < chord.count; ++i) {
        const ZxKey k = chord.keys[i];
        if (i) s += '+';
        if (k == kKeyCapsShift)
            s += "CS";
        else if (k == kKeySymbolShift)
            s += "SS";
        else if (k == kKeyEnter)
            s += "ENTER";
        else if (k == kKeySpace)
            s += "SPACE";
        else
            for (unsigned vk = 0; vk < KeyMapTable.size(); ++vk)
                if (KeyMapTable[vk] == k && vk >= '0') {
                    s += char(vk);
                    break;
                }
    }
    return s;
}

std::string describe(const ZxStroke& stroke) {
    return stroke.prefix.count ? describe(stroke.prefix) + " " + describe(stroke.chord)
                               : describe(stroke.chord);
}

TEST(PcCharacters, EachCharacterGivesTheKeysThatMakeIt) {
    const struct {
        char32_t c;
        const char* keys;
    } cases[] = {
        {'a', "A"},
        {'Z', "CS+Z"},
        {'7', "7"},
        {' ', "SPACE"},
        {'"', "SS+P"},
        {'<', "SS+R"},
        {'>', "SS+T"},
        {'+', "SS+K"},
        {'-', "SS+J"},
        {'=', "SS+L"},
        {'\'', "SS+7"},
        {'_', "SS+0"},
        {'^', "SS+H"},
        {'`', "SS+X"},
        {U'\u00A3', "SS+X"},
        {'[', "CS+SS SS+Y"},
        {']', "CS+SS SS+U"},
        {'{', "CS+SS SS+F"},
        {'}', "CS+SS SS+G"},
        {'\\', "CS+SS SS+D"},
        {'|', "CS+SS SS+S"},
        {'~', "CS+SS SS+A"},
        {U'\u00A9', "CS+SS SS+P"},
        {U'\u00E9', ""}, // no Spectrum key
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(ZxStrokeFor(0x41, c.c, false)), c.keys) << unsigned(c.c);
    // Every printable ASCII character can be typed.
    for (char32_t c = 0x20; c < 0x7F; ++c)
        EXPECT_FALSE(ZxStrokeFor(0, c, false).empty()) << char(c);
}

TEST(PcCharacters, EditingKeysAndCtrlWithoutACharacter) {
    const struct {
        unsigned vk;
        bool ctrl;
        const char* keys;
    } cases[] = {
        {kVkBack, false, "CS+0"},    {0x2E /* Delete */, false, "CS+0"},
        {kVkLeft, false, "CS+5"},    {kVkDown, false, "CS+6"},
        {kVkUp, false, "CS+7"},      {kVkRight, false, "CS+8"},
        {kVkReturn, false, "ENTER"}, {kVkEscape, false, "CS+SPACE"},
        {kVkTab, false, "CS+SS"},    {0x14 /* Caps Lock */, false, "CS+2"},
        {'W', true, "SS+W"},                           // Ctrl+W: <> in 48 BASIC
        {'3', true, "SS+3"},         {'W', false, ""}, // a letter key that produced no character
        {kVkF1, true, ""},           {kVkShift, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(ZxStrokeFor(c.vk, c.ctrl ? 0x17 : 0, c.ctrl)), c.keys) << c.vk;
    // A printable character wins over the key it came from.
    EXPECT_EQ(describe(ZxStrokeFor(kVkLeft, 'x', true)), "X");
}

// The chords the matrix shows, frame by frame, as the sequencer sets them.
struct Sequencer : InputFixture {
    Sequencer() { settings.bPCKeyboard = 1; }
    void press(unsigned vk, char32_t c) {
        KeyDown(input, *m, settings, vk, devices.heldModifiers.load(), c);
    }
    void release(unsigned vk) { up(vk); }
    // Runs frames and records each frame's matrix ("" for none), merging repeats.
    std::string frames(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            PcTypingFrame(input.typing, *m);
            const std::string now = held();
            if (now != last) s += (s.empty() ? "" : " | ") + (now.empty() ? "-" : now);
            last = now;
        }
        return s;
    }
    std::string last;
};

TEST(PcTyping, OverlappingKeysArriveOneChordAtATimeWithTheirOwnShifts) {
    Sequencer s;
    // A burst between two frames: Shift+' (") pressed, a pressed before " is
    // let go, then Shift+/ (?) while a is still down, and a second "a".
    s.press(0xDE, '"');
    s.press('A', 'a');
    s.release(0xDE);
    s.press(0xBF, '?');
    s.release('A');
    s.release(0xBF);
    s.press('A', 'a');
    s.release('A');
    // SYMBOL SHIFT is never in the matrix with A, nor missing from P or C;
    // C waits until the key scan has forgotten P (it remembers two keys), the
    // second A until it has forgotten the first.
    EXPECT_EQ(s.frames(20), "5:01 7:02 | 1:01 | - | 0:08 7:02 | 1:01 | -");
    EXPECT_EQ(s.frames(5), "");
}

TEST(PcTyping, HeldKeyStaysAndAutoRepeatIsIgnored) {
    Sequencer s;
    s.press('A', 'A');
    EXPECT_EQ(s.frames(10), "0:01 1:01");
    s.press('A', 'A'); // the PC's auto-repeat
    EXPECT_EQ(s.frames(10), "");
    s.release('A');
    EXPECT_EQ(s.frames(2), "-");
    // Extended-mode symbols tap EXTEND MODE first.
    s.press(0xDB, '[');
    EXPECT_EQ(s.frames(10), "0:01 7:02 | - | 5:10 7:02"); // CS+SS, then SS+Y
    s.release(0xDB);
    EXPECT_EQ(s.frames(3), "-");
}

TEST(PcTyping, ModeOffLeavesTheKeyMapAndShiftSamplingAlone) {
    Sequencer s;
    s.settings.bPCKeyboard = 0;
    s.press(0xDE, '"');
    s.press('P', 'p');
    EXPECT_EQ(s.held(), "5:01"); // P at its place; the quote key has no place
    s.settings.bPCKeyboard = 1;
    s.settings.bBothSHIFTs = 1;
    s.holdModifiers(ModRightShift);
    s.press(0xBA, ':');
    s.frames(1);
    s.sampleShifts(); // would let SYMBOL SHIFT go with bPCKeyboard off
    EXPECT_EQ(s.held(), "0:02 5:01 7:02");
    // A key that typed is let go even if the mode is switched off meanwhile.
    s.settings.bPCKeyboard = 0;
    s.release(0xBA);
    s.frames(3);
    EXPECT_EQ(s.held(), "5:01");
}

} // namespace
} // namespace quib::test
