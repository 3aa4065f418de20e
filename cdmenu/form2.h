#pragma once

// The second window of the CD front-end, opened from the main window's
// button: a picture and the makers' words (disc_content.h).

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace cdmenu {

// The "sensation": a picture and a few words from the disc's makers.
class TForm2 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm2(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* Image1;
    QFrame* Panel2;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;

  public slots:
    void Button1Click();
};

} // namespace cdmenu
