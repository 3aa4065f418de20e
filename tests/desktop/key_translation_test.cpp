/*
 * Tests how VirtualKeyOf and ModifierBitOf turn a key event (X11 key code, Qt key, keypad flag)
 * into a virtual key or a modifier bit. A nonzero key code decides the result by its position
 * alone. Only when the key code is 0 does the Qt key, together with the keypad flag, choose the
 * result.
 */
#include "desktop/key_translation.h"

#include <gtest/gtest.h>

#include "host/device_types.h"
#include "input/virtual_keys.h"

namespace quib {
namespace {

// X11 key codes of an evdev keyboard; the symbol is what a US layout prints.
TEST(KeyTranslation, KeysAreKnownByTheirPlaceNotTheirSymbol) {
    // 0 means no key. Codes 8, 0xFF and 300 expect 0 even though the Qt key is 'W', so an unmapped
    // code is never replaced by the Qt key. Both shift codes (50, 62) and both control codes (37,
    // 105) give a single key each.
    struct Case {
        uint32_t x11;
        unsigned vk;
    } cases[] = {
        {24, 'Q'},        {38, 'A'},         {52, 'Z'},
        {33, 'P'},        {58, 'M'},         {10, '1'},
        {19, '0'},        {36, kVkReturn},   {65, kVkSpace},
        {9, kVkEscape},   {50, kVkShift},    {62, kVkShift},
        {37, kVkControl}, {105, kVkControl}, {113, kVkLeft},
        {111, kVkUp},     {114, kVkRight},   {116, kVkDown},
        {118, kVkInsert}, {90, kVkNumpad0},  {83, kVkNumpad4},
        {80, kVkNumpad8}, {85, kVkNumpad6},  {88, kVkNumpad2},
        {86, kVkAdd},     {67, kVkF1},       {76, kVkF1 + 9},
        {96, kVkF1 + 11}, {59, kVkOemComma}, {20, kVkOemMinus},
        {104, kVkReturn}, {0xFF, 0},         {300, 0},
        {8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x11);
        // The symbol a French or German layout puts there does not matter.
        EXPECT_EQ(VirtualKeyOf({c.x11, 'W', false}), c.vk);
        // With a key code present, the keypad flag changes nothing: 83 gives kVkNumpad4 either
        // way.
        EXPECT_EQ(VirtualKeyOf({c.x11, 0, true}), c.vk);
    }
}

TEST(KeyTranslation, WithoutAScanCodeTheQtKeyStandsIn) {
    // With code 0, the keypad flag splits keys. '7' becomes kVkNumpad0 + 7, '+' maps only on the
    // keypad, and Qt's left arrow becomes kVkNumpad4. 0x01000030 to 0x0100003b give F1 to F1 + 11.
    struct Case {
        int qtKey;
        bool keypad;
        unsigned vk;
    } cases[] = {
        {'A', false, 'A'},
        {'7', false, '7'},
        {'7', true, kVkNumpad0 + 7},
        {'+', true, kVkAdd},
        {'+', false, 0},
        {0x01000004, false, kVkReturn},
        {0x01000005, true, kVkReturn},
        {0x01000012, false, kVkLeft},
        {0x01000012, true, kVkNumpad4},
        {0x01000020, false, kVkShift},
        {0x01000030, false, kVkF1},
        {0x0100003b, false, kVkF1 + 11},
        {0x01000099, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qtKey);
        EXPECT_EQ(VirtualKeyOf({0, c.qtKey, c.keypad}), c.vk);
    }
}

TEST(KeyTranslation, ShiftAndCtrlAreToldApartByPlace) {
    EXPECT_EQ(ModifierBitOf({50, 0, false}), uint32_t(ModLeftShift));
    EXPECT_EQ(ModifierBitOf({62, 0, false}), uint32_t(ModRightShift));
    EXPECT_EQ(ModifierBitOf({37, 0, false}), uint32_t(ModCtrl));
    EXPECT_EQ(ModifierBitOf({105, 0, false}), uint32_t(ModCtrl));
    // Code 24 decides even against Qt's shift key. With code 0, Qt's shift gives only the left
    // shift bit.
    EXPECT_EQ(ModifierBitOf({24, 0x01000020, false}), 0u); // Q, whatever Qt says
    EXPECT_EQ(ModifierBitOf({0, 0x01000020, false}), uint32_t(ModLeftShift));
    EXPECT_EQ(ModifierBitOf({0, 0x01000021, false}), uint32_t(ModCtrl));
    EXPECT_EQ(ModifierBitOf({0, 'A', false}), 0u);
}

} // namespace
} // namespace quib
