#pragma once
// The Open and Save As dialogs as the commands use them: bAlternateDialogs
// picks the classic dialog, otherwise Qt's file dialog; both carry the check
// box bound to bBrowseTapes (Open) or bAttachTapes (Save As).
#include <cstdint>
#include <span>
#include <string>

#include "host/settings.h"

class QWidget;

namespace quib {

// Asks for a file to open, starting from `fileName`. True when one was
// chosen; its full path is then in `fileName`, which is untouched otherwise.
bool ShowOpenDialog(QWidget* parent, Settings& settings, bool fullScreen, std::string& fileName);

// Asks for the name to save as, proposing `fileName` (or "ZX Spectrum File")
// with the extension of the remembered file type. True when one was chosen;
// it is then in `fileName`, and the file type is remembered for the run.
bool ShowSaveAsDialog(QWidget* parent, Settings& settings, bool fullScreen,
                      std::span<const uint8_t> diskImage, std::string& fileName);

} // namespace quib
