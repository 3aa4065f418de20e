#pragma once
// Quick-save slots: nine saved machines per opened file, kept without a file
// dialog in a folder of the settings folder. Each slot is the program's own
// container (machine state, with the tape and disk in use attached) written
// through a temporary file, so a failed save leaves the slot as it was. The
// set of slots belongs to the current file's full name; with no current file
// the machine has a set of its own.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "files/file_door.h"

namespace quib {

constexpr int kQuickSlotCount = 9; // slots 1 to 9

// The folder under `root` that holds the slots of `currentFileName`: the
// file's name, readable, with a short hash of its full name so that files of
// one name in different folders keep their own slots.
std::filesystem::path QuickSlotFolder(const std::filesystem::path& root,
                                      std::string_view currentFileName);

// Slot `slot` (1-9) of a folder.
std::filesystem::path QuickSlotFile(const std::filesystem::path& folder, int slot);

enum class SlotOutcome {
    Done,
    Empty,   // load: nothing was saved there, and nothing changed
    Refused, // save: the disk controller is in the middle of a command (told)
    Failed,  // the slot could not be written or read
};

// Saves the machine into the slot, making the folder when needed.
SlotOutcome SaveQuickSlot(FileContext& c, const std::filesystem::path& folder, int slot);

// Restores the machine from the slot; the current file stays current.
SlotOutcome LoadQuickSlot(FileContext& c, const std::filesystem::path& folder, int slot);

// What a slot menu shows of a used slot: when it was saved and its screen.
struct QuickSlotView {
    std::chrono::system_clock::time_point saved;
    std::array<uint8_t, kScreenBytes> screen{}; // the displayed screen, 6912 bytes
};

// Nothing for an empty or unreadable slot.
std::optional<QuickSlotView> ViewQuickSlot(const std::filesystem::path& folder, int slot);

} // namespace quib
