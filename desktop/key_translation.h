#pragma once
// PC key events to the virtual-key codes the key mapping is keyed by. The key
// is told by its place on the keyboard (the X11 key code of an evdev
// keyboard), not by the symbol the user's layout prints on it, so the
// Spectrum's keys sit in the same places on every PC layout. Pure functions:
// no toolkit involved.
#include <cstdint>

namespace quib {

// What a key event tells about the key. `nativeScanCode` is 0 where the
// platform gives none; then `qtKey` (a Qt::Key value) and `keypad` (the
// event came from the numeric keypad) stand in.
struct PhysicalKey {
    uint32_t nativeScanCode = 0;
    int qtKey = 0;
    bool keypad = false;
};

// The virtual-key code of the key, or 0 for a key that has none.
unsigned VirtualKeyOf(const PhysicalKey& key);

// The ModifierKeys bit of a Shift or Ctrl key (left and right told apart), or 0.
uint32_t ModifierBitOf(const PhysicalKey& key);

} // namespace quib
