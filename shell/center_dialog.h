#pragma once
// Where every dialog of the program appears: centred over its parent window
// and kept inside the screen's work area. Each dialog calls CenterDialog when
// it is about to be shown; the main window tells this file the two settings
// that govern it.
#include <functional>

class QWidget;

namespace quib {

// How a dialog is framed. A sheet (the options sheet) is centred even when
// centring is switched off, as it has no placement of its own.
enum class DialogFrame { Modal, Sheet };

// The rules the main window supplies: bCenterDialogs, and whether the program
// is in full screen (no context-help button there). Unset: centre, windowed.
struct DialogPlacementRules {
    std::function<bool()> centerDialogs;
    std::function<bool()> fullScreen;
};
void SetDialogPlacementRules(DialogPlacementRules rules);

// Centres `dialog` over its parent's window (the screen when it has none) and
// moves it inside the work area, its left and top edges winning when it is
// larger. Call it before the dialog is shown or from its showEvent.
void CenterDialog(QWidget* dialog, DialogFrame frame = DialogFrame::Modal);

} // namespace quib
