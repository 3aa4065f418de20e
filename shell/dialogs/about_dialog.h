#pragma once
// About quib: the program, its version, whom the ROM images and trademarks
// belong to, and the way to the licence.
#include <QDialog>

class QToolButton;

namespace quib {

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    AboutDialog(QWidget* parent, bool fullScreen);
    QToolButton* licenceButton() const { return licence_; }

  private:
    QToolButton* licence_ = nullptr;
};

// `fullScreen`: the licence button is disabled, as help is not shown then.
void ShowAboutDialog(QWidget* parent, bool fullScreen = false);

} // namespace quib
