#pragma once
// PC keys to Spectrum keys: the key map, the joystick keys and the two ways
// of producing CAPS SHIFT and SYMBOL SHIFT.
#include <array>

#include "host/host.h"
#include "host/settings.h"
#include "input/input_state.h"
#include "input/virtual_keys.h"
#include "machine/machine_state.h"

namespace quib {

// An entry of KeyMapTable that presses nothing.
constexpr ZxKey kNoZxKey{0xFF, 0};

// The Spectrum key of each virtual-key code 0x00-0x91: Enter, Esc (CAPS
// SHIFT), Space, the digits and the letters; every other entry is kNoZxKey.
extern const std::array<ZxKey, kVkScroll + 1> KeyMapTable;

// Holds or releases the KeyMapTable key of `vk`; other codes do nothing.
void PressKey(KeyboardMatrix& keys, unsigned vk, bool pressed);

// A PC key pressed or released in the main window (user-interface thread).
// Shift and Ctrl give CAPS SHIFT and SYMBOL SHIFT when bBothSHIFTs is 0; the
// cursor keys, Insert and keypad 2/4/6/8/0 are joystick keys for the
// interface iJoyKeyType (the Cursor interface while Shift is held); keypad +
// holds Q, A, Z, P, L and M; other codes up to 0x91 go through KeyMapTable.
// `modifiers` are the ModifierKeys held with the event. With bPCKeyboard on,
// the key instead types `character`, the Unicode character it produced (0 for
// none), through the typing sequencer.
void KeyDown(InputState& input, MachineState& m, const Settings& settings, unsigned vk,
             uint32_t modifiers, char32_t character = 0);
void KeyUp(InputState& input, MachineState& m, const Settings& settings, unsigned vk,
           uint32_t modifiers);

// Once a frame on the emulation thread when bBothSHIFTs is 1: CAPS SHIFT
// follows the left Shift key and SYMBOL SHIFT the right one. Does nothing
// when bBothSHIFTs is 0 or bPCKeyboard is on (the typed characters set the
// shifts then).
void SampleShiftKeys(InputState& input, MachineState& m, const Settings& settings,
                     const Host& host);

} // namespace quib
