#pragma once
// What the input devices of the host report through the Host record.
#include <cstdint>

namespace quib {

// Modifier keys held, as bits: what the user held with a key event, an open
// or a save (passed in with the call), or what the host reports right now.
enum ModifierKeys : uint32_t {
    ModLeftShift = 1,
    ModRightShift = 2,
    ModCtrl = 4,
};

inline bool ShiftHeld(uint32_t modifiers) {
    return (modifiers & (ModLeftShift | ModRightShift)) != 0;
}
inline bool CtrlHeld(uint32_t modifiers) {
    return (modifiers & ModCtrl) != 0;
}

// The raw ranges of a joystick's two axes.
struct JoystickCaps {
    uint32_t xMin = 0;
    uint32_t xMax = 0;
    uint32_t yMin = 0;
    uint32_t yMax = 0;
};

// A joystick's raw axis values and its buttons (bit n set = button n+1 down).
struct JoystickPosition {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t buttons = 0;
};

} // namespace quib
