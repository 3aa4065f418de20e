#include "shell/center_dialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CenterDialog(QWidget* dialog) {
    if (!dialog) return;
    const QWidget* parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QScreen* screen = parent ? parent->screen() : dialog->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect over = parent ? parent->frameGeometry() : area;
    const QSize size = dialog->frameGeometry().size();
    int left = over.left() + (over.width() - size.width()) / 2;
    int top = over.top() + (over.height() - size.height()) / 2;
    // Keep the dialog on the screen: the left and top edges win over the others.
    if (left < area.left())
        left = area.left();
    else if (left + size.width() > area.right() + 1)
        left = area.right() + 1 - size.width();
    if (top < area.top())
        top = area.top();
    else if (top + size.height() > area.bottom() + 1)
        top = area.bottom() + 1 - size.height();
    dialog->move(left, top);
}
