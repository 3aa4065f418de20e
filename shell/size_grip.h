#pragma once
// The grip in the window's bottom-right corner. Dragging it resizes the
// window itself, keeping the picture's proportions: the window system does
// not tell a program which edge of its frame the user drags, so this corner
// is the one place where the program knows.
#include <QWidget>

#include <functional>

#include "shell/proportional_resize.h"

namespace quib {

class SizeGrip : public QWidget {
    Q_OBJECT
  public:
    // `picture` is the widget whose proportions are kept.
    SizeGrip(QWidget* picture, QWidget* parent);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QWidget* picture_;
    bool dragging_ = false;
    SizeDragRecord drag_;
    QPoint grabOffset_; // from the pointer to the window's bottom-right corner
};

} // namespace quib
