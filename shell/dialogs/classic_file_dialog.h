#pragma once
// The alternate Open and Save As dialog (bAlternateDialogs): the classic
// two-list layout, the file name and its list on the left, the folder and its
// sub-folders on the right, the file types and the mounted drives below, and
// the program's check box.
#include <QDialog>
#include <QDir>

#include "shell/dialogs/file_dialog_setup.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace quib {

class ClassicFileDialog : public QDialog {
    Q_OBJECT
  public:
    ClassicFileDialog(QWidget* parent, const FileDialogSetup& setup);

    QString chosenFile() const { return chosen_; }
    int filterIndex() const; // 1-based

    QCheckBox* box() const { return box_; }
    QComboBox* typeList() const { return types_; }
    QLineEdit* nameEdit() const { return name_; }
    QListWidget* fileList() const { return files_; }
    QListWidget* folderList() const { return folders_; }
    QDir folder() const { return folder_; }

    void enterFolder(const QString& path);

  public slots:
    void accept() override;

  private:
    void refill();
    void typeChosen(int index);

    FileDialogSetup setup_;
    QDir folder_;
    QString chosen_;
    QStringList patterns_;
    QLineEdit* name_ = nullptr;
    QListWidget* files_ = nullptr;
    QListWidget* folders_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    QComboBox* types_ = nullptr;
    QComboBox* drives_ = nullptr;
    QCheckBox* box_ = nullptr;
};

} // namespace quib
