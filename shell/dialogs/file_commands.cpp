/*
 * Runs the menu's Open, Save and Save As. Each shows its dialog starting from the current file
 * name and hands the chosen name to the file door; Save goes to Save As when there is no current
 * file name. ChooseFileToOpen builds a one-filter Qt file dialog over DialogOwner for Host
 * callers.
 */
#include "shell/dialogs/file_commands.h"

#include <QFileDialog>
#include <QFileInfo>

#include "shell/dialogs/dialog_owner.h"
#include "shell/dialogs/file_dialog_setup.h"
#include "shell/dialogs/file_dialogs.h"

namespace quib {

bool OpenCommand(QWidget* parent, FileContext& c, bool fullScreen, uint32_t modifiers) {
    c.files.saveAsMode = false;
    std::string name = c.files.currentFileName;
    // `name` is in and out: it starts as the current file, and a cancel returns before anything is
    // opened.
    if (!ShowOpenDialog(parent, c.settings, fullScreen, name)) return false;
    return OpenFileByName(c, name, modifiers, true);
}

bool SaveCommand(QWidget* parent, FileContext& c, bool fullScreen, uint32_t modifiers) {
    if (c.files.currentFileName.empty()) return SaveAsCommand(parent, c, fullScreen, modifiers);
    return SaveFile(c, modifiers);
}

bool SaveAsCommand(QWidget* parent, FileContext& c, bool fullScreen, uint32_t modifiers) {
    std::string name = c.files.currentFileName;
    // The disk in drive A is passed so the dialog can pick ".cpd" over ".dsk" for a NORM image.
    if (!ShowSaveAsDialog(parent, c.settings, fullScreen,
                          DiskInDriveA(c.m.diskState, c.files.diskImage), name))
        return false;
    return SaveFileAs(c, name, modifiers);
}

bool ChooseFileToOpen(void*, std::string_view filter, std::string_view pattern,
                      std::string& fileName) {
    const QString description = QString::fromUtf8(filter.data(), qsizetype(filter.size()));
    // Example: "*.dsk;*.cpd" becomes "*.dsk *.cpd", the space-separated form a Qt name filter
    // uses; empty pieces from doubled semicolons are dropped.
    const QString patterns = QString::fromUtf8(pattern.data(), qsizetype(pattern.size()))
                                 .split(u';', Qt::SkipEmptyParts)
                                 .join(u' ');
    QFileDialog dialog(DialogOwner());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The list shows the filter's words alone.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setWindowTitle(QObject::tr("Open"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("%1 (%2)").arg(description, patterns));
    // A previous name sets both the starting folder and the preselected file.
    if (!fileName.empty()) {
        const QFileInfo last(QString::fromStdString(fileName));
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }
    CenterWhenShown(&dialog);
    // `fileName` changes only when the dialog is accepted with a file chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    fileName = dialog.selectedFiles().first().toStdString();
    return true;
}

} // namespace quib
