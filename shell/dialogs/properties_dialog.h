#pragma once
// Properties: the Details page, which edits the descriptive texts a RIFF file
// saves with the machine, and shows the model they belong to.
#include <QDialog>

#include "files/file_state.h"
#include "machine/models.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace quib {

class PropertiesDialog : public QDialog {
    Q_OBJECT
  public:
    PropertiesDialog(QWidget* parent, FileDetails& details, MachineModel liveModel);

    QLineEdit* nameEdit() const { return name_; }
    QComboBox* modelList() const { return model_; }
    QLineEdit* copyrightEdit() const { return copyright_; }
    QComboBox* dateList() const { return date_; }
    QLineEdit* genreEdit() const { return genre_; }
    QLineEdit* keywordsEdit() const { return keywords_; }
    QPlainTextEdit* commentsEdit() const { return comments_; }

  public slots:
    void accept() override;

  private:
    FileDetails& details_;
    QLineEdit* name_ = nullptr;
    QComboBox* model_ = nullptr;
    QLineEdit* copyright_ = nullptr;
    QComboBox* date_ = nullptr;
    QLineEdit* genre_ = nullptr;
    QLineEdit* keywords_ = nullptr;
    QPlainTextEdit* comments_ = nullptr;
};

// Today's date in each of the locale's short formats, then each long one.
QStringList CreationDateChoices(const QLocale& locale, const QDate& today);

// True when OK stored the texts into `details`.
bool ShowPropertiesDialog(QWidget* parent, FileDetails& details, MachineModel liveModel);

} // namespace quib
