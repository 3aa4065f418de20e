#pragma once
// What the input devices of the host report through the Host record.
#include <cstdint>

namespace quib {

// Modifier keys held at this moment, as bits.
enum ModifierKeys : uint32_t {
    ModLeftShift = 1,
    ModRightShift = 2,
    ModCtrl = 4,
};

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
