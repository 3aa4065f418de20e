#pragma once
// PC keys by name, pressed through the emulator's full key mapping.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "host/settings.h"
#include "input/input_state.h"
#include "machine/machine_state.h"

namespace quib {

// A PC key: its virtual-key code, and the ModifierKeys bit it holds while down
// (the Shift and Ctrl keys), else 0.
struct PcKey {
    uint8_t vk = 0;
    uint32_t modifier = 0;
};
using PcChord = std::vector<PcKey>;

// Reads chords separated by spaces, each a list of key names joined by '+':
// "Shift+A Left Enter". Names, in any case: a letter or digit, Enter, Esc,
// Space, Backspace, Tab, Shift (the left one), LShift, RShift, Ctrl, Left, Up,
// Right, Down, Insert, Num0-Num9, NumPlus, F1-F12, Comma, Minus, Period.
// Returns false with a message for an unknown name or an empty chord.
bool ParsePcKeys(std::string_view text, std::vector<PcChord>& chords, std::string& error);

// Where a pressed PC key lands: the key events and the state the host reports.
struct PcKeyboard {
    InputState& input;
    MachineState& machine;
    const Settings& settings;
    const Host& host;
    std::atomic<uint32_t>& heldModifiers; // what host.heldModifierKeys reports
};

// Presses the chord's keys in order, or releases them in reverse order, as
// key events of the main window. A modifier is held in the host's key state
// from before its key-down until after its key-up.
void PressPcChord(PcKeyboard& keyboard, const PcChord& chord, bool pressed);

} // namespace quib
