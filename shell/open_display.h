#pragma once
// The program's first contact with the window system. Without a display Qt
// prints a few lines of its own and aborts; quib says in one line that it
// needs a display (X11 or Wayland) and exits with status 1. main() makes the
// application through here.
#include <memory>

class QApplication;

namespace quib {

// The application, connected to the display; does not return when there is none.
std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv);

} // namespace quib
