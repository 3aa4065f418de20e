/*
 * Picks the window that should own a service's dialog, and centres a dialog each time it is shown
 * through an event filter parented to that dialog.
 */
#include "shell/dialogs/dialog_owner.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "shell/center_dialog.h"

namespace quib {

namespace {

class CenterOnShow : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) CenterDialog(static_cast<QWidget*>(watched));
        // Returns false so the Show event still reaches the dialog as usual.
        return false;
    }
};

} // namespace

QWidget* DialogOwner() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) return w;
    return nullptr;
}

void CenterWhenShown(QWidget* dialog) {
    // The filter is a child of the dialog, so Qt deletes it together with the dialog.
    dialog->installEventFilter(new CenterOnShow(dialog));
}

} // namespace quib
