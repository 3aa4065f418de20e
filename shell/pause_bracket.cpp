#include "shell/pause_bracket.h"

#include "shell/main_window.h"
#include "video/video_tick.h"

namespace quib {

PauseBracket::PauseBracket(MainWindow& window) : window_(window), wasPaused_(window.isPaused()) {
    window_.SetPaused(true);
}

PauseBracket::~PauseBracket() {
    window_.SetPaused(wasPaused_);
}

MachineState& PauseBracket::machine() {
    return window_.program_.machine;
}

void PauseBracket::redraw() {
    // Paused here, so the display's paused flag says so already.
    ShowPaused(machine(), window_.program_.host, true, true);
}

} // namespace quib
