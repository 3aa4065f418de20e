/*
 * Stacks two tool buttons with no margins or spacing. Every click emits stepped, with true for up
 * and false for down, and holding a button keeps emitting it through auto-repeat.
 */
#include "shell/dialogs/up_down_arrows.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace quib {

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent) {
    auto make = [this](Qt::ArrowType arrow, bool up) {
        auto* b = new QToolButton(this);
        b->setArrowType(arrow);
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(400);
        b->setAutoRepeatInterval(60); // well inside the 200 ms of a quick run
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        // The buttons take no focus, so clicking them leaves the keyboard focus on the entry
        // beside them.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, up] { emit stepped(up); });
        return b;
    };
    up_ = make(Qt::UpArrow, true);
    down_ = make(Qt::DownArrow, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    const int h = fontMetrics().height();
    // The sizes follow the font height: with h of 16, each button is 20 by 12 pixels and the pair
    // is 24 tall.
    up_->setFixedSize(h + 4, (h + 8) / 2);
    down_->setFixedSize(h + 4, (h + 8) / 2);
}

} // namespace quib
