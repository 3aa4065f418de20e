#pragma once

// The one way cdmenu reports a failure (a file that will not open or play):
// a message box over the window concerned. The media player and the forms
// call it.

class QString;
class QWidget;

namespace cdmenu {

// Reports a failed action in a modal message box over `parent`; the caller then leaves
// everything as it was.
void reportError(QWidget* parent, const QString& message);

} // namespace cdmenu
