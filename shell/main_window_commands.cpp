// The main window's commands of files, window and help; the machine's own
// commands (model, speed, disks, tape, sound) are in
// main_window_machine_commands.cpp. Every command that touches the machine
// runs in a PauseBracket; the window's refreshView follows each of them.
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

#include "files/rzx_player.h"
#include "host/recent_files.h"
#include "shell/debugger/debugger_window.h"
#include "shell/dialogs/about_dialog.h"
#include "shell/dialogs/contention_dialog.h"
#include "shell/dialogs/file_commands.h"
#include "shell/dialogs/help_window.h"
#include "shell/dialogs/poke_dialog.h"
#include "shell/dialogs/properties_dialog.h"
#include "shell/dialogs/tip_dialog.h"
#include "shell/display_information.h"
#include "shell/main_window.h"
#include "shell/pause_bracket.h"
#include "shell/qt_host.h"
#include "shell/video_widget.h"
#include "shell/window_picture_size.h"

namespace quib {

// The file door shows the new caption itself (host.refreshTitle).
void MainWindow::commandOpenCurrent() {
    PauseBracket bracket(*this);
    FileContext files = program_.fileContext();
    OpenCurrentFile(files, desktop_.heldModifiers.load());
    bracket.redraw();
}

void MainWindow::commandOpen() {
    PauseBracket bracket(*this);
    FileContext files = program_.fileContext();
    OpenCommand(this, files, inFullScreen(), desktop_.heldModifiers.load());
    bracket.redraw();
}

void MainWindow::commandSave() {
    PauseBracket bracket(*this);
    FileContext files = program_.fileContext();
    SaveCommand(this, files, inFullScreen(), desktop_.heldModifiers.load());
}

void MainWindow::commandSaveAs() {
    PauseBracket bracket(*this);
    FileContext files = program_.fileContext();
    SaveAsCommand(this, files, inFullScreen(), desktop_.heldModifiers.load());
}

void MainWindow::commandPause() {
    SetPaused(!isPaused());
}

void MainWindow::commandReset() {
    PauseBracket bracket(*this);
    resetToConfiguredModel(bracket.machine());
    if (bracket.wasPaused()) bracket.redraw();
}

void MainWindow::commandPokeMemory() {
    PauseBracket bracket(*this);
    MachineState& m = bracket.machine();
    const auto memory = m.memory.store.bytes;
    ShowPokeDialog(this, m);
    if (m.memory.store.bytes == memory) return;
    // A recording cannot express a poke: it ends playback, and a recording
    // goes on from a new snapshot.
    ++m.machineChanges;
    StopRzxPlayback(m, "Playback ended: memory was poked.");
}

void MainWindow::commandProperties() {
    PauseBracket bracket(*this);
    ShowPropertiesDialog(this, program_.files.details, bracket.machine().model);
}

// Alt+F2 asks for the last command, which names the newest entry however few there are.
void MainWindow::commandOpenNewest() {
    openRecentFile(int(CommandId::RecentLast));
}

void MainWindow::openRecentFile(int command) {
    const int count = RecentFileCount(program_.recentFiles);
    if (count == 0) return;
    PauseBracket bracket(*this);
    const std::string path = RecentFilePath(program_.recentFiles,
                                            std::min(command, kFirstRecentFileCommand - 1 + count));
    FileContext files = program_.fileContext();
    // A failed open puts the previous name back; the entry stays.
    OpenFileByName(files, path, desktop_.heldModifiers.load(), true);
    bracket.redraw();
}

void MainWindow::commandExit() {
    SetPaused(true);
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void MainWindow::commandNormalSize() {
    sizeForScale(1);
}

void MainWindow::commandDoubleSize() {
    sizeForScale(2);
}

void MainWindow::sizeForScale(int scale) {
    if (inFullScreen()) return;
    const QSize picture = WindowPictureSize(program_.settings, scale);
    SizeWindowForVideo(picture.width(), picture.height());
}

// The bars come and go around a picture that keeps its size.
void MainWindow::commandToolbar() {
    if (inFullScreen()) return;
    const QSize picture = video_->size();
    program_.settings.bToolbar = !program_.settings.bToolbar.load();
    refreshView();
    SizeWindowForVideo(picture.width(), picture.height());
}

void MainWindow::commandStatusBar() {
    if (inFullScreen()) return;
    const QSize picture = video_->size();
    program_.settings.bStatus = !program_.settings.bStatus.load();
    refreshView();
    SizeWindowForVideo(picture.width(), picture.height());
}

// Full screen and back leaves the emulation paused; Pause resumes it.
void MainWindow::commandFullScreen() {
    SetPaused(true);
    toggleFullScreen();
}

void MainWindow::commandStatistics() {
    setStatisticsOn(!statisticsOn());
}

void MainWindow::commandDisplayInformation() {
    PauseBracket bracket(*this);
    ShowDisplayInformation(this);
}

// Help stays open beside the window; the emulation waits until Pause.
void MainWindow::commandHelpTopics() {
    SetPaused(true);
    ShowHelp(this);
}

void MainWindow::commandTipOfTheDay() {
    PauseBracket bracket(*this);
    ShowTipDialog(this, program_.settings);
}

void MainWindow::commandAbout() {
    PauseBracket bracket(*this);
    ShowAboutDialog(this, inFullScreen());
}

void MainWindow::commandContentionTiming() {
    PauseBracket bracket(*this);
    ShowContentionDialog(this, bracket.machine());
}

void MainWindow::commandDebugger() {
    if (!debugger_) debugger_ = new DebuggerWindow(*this, program_);
    debugger_->openStopped();
}

} // namespace quib
