#pragma once
// The usual Open and Save As dialog: Qt's own file dialog, shown inside a
// dialog of ours that adds the check box (and, in full screen, a warning)
// below it in a layout of its own. For Save As, a file type change rewrites
// the name's extension. Only Qt's public file dialog interface is used, so a
// Qt update cannot change it unnoticed.
#include <QDialog>

#include "shell/dialogs/file_dialog_setup.h"

class QCheckBox;
class QFileDialog;

namespace quib {

class ExplorerFileDialog : public QDialog {
    Q_OBJECT
  public:
    ExplorerFileDialog(QWidget* parent, const FileDialogSetup& setup);

    QString chosenFile() const;
    int filterIndex() const; // 1-based

    QCheckBox* box() const { return box_; }
    QFileDialog* files() const { return files_; }

  private:
    void typeChosen(const QString& filter);
    int filterNamed(const QString& text) const; // 0-based, -1 for none

    FileDialogSetup setup_;
    QFileDialog* files_ = nullptr;
    QCheckBox* box_ = nullptr;
};

} // namespace quib
