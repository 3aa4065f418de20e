#pragma once
// The usual Open and Save As dialog: Qt's own file dialog with the program's
// filter list, its check box (and, in full screen, a warning) in its layout,
// and, for Save As, a file type change that rewrites the name's extension.
#include <QFileDialog>

#include "shell/dialogs/file_dialog_setup.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace quib {

class ExplorerFileDialog : public QFileDialog {
    Q_OBJECT
  public:
    ExplorerFileDialog(QWidget* parent, const FileDialogSetup& setup);

    QString chosenFile() const;
    int filterIndex() const; // 1-based

    QCheckBox* box() const { return box_; }
    QComboBox* typeList() const { return types_; }
    QLineEdit* nameEdit() const { return name_; }

  private:
    void typeChosen(int index);

    FileDialogSetup setup_;
    QCheckBox* box_ = nullptr;
    QComboBox* types_ = nullptr;
    QLineEdit* name_ = nullptr;
};

} // namespace quib
