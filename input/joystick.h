#pragma once
// A PC joystick as one of four Spectrum joystick interfaces.
#include "host/host.h"
#include "host/settings.h"
#include "input/input_state.h"
#include "machine/machine_state.h"

namespace quib {

// Presses or releases direction `d` of interface `joystickInterface` (0-3):
// a bit of the Kempston byte or a number key. Other values do nothing.
void SetJoystickBit(MachineState& m, int32_t joystickInterface, JoystickDirection d, bool pressed);

// With bJoystick on, reads the axis ranges of joystick iJoyID and sets the
// thresholds to the middle half of each range. A failed read keeps the old ones.
void JoystickSetUp(InputState& input, const Settings& settings, const Host& host);

// Once a frame on the emulation thread, with bJoystick on: the stick's position
// and buttons set or clear the bits of interface iJoyJoyType. A bit the
// joystick keys still hold on the same interface is left set. A failed read
// changes nothing; a joystick found after a set-up that failed (plugged in
// later) is set up first.
void JoystickPoll(InputState& input, MachineState& m, const Settings& settings, const Host& host);

} // namespace quib
