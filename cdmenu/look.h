#pragma once

// Fonts and looks of the classic Windows controls, mapped onto what this platform has.

class QFont;
class QWidget;

namespace cdmenu {

// "MS Sans Serif": the nearest proportional sans-serif font here.
QFont msSansSerif(int pointSize, bool bold = false, bool italic = false);

// "Fixedsys": the nearest fixed-pitch font here, at the size of its single bitmap size.
QFont fixedsys();

// A disabled panel only stops clicks: its children keep their normal colours instead of
// Qt's greyed-out ones.
void keepEnabledColours(QWidget* widget);

} // namespace cdmenu
