#pragma once
// Open, Save and Save As as the menu runs them: the dialog, then the file
// door. The caller holds the pause bracket and refreshes the window after.
// Also the desktop's chooseFileToOpen service (Insert Disk).
#include <string>
#include <string_view>

#include "files/file_door.h"

#include <cstdint>

class QWidget;

namespace quib {

// `modifiers` (ModifierKeys) are the keys the user held when giving the command.

// The Open dialog, then the chosen file opened; on a cancel or a failed open
// the current file stays what it was. True when a file was opened.
bool OpenCommand(QWidget* parent, FileContext& c, bool fullScreen, uint32_t modifiers);
// Saves the current file as the program's container, or runs Save As when
// there is no current file.
bool SaveCommand(QWidget* parent, FileContext& c, bool fullScreen, uint32_t modifiers);
// The Save As dialog, then the save in the format of the chosen extension.
bool SaveAsCommand(QWidget* parent, FileContext& c, bool fullScreen, uint32_t modifiers);

// Host::chooseFileToOpen for the desktop: a file dialog over the active
// window listing `pattern` under `filter`. `context` is not used.
bool ChooseFileToOpen(void* context, std::string_view filter, std::string_view pattern,
                      std::string& fileName);

} // namespace quib
