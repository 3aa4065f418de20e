#pragma once
#include <filesystem>
#include <vector>

#include "machine/machine_state.h"

namespace quib {

// Where a ROMxxxx.BIN file may replace a built-in image, in search order:
// the program's folder, the current folder, then the folders of PATH.
std::vector<std::filesystem::path> RomSearchFolders();

// Loads the ROM pages of the live model, pages 8 to 11 in order. The first
// ROMxxxx.BIN found on the search path replaces the built-in image when it is
// exactly 16384 bytes long; otherwise the built-in image is used, and without
// one the page keeps what it held. Pages the model does not use are untouched.
void LoadRoms(MachineState& m);
void LoadRoms(MachineState& m, const std::vector<std::filesystem::path>& folders);

} // namespace quib
