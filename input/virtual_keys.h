#pragma once
// PC keys by their virtual-key codes, the numbering the key mapping is keyed
// on. The shell translates its toolkit's key events into these codes.
#include <cstdint>

namespace quib {

constexpr uint8_t kVkBack = 0x08;
constexpr uint8_t kVkTab = 0x09;
constexpr uint8_t kVkReturn = 0x0D;
constexpr uint8_t kVkShift = 0x10; // either Shift key
constexpr uint8_t kVkControl = 0x11;
constexpr uint8_t kVkEscape = 0x1B;
constexpr uint8_t kVkSpace = 0x20;
constexpr uint8_t kVkLeft = 0x25;
constexpr uint8_t kVkUp = 0x26;
constexpr uint8_t kVkRight = 0x27;
constexpr uint8_t kVkDown = 0x28;
constexpr uint8_t kVkInsert = 0x2D;
constexpr uint8_t kVk0 = 0x30;       // digits 0x30-0x39
constexpr uint8_t kVkA = 0x41;       // letters 0x41-0x5A
constexpr uint8_t kVkNumpad0 = 0x60; // keypad digits 0x60-0x69
constexpr uint8_t kVkNumpad2 = 0x62;
constexpr uint8_t kVkNumpad4 = 0x64;
constexpr uint8_t kVkNumpad6 = 0x66;
constexpr uint8_t kVkNumpad8 = 0x68;
constexpr uint8_t kVkAdd = 0x6B;    // keypad +
constexpr uint8_t kVkF1 = 0x70;     // function keys 0x70-0x7B
constexpr uint8_t kVkScroll = 0x91; // the last code the key map covers
constexpr uint8_t kVkLShift = 0xA0;
constexpr uint8_t kVkRShift = 0xA1;
constexpr uint8_t kVkOemComma = 0xBC;
constexpr uint8_t kVkOemMinus = 0xBD;
constexpr uint8_t kVkOemPeriod = 0xBE;

} // namespace quib
