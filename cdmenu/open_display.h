#pragma once

// The program's first contact with the window system. Without a display Qt prints a few
// lines of its own and aborts; cdmenu says in one line that it needs a display instead,
// and exits with status 1. main() creates the application through here.

#include <memory>

class QApplication;

namespace cdmenu {

// The application, connected to the display; does not return when there is none.
std::unique_ptr<QApplication> openDisplay(int& argc, char** argv);

} // namespace cdmenu
