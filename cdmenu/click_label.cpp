/*
 * Emits clicked only when a left press and a left release both land on the label; the press arms a
 * flag that the release checks.
 */
#include "click_label.h"

#include <QMouseEvent>

namespace cdmenu {

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

// Releasing outside the label's rect cancels the click.
void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click) emit clicked();
}

} // namespace cdmenu
