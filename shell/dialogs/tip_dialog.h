#pragma once
// Tip of the Day: one tip at a time, "Next Tip" to go on, and the box that
// decides whether a tip greets the user at start-up.
#include <QDialog>

#include "host/settings.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace quib {

class TipDialog : public QDialog {
    Q_OBJECT
  public:
    TipDialog(QWidget* parent, Settings& settings);

    int shownTip() const { return shown_; }
    QCheckBox* showAtStartupBox() const { return startup_; }
    QPushButton* nextButton() const { return next_; }
    QLabel* header() const { return header_; }
    QLabel* body() const { return body_; }

    void showNextTip();

  public slots:
    void done(int result) override;

  private:
    Settings& settings_;
    int shown_ = 0;
    int next_tip_ = 1;
    QLabel* header_ = nullptr;
    QLabel* body_ = nullptr;
    QCheckBox* startup_ = nullptr;
    QPushButton* next_ = nullptr;
};

void ShowTipDialog(QWidget* parent, Settings& settings);

} // namespace quib
