// The keyboard matrix as the ULA port reads it.
#include <gtest/gtest.h>

#include "input/keyboard_matrix.h"

namespace quib {
namespace {

TEST(Keyboard, ReadsTheHalfRowsWhoseAddressLineIsLow) {
    KeyboardMatrix keys;
    PressZxKey(keys, kKeyCapsShift, true);
    PressZxKey(keys, kKeyA, true);
    PressZxKey(keys, kKeyB, true);
    EXPECT_EQ(ReadKeyboard(keys, 0xFE, false), 0x01); // half-row 0: CAPS SHIFT
    EXPECT_EQ(ReadKeyboard(keys, 0xFD, false), 0x01); // half-row 1: A
    EXPECT_EQ(ReadKeyboard(keys, 0x7F, false), 0x10); // half-row 7: B
    EXPECT_EQ(ReadKeyboard(keys, 0xFB, false), 0x00);
    EXPECT_EQ(ReadKeyboard(keys, 0x7E, false), 0x11); // two half-rows at once
    EXPECT_EQ(ReadKeyboard(keys, 0xFF, false), 0x00); // none selected
    PressZxKey(keys, kKeyA, false);
    EXPECT_EQ(ReadKeyboard(keys, 0xFD, false), 0x00);
    ReleaseAllKeys(keys);
    EXPECT_EQ(ReadKeyboard(keys, 0x00, false), 0x00);
}

TEST(Keyboard, MatrixEffectBridgesRowsThroughSharedColumns) {
    KeyboardMatrix keys;
    PressZxKey(keys, kKeyA, true);                    // half-row 1, column 0
    PressZxKey(keys, kKeyQ, true);                    // half-row 2, column 0
    PressZxKey(keys, kKeyW, true);                    // half-row 2, column 1
    EXPECT_EQ(ReadKeyboard(keys, 0xFD, false), 0x01); // A alone
    EXPECT_EQ(ReadKeyboard(keys, 0xFD, true), 0x03);  // A and the ghost S
    EXPECT_EQ(ReadKeyboard(keys, 0xFB, true), 0x03);  // Q, W; A adds nothing new
    PressZxKey(keys, kKeyT, true);                    // half-row 2, column 4
    PressZxKey(keys, kKeyB, true);                    // half-row 7, column 4
    PressZxKey(keys, kKeyN, true);                    // half-row 7, column 3
    // One pass: T joins through Q's column, but B's row, reachable only
    // through T's column, does not bring N.
    EXPECT_EQ(ReadKeyboard(keys, 0xFD, true), 0x13);
    EXPECT_EQ(ReadKeyboard(keys, 0xF7, true), 0x00); // nothing held in row 3
}

} // namespace
} // namespace quib
