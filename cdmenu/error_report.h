#pragma once

class QString;
class QWidget;

namespace cdmenu {

// Reports a failed action in a modal message box over `parent`; the caller then leaves
// everything as it was.
void reportError(QWidget* parent, const QString& message);

} // namespace cdmenu
