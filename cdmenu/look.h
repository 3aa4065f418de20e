#pragma once

// Fonts and looks of the classic Windows controls, mapped onto what this platform has.

class QFont;
class QWidget;

namespace cdmenu {

// "MS Sans Serif": the nearest proportional sans-serif font here.
QFont msSansSerif(int pointSize, bool bold = false, bool italic = false);

// "Fixedsys": a fixed-pitch font with Cyrillic letters, whichever fonts are installed, at
// the size of the original's single bitmap size.
QFont fixedsys();

// A disabled panel only stops clicks: its children keep their normal colours instead of
// Qt's greyed-out ones.
void keepEnabledColours(QWidget* widget);

// Shows `panel` and what it holds only inside the frame of the group box it sits in. The
// panel was placed for a frame that runs through the group's caption; here the frame may
// run lower, across the panel's top, and must not be painted over.
void clipToGroupFrame(QWidget* panel);

} // namespace cdmenu
