#pragma once
// The PC side of the keyboard and joystick: which joystick keys are held and
// the joystick's axis thresholds. Key events write it on the user-interface
// thread while the emulation thread reads it, so every field is atomic.
#include <array>
#include <atomic>
#include <cstdint>

#include "input/pc_typing_state.h"

namespace quib {

// The joystick directions and fire, in the order of the joystick keys.
enum JoystickDirection : uint8_t { JoyLeft, JoyUp, JoyRight, JoyDown, JoyFire };
constexpr unsigned kJoystickDirections = 5;

// The interfaces the joystick keys can emulate (iJoyKeyType); the PC joystick
// offers the first four (iJoyJoyType).
enum JoystickInterface : int32_t {
    JoyKempston = 0,
    JoyInterface2Port1 = 1,
    JoyInterface2Port2 = 2,
    JoyCursor = 3,
    JoyCursorCaps = 4, // Cursor with CAPS SHIFT held as well
};

struct InputState {
    // Per joystick key: 0 while up, else 1 + the interface its press used, so
    // the release clears what the press set even if Shift or the interface
    // setting changed in between.
    std::array<std::atomic<uint8_t>, kJoystickDirections> joystickKeys{};

    // The joystick's dead band, from JoystickSetUp.
    std::atomic<uint16_t> lowX{0};
    std::atomic<uint16_t> highX{0};
    std::atomic<uint16_t> lowY{0};
    std::atomic<uint16_t> highY{0};

    // Typing on the PC keyboard, when bPCKeyboard is on.
    PcTypingState typing;

    bool joystickKeyHeld(JoystickDirection d) const {
        return joystickKeys[d].load(std::memory_order_relaxed) != 0;
    }
};

} // namespace quib
