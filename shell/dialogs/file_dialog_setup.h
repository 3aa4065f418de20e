#pragma once
// What an Open or Save As dialog is asked to do; both variants (the Qt file
// dialog and the classic one) take the same description.
#include <atomic>
#include <cstdint>
#include <span>

#include <QString>
#include <QStringList>

class QCheckBox;
class QWidget;

namespace quib {

enum class FileDialogMode { Open, SaveAs };

struct FileDialogSetup {
    FileDialogMode mode = FileDialogMode::Open;
    // The setting the dialog's check box edits directly: bBrowseTapes for
    // Open, bAttachTapes for Save As. A tick counts even when cancelled.
    std::atomic<int32_t>* boxSetting = nullptr;
    bool fullScreen = false;
    QString initialName;                // may be a bare name or a path
    int filterIndex = 1;                // Save As file type, 1-based
    std::span<const uint8_t> diskImage; // decides ".cpd" or ".dsk"
};

// The check box, its help number and the full-screen warning of each mode.
QString FileDialogBoxText(FileDialogMode mode);
int FileDialogBoxControl(FileDialogMode mode);
QString FileDialogWarning(FileDialogMode mode);
// The dialog's check box, ticked from its setting and writing it at once on
// every click (also when the dialog is cancelled), with its context help.
QCheckBox* MakeFileDialogBox(QWidget* dialog, const FileDialogSetup& setup);

// The filters in Qt's form ("description (pattern pattern)"; Qt's dialog
// shows the description with its blanks squeezed) and the descriptions
// exactly as the classic dialog shows them.
QStringList QtNameFilters(FileDialogMode mode);
QStringList FilterDescriptions(FileDialogMode mode);

// Patterns of filter `index` (0-based) as a list ("*.tap", "*.blk").
QStringList FilterPatterns(FileDialogMode mode, int index);

} // namespace quib
