#pragma once
// Small helpers every dialog shares: which window owns a dialog opened by a
// Host service, and placing a dialog (CenterDialog) when it is first shown.
class QWidget;

namespace quib {

// The window a service's dialog belongs to: the active modal dialog, else the
// active window, else the first visible top-level window; null without one.
QWidget* DialogOwner();

// Calls CenterDialog on `dialog` each time it is shown.
void CenterWhenShown(QWidget* dialog);

} // namespace quib
