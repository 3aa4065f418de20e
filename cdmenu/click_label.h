#pragma once

// A label the user can click: the main window's credit and link labels are
// these, each connected to what its click does.

#include <QLabel>

namespace cdmenu {

// A label that reports clicks: pressed and released over it with the left button.
class ClickLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;

  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool pressed_ = false;
};

} // namespace cdmenu
