#pragma once
// Places a dialog when it is first shown: centred over its parent window (the
// screen when it has none) and kept inside the screen's available area.
// Every dialog of the program calls it from its showEvent.
class QWidget;

void CenterDialog(QWidget* dialog);
