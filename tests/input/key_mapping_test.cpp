// PC keys to Spectrum keys: the key map, Shift and Ctrl in both modes, keypad
// plus and the joystick keys.
#include "input/key_mapping.h"

#include <gtest/gtest.h>

#include "tests/input/input_fixture.h"

namespace quib::test {
namespace {

// The half-rows as printed on the keyboard; ^ CAPS SHIFT, $ SYMBOL SHIFT,
// \n ENTER.
constexpr const char* kHalfRows[8] = {"^ZXCV", "ASDFG", "QWERT",  "12345",
                                      "09876", "POIUY", "\nLKJH", " $MNB"};

ZxKey keyOnKeyboard(char c) {
    for (uint8_t row = 0; row < 8; ++row)
        for (uint8_t bit = 0; bit < 5; ++bit)
            if (kHalfRows[row][bit] == c) return {row, bit};
    return kNoZxKey;
}

TEST(KeyMapTable, MapsEnterEscSpaceDigitsAndLettersAndNothingElse) {
    ASSERT_EQ(KeyMapTable.size(), 146u);
    for (unsigned vk = 0; vk < KeyMapTable.size(); ++vk) {
        ZxKey expected = kNoZxKey;
        if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
            expected = keyOnKeyboard(char(vk));
        if (vk == 0x0D) expected = keyOnKeyboard('\n');
        if (vk == 0x1B) expected = keyOnKeyboard('^');
        if (vk == 0x20) expected = keyOnKeyboard(' ');
        EXPECT_EQ(KeyMapTable[vk], expected) << "code " << vk;
    }
}

TEST(KeyMapping, SeparateShiftModeGivesCapsFromShiftAndSymbolFromCtrl) {
    InputFixture f;
    f.settings.bBothSHIFTs = 0;
    f.down(kVkShift);
    f.down('A');
    EXPECT_EQ(PortRead(*f.m, 0xFEFE) & 0x1F, 0x1E); // CAPS SHIFT
    EXPECT_EQ(PortRead(*f.m, 0xFDFE) & 0x1F, 0x1E); // A
    f.sampleShifts();                               // not this mode's business
    EXPECT_EQ(f.held(), "0:01 1:01");
    f.up('A');
    f.up(kVkShift);
    EXPECT_EQ(f.held(), "");

    f.down(kVkControl);
    f.down('P');
    EXPECT_EQ(PortRead(*f.m, 0x7FFE) & 0x1F, 0x1D); // SYMBOL SHIFT
    EXPECT_EQ(PortRead(*f.m, 0xDFFE) & 0x1F, 0x1E); // P
    f.up('P');
    f.up(kVkControl);
    EXPECT_EQ(f.held(), "");
}

TEST(KeyMapping, BothShiftsModeSamplesLeftAndRightShiftOncePerFrame) {
    InputFixture f;
    f.settings.bBothSHIFTs = 1;
    f.down(kVkControl);
    f.holdModifiers(ModRightShift | ModCtrl);
    f.down(kVkShift);
    EXPECT_EQ(f.held(), ""); // the key events press nothing
    f.sampleShifts();        // the next frame
    EXPECT_EQ(f.held(), "7:02");
    f.holdModifiers(ModLeftShift);
    f.sampleShifts();
    EXPECT_EQ(f.held(), "0:01");
    f.up(kVkShift);
    f.holdModifiers(0);
    EXPECT_EQ(f.held(), "0:01"); // until the next sample
    f.sampleShifts();
    EXPECT_EQ(f.held(), "");
}

TEST(KeyMapping, KeypadPlusHoldsSixKeysTogether) {
    InputFixture f;
    f.down(kVkAdd);
    EXPECT_EQ(f.held(), "0:02 1:01 2:01 5:01 6:02 7:04"); // Z A Q P L M
    f.down(kVkAdd);                                       // auto-repeat
    f.up(kVkAdd);
    EXPECT_EQ(f.held(), "");
}

TEST(KeyMapping, OtherCodesPressAndReleaseNothing) {
    InputFixture f;
    f.down('A');
    for (unsigned vk : {0x09u, 0x70u, 0x91u, 0x92u, 0xA0u, 0xBCu, 0xBDu, 0xFFu, 0x1000u}) {
        f.down(vk);
        f.up(vk);
        EXPECT_EQ(f.held(), "1:01") << vk;
        EXPECT_EQ(f.kempston(), 0) << vk;
    }
    PressKey(f.m->keyboard, 0x92, true);
    PressKey(f.m->keyboard, 'A', false); // PressKey goes by the table alone
    EXPECT_EQ(f.held(), "");
}

TEST(JoystickKeys, PressTheBitsOfEachInterface) {
    // Per interface: left, up, right, down, fire as held rows, or the Kempston byte.
    const struct {
        int32_t type;
        const char* held[5];
        uint8_t kempston[5];
    } cases[] = {
        {JoyKempston, {"", "", "", "", ""}, {0x02, 0x08, 0x01, 0x04, 0x10}},
        {JoyInterface2Port1, {"4:10", "4:02", "4:08", "4:04", "4:01"}, {}},
        {JoyInterface2Port2, {"3:01", "3:08", "3:02", "3:04", "3:10"}, {}},
        {JoyCursor, {"3:10", "4:08", "4:04", "4:10", "4:01"}, {}},
        {JoyCursorCaps, {"0:01 3:10", "0:01 4:08", "0:01 4:04", "0:01 4:10", "0:01 4:01"}, {}},
    };
    const unsigned cursorKeys[5] = {kVkLeft, kVkUp, kVkRight, kVkDown, kVkInsert};
    const unsigned keypadKeys[5] = {kVkNumpad4, kVkNumpad8, kVkNumpad6, kVkNumpad2, kVkNumpad0};
    for (const auto& c : cases) {
        for (const unsigned* keys : {cursorKeys, keypadKeys}) {
            for (int d = 0; d < 5; ++d) {
                InputFixture f;
                f.settings.iJoyKeyType = c.type;
                f.down(keys[d]);
                EXPECT_EQ(f.held(), c.held[d]) << "type " << c.type << " key " << keys[d];
                EXPECT_EQ(f.kempston(), c.kempston[d]) << "type " << c.type << " key " << keys[d];
                EXPECT_TRUE(f.input.joystickKeyHeld(JoystickDirection(d)));
                f.up(keys[d]);
                EXPECT_EQ(f.held(), "");
                EXPECT_EQ(f.kempston(), 0);
                EXPECT_FALSE(f.input.joystickKeyHeld(JoystickDirection(d)));
            }
        }
    }
}

TEST(JoystickKeys, ShiftHeldAtThePressGivesTheCursorInterface) {
    InputFixture f;
    f.settings.iJoyKeyType = JoyKempston;
    f.holdModifiers(ModLeftShift);
    f.down(kVkLeft);
    EXPECT_EQ(f.held(), "3:10"); // key 5, not Kempston left
    EXPECT_EQ(f.kempston(), 0);
    // Shift let go first: the release still clears key 5, which would
    // otherwise stay down for good.
    f.holdModifiers(0);
    f.up(kVkLeft);
    EXPECT_EQ(f.held(), "");
    EXPECT_EQ(f.kempston(), 0);
}

TEST(JoystickKeys, AnAutoRepeatUnderAnotherInterfaceMovesTheKey) {
    InputFixture f;
    f.settings.iJoyKeyType = JoyKempston;
    f.down(kVkLeft);
    EXPECT_EQ(f.kempston(), 0x02);
    f.down(kVkLeft); // repeat: nothing else changes
    EXPECT_EQ(f.kempston(), 0x02);
    EXPECT_EQ(f.held(), "");
    f.holdModifiers(ModRightShift);
    f.down(kVkLeft);
    EXPECT_EQ(f.kempston(), 0);
    EXPECT_EQ(f.held(), "3:10");
    f.up(kVkLeft);
    EXPECT_EQ(f.held(), "");
    EXPECT_EQ(f.kempston(), 0);
}

TEST(JoystickKeys, CursorWithCapsKeepsCapsShiftWhileAnyOfItsKeysIsDown) {
    InputFixture f;
    f.settings.iJoyKeyType = JoyCursorCaps;
    f.settings.bBothSHIFTs = 1;
    f.down(kVkLeft);
    f.down(kVkUp);
    EXPECT_EQ(f.held(), "0:01 3:10 4:08");
    f.sampleShifts(); // a joystick key down keeps CAPS SHIFT through the sampling
    EXPECT_EQ(f.held(), "0:01 3:10 4:08");
    f.up(kVkUp); // the diagonal ends; left goes on with CAPS SHIFT
    EXPECT_EQ(f.held(), "0:01 3:10");
    f.up(kVkLeft);
    EXPECT_EQ(f.held(), "");

    // Under another interface the sampling takes CAPS SHIFT away.
    f.settings.iJoyKeyType = JoyCursor;
    f.down(kVkEscape);
    f.down(kVkLeft);
    f.sampleShifts();
    EXPECT_EQ(f.held(), "3:10");
}

} // namespace
} // namespace quib::test
