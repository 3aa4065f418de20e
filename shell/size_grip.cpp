/*
 * A grip widget that resizes its window by hand while keeping the picture's proportions. A press
 * records the border sizes around the picture and the pointer's offset from the window corner.
 * Each move turns the pointer into a proposed rectangle, corrects it with KeepProportions, raises
 * it to the window's minimum size and resizes the window. A release ends the drag.
 */
#include "shell/size_grip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSizeGrip>

namespace quib {

SizeGrip::SizeGrip(QWidget* picture, QWidget* parent) : QWidget(parent), picture_(picture) {
    setCursor(Qt::SizeFDiagCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SizeGrip::sizeHint() const {
    const int side = style()->pixelMetric(QStyle::PM_SizeGripSize, nullptr, this);
    // When the style reports no grip size, the grip is 13 by 13 pixels.
    return QSize(side > 0 ? side : 13, side > 0 ? side : 13);
}

void SizeGrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionSizeGrip option;
    option.initFrom(this);
    option.corner = Qt::BottomRightCorner;
    style()->drawControl(QStyle::CE_SizeGrip, &option, &p, this);
}

void SizeGrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    QWidget* w = window();
    // Full-screen and maximized windows keep their size; in that case no drag begins.
    if (w->isFullScreen() || w->isMaximized()) return;
    dragging_ = true;
    drag_ = {w->width() - picture_->width(), w->height() - picture_->height(), picture_->width(),
             picture_->height()};
    const QRect g = w->geometry();
    // QRect::bottomRight is one pixel inside the window. Adding (1, 1) gives the exclusive corner
    // that Rect's right and bottom use, so a press with no movement proposes the window's current
    // size.
    grabOffset_ = g.bottomRight() + QPoint(1, 1) - event->globalPosition().toPoint();
}

void SizeGrip::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    QWidget* w = window();
    const QRect g = w->geometry();
    const QPoint corner = event->globalPosition().toPoint() + grabOffset_;
    // Only the bottom-right corner moves; the window's left and top stay where they are.
    const Rect proposed{g.left(), g.top(), corner.x(), corner.y()};
    const Rect kept = KeepProportions(proposed, drag_);
    // The minimum sizes win over the proportions when the corrected size would be smaller than
    // they allow.
    const QSize size = QSize(kept.right - kept.left, kept.bottom - kept.top)
                           .expandedTo(w->minimumSizeHint())
                           .expandedTo(w->minimumSize());
    w->resize(size);
}

void SizeGrip::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace quib
