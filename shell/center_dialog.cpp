/*
 * Places dialogs centred over their parent's window, or over the screen when there is none, and
 * pulls them back into the screen's work area. The two rules live in one function-local static:
 * the main window sets them, and CenterDialog reads them on every call. In full screen the
 * context-help button is stripped first, and then the dialog is moved.
 */
#include "shell/center_dialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quib {

namespace {

DialogPlacementRules& Rules() {
    // One copy for the whole program; empty functions mean centre and windowed, as CentringOn and
    // InFullScreen read them.
    static DialogPlacementRules rules;
    return rules;
}

bool CentringOn() {
    const auto& rule = Rules().centerDialogs;
    return !rule || rule();
}

bool InFullScreen() {
    const auto& rule = Rules().fullScreen;
    return rule && rule();
}

// The size the dialog will have on screen, frame included when it is known.
QSize OuterSize(QWidget* dialog) {
    if (dialog->isVisible()) return dialog->frameGeometry().size();
    // A dialog that is not yet shown and was never resized has only a default size; adjustSize
    // gives it the size its layout asks for.
    if (!dialog->testAttribute(Qt::WA_Resized)) dialog->adjustSize();
    return dialog->size();
}

} // namespace

void SetDialogPlacementRules(DialogPlacementRules rules) {
    Rules() = std::move(rules);
}

void CenterDialog(QWidget* dialog, DialogFrame frame) {
    if (!dialog) return;
    if (InFullScreen() && dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint)) {
        const bool visible = dialog->isVisible();
        dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        if (visible) dialog->show(); // changing the flags hides a window
    }
    // A sheet carries on and is centred even with centring switched off.
    if (!CentringOn() && frame == DialogFrame::Modal) return;

    QWidget* parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QScreen* screen = parent ? parent->screen() : dialog->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect over = parent ? parent->frameGeometry() : screen->geometry();
    QRect work = screen->availableGeometry();
    if (work.isEmpty()) work = screen->geometry();

    const QSize size = OuterSize(dialog);
    QPoint at(over.left() + (over.width() - size.width()) / 2,
              over.top() + (over.height() - size.height()) / 2);
    // Back inside from the right and bottom; the left and top edges win.
    if (at.x() + size.width() > work.right() + 1) at.setX(work.right() + 1 - size.width());
    if (at.x() < work.left()) at.setX(work.left());
    // With the work area's bottom at 1079, a height of 300 and y at 900: 1200 is more than 1080,
    // so y becomes 780.
    if (at.y() + size.height() > work.bottom() + 1) at.setY(work.bottom() + 1 - size.height());
    if (at.y() < work.top()) at.setY(work.top());
    dialog->move(at);
}

} // namespace quib
