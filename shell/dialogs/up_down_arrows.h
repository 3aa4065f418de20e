#pragma once
// A pair of small arrow buttons beside an entry, repeating while held.
#include <QWidget>

class QToolButton;

namespace quib {

class UpDownArrows : public QWidget {
    Q_OBJECT
  public:
    explicit UpDownArrows(QWidget* parent);
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

  signals:
    void stepped(bool up);

  private:
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace quib
