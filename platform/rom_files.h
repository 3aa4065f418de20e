#pragma once
// Where the program looks for ROM image files that replace its built-in
// images, and the RomSet it hands to the machine. Resolved once at start-up:
// the engine itself never searches the file system for ROMs.
#include <filesystem>
#include <vector>

#include "machine/rom_images.h"

namespace quib {

// The folders searched, in order: the program's folder, the current folder,
// then the folders of PATH.
std::vector<std::filesystem::path> RomSearchFolders();

// For every ROM image name, the first file "<name>.BIN" found in `folders`
// replaces the built-in image when it is exactly 16384 bytes long. A
// wrongly sized file found first is not skipped for a later one: the
// built-in image stands.
RomSet FindRomFiles(const std::vector<std::filesystem::path>& folders);

} // namespace quib
