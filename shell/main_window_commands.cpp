// The command slots of the main window, one per command.
#include <QStatusBar>
#include <QToolBar>

#include "shell/display_information.h"
#include "shell/main_window.h"
#include "shell/pause_bracket.h"
#include "shell/qt_host.h"

namespace quib {

void MainWindow::commandPause() {
    SetPaused(!isPaused());
}

// Full screen and back leaves the emulation paused; Pause resumes it.
void MainWindow::commandFullScreen() {
    if (program_.emulation) PauseEmulation(*program_.emulation);
    const bool entering = !inFullScreen();
    toolBar_->setVisible(!entering && program_.settings.bToolbar.load());
    statusBar()->setVisible(!entering && program_.settings.bStatus.load());
    ToggleFullScreen();
    emit toolbarStateChanged();
    if (!inFullScreen()) ShowPaused(true, true);
}

void MainWindow::commandStatistics() {
    setStatisticsOn(!statisticsOn());
}

void MainWindow::commandDisplayInformation() {
    PauseBracket bracket(*this);
    ShowDisplayInformation(this);
}

} // namespace quib
