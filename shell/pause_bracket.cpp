#include "shell/pause_bracket.h"

#include "shell/main_window.h"

namespace quib {

PauseBracket::PauseBracket(MainWindow& window) : window_(window), wasPaused_(window.isPaused()) {
    window_.SetPaused(true);
}

PauseBracket::~PauseBracket() {
    window_.SetPaused(wasPaused_);
}

} // namespace quib
