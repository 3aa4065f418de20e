/*
 * Runs the Open or Save As dialog, choosing the classic or the Qt variant from settings. The
 * choice reaches the caller only when the dialog is accepted. Save As starts from the file type
 * remembered for the run and writes the chosen type back.
 */
#include "shell/dialogs/file_dialogs.h"

#include "shell/dialogs/classic_file_dialog.h"
#include "shell/dialogs/dialog_memory.h"
#include "shell/dialogs/explorer_file_dialog.h"

namespace quib {

namespace {

// Runs either variant; both have chosenFile() and filterIndex().
template <class Dialog> bool run(Dialog& dialog, std::string& fileName, int* filterIndex) {
    // A dialog that is accepted with no file counts as cancelled, so `fileName` is left as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenFile().isEmpty()) return false;
    fileName = dialog.chosenFile().toStdString();
    // Open passes no index, so only Save As reports a file type.
    if (filterIndex) *filterIndex = dialog.filterIndex();
    return true;
}

bool show(QWidget* parent, const FileDialogSetup& setup, bool alternate, std::string& fileName,
          int* filterIndex) {
    if (alternate) {
        ClassicFileDialog dialog(parent, setup);
        return run(dialog, fileName, filterIndex);
    }
    ExplorerFileDialog dialog(parent, setup);
    return run(dialog, fileName, filterIndex);
}

} // namespace

bool ShowOpenDialog(QWidget* parent, Settings& settings, bool fullScreen, std::string& fileName) {
    FileDialogSetup setup;
    setup.mode = FileDialogMode::Open;
    setup.boxSetting = &settings.bBrowseTapes;
    setup.fullScreen = fullScreen;
    setup.initialName = QString::fromStdString(fileName);
    // Any nonzero bAlternateDialogs picks the classic dialog.
    return show(parent, setup, settings.bAlternateDialogs != 0, fileName, nullptr);
}

bool ShowSaveAsDialog(QWidget* parent, Settings& settings, bool fullScreen,
                      std::span<const uint8_t> diskImage, std::string& fileName) {
    FileDialogSetup setup;
    setup.mode = FileDialogMode::SaveAs;
    setup.boxSetting = &settings.bAttachTapes;
    setup.fullScreen = fullScreen;
    setup.initialName = QString::fromStdString(fileName);
    // The same memory slot is the starting type here and, through the pointer below, receives the
    // chosen type, but only when the dialog is accepted.
    setup.filterIndex = RunDialogMemory().saveAsFilterIndex;
    setup.diskImage = diskImage;
    return show(parent, setup, settings.bAlternateDialogs != 0, fileName,
                &RunDialogMemory().saveAsFilterIndex);
}

} // namespace quib
