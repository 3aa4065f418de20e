/*
 * One event filter on the whole application tracks whether F11 and F12 are held in the main
 * window. Each real change goes through set, which writes the emulation's atomic flags in apply
 * and emits changed. setFastForwardLatched joins in the same way, and fast-forward stays on while
 * either the key or the latch asks for it.
 */
#include "shell/held_play_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "shell/program.h"

namespace quib {

HeldPlayKeys::HeldPlayKeys(QWidget* window, Program& program)
    : QObject(window), window_(window), program_(program) {
    qApp->installEventFilter(this);
}

bool HeldPlayKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Deactivation releases both keys, because their release events would go to another window.
    if (watched == window_ && type == QEvent::WindowDeactivate) {
        set(rewind_, false);
        set(fastForward_, false);
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    const auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() != kRewindKey && k->key() != kFastForwardKey) return false;
    // Any of these modifiers lets the event through, so Shift+F12 and the like reach other
    // handlers.
    if (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_ || !window_->isActiveWindow()) return false;
    // Taken here: neither the Spectrum's keys nor a shortcut see them.
    if (type == QEvent::ShortcutOverride || k->isAutoRepeat()) return true;
    set(k->key() == kRewindKey ? rewind_ : fastForward_, type == QEvent::KeyPress);
    return true;
}

void HeldPlayKeys::set(bool& held, bool down) {
    if (held == down) return;
    held = down;
    apply();
    emit changed();
}

void HeldPlayKeys::setFastForwardLatched(bool on) {
    if (latched_ == on) return;
    latched_ = on;
    apply();
    emit changed();
}

void HeldPlayKeys::apply() {
    Emulation* e = program_.emulation.get();
    // With no emulation yet, the key state is only kept, and it is written out at the next change.
    if (!e) return;
    e->rewinding.store(rewind_);
    e->fastForward.store(fastForwardOn());
}

} // namespace quib
