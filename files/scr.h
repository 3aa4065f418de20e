#pragma once
// SCR files: the 6912 bytes of a screen, pixels then attributes.
#include <cstdint>
#include <span>
#include <vector>

#include "machine/machine_state.h"

namespace quib {

// Copies the picture onto the displayed screen (bank 5, or bank 7 while a 128
// shows its shadow screen); nothing else changes. A file of any other size
// than a screen's is no SCR file: false, and the screen stays.
bool LoadScr(MachineState& m, std::span<const uint8_t> file);

// The displayed screen's 6912 bytes.
std::vector<uint8_t> BuildScr(const MachineState& m);

} // namespace quib
