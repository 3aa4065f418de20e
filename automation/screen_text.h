#pragma once
// Reads the Spectrum screen back as text.
#include <string>
#include <vector>

#include "machine/machine_state.h"

namespace quib {

// The 24 text lines of the displayed screen: every 8x8 cell is matched
// against the character set of the 48 BASIC ROM (page 11, address 0x3D00),
// normal or inverse video. The copyright sign comes out as UTF-8 "©", a blank
// cell as a space, a cell that matches no character as "▒". Trailing spaces
// are dropped.
std::vector<std::string> ScreenText(const MachineState& m);

// The same lines as one text, each ended by "\n", as --screen-text prints it.
std::string ScreenTextBlock(const MachineState& m);

} // namespace quib
