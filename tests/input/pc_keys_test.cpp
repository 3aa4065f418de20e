// PC keys by name, as quibrun --keys reads and presses them.
#include "automation/pc_keys.h"

#include <gtest/gtest.h>

#include "tests/input/input_fixture.h"

namespace quib::test {
namespace {

// Renders chords as two-digit hex key codes joined by "+", with "/modifier" after any key that
// carries modifier bits, and spaces between chords; for example, Shift+A becomes "10/1+41".
std::string describe(const std::vector<PcChord>& chords) {
    std::string s;
    for (const PcChord& chord : chords) {
        if (!s.empty()) s += ' ';
        for (size_t i = 0; i < chord.size(); ++i) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%s%02X", i ? "+" : "", chord[i].vk);
            s += buffer;
            if (chord[i].modifier) s += "/" + std::to_string(chord[i].modifier);
        }
    }
    return s;
}

TEST(PcKeys, ReadsChordsOfNamedKeys) {
    const struct {
        const char* keys;
        const char* chords;
    } cases[] = {
        {"Shift+A Left Enter", "10/1+41 25 0D"},
        {"  rshift+p   ctrl+0  ", "10/2+50 11/4+30"},
        {"Num4 NumPlus Insert F1 F12 Esc Space Comma", "64 6B 2D 70 7B 1B 20 BC"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::vector<PcChord> chords;
        std::string error;
        EXPECT_TRUE(ParsePcKeys(c.keys, chords, error)) << c.keys << ": " << error;
        EXPECT_EQ(describe(chords), c.chords) << c.keys;
    }
    // These inputs must fail with a message: an empty name on either side of "+", an unknown name,
    // and function or keypad numbers out of range.
    for (const char* bad : {"Shift+", "A++B", "Foo", "F13", "F0", "Num10", "+A"}) {
        std::vector<PcChord> chords;
        std::string error;
        EXPECT_FALSE(ParsePcKeys(bad, chords, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(PcKeys, ShiftIsHeldInTheHostStateForTheSampling) {
    InputFixture f;
    f.settings.bBothSHIFTs = 1;
    std::vector<PcChord> chords;
    std::string error;
    ASSERT_TRUE(ParsePcKeys("RShift+A", chords, error));
    // The keyboard writes modifiers into the same heldModifiers that SampleShiftKeys reads through
    // the host, so a chord's Shift reaches the per-frame sampling.
    PcKeyboard keyboard{f.input, *f.m, f.settings, f.host, f.devices.heldModifiers};
    PressPcChord(keyboard, chords[0], true);
    f.sampleShifts();
    EXPECT_EQ(f.held(), "1:01 7:02"); // A and SYMBOL SHIFT
    // The release must clear the modifier bits, or the next sample would keep SYMBOL SHIFT down.
    PressPcChord(keyboard, chords[0], false);
    EXPECT_EQ(f.devices.heldModifiers, 0u);
    f.sampleShifts();
    EXPECT_EQ(f.held(), "");
}

} // namespace
} // namespace quib::test
