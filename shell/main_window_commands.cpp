// The command dispatcher of the main window and the commands of files,
// window and help; the machine's own commands (model, speed, disks, tape,
// sound) are in main_window_machine_commands.cpp. Every command that
// touches the machine runs in a PauseBracket.
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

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

void MainWindow::dispatchCommand(CommandId id) {
    using C = CommandId;
    switch (id) {
    case C::OpenCurrent: commandOpenCurrent(); break;
    case C::Open: commandOpen(); break;
    case C::Save: commandSave(); break;
    case C::SaveAs: commandSaveAs(); break;
    case C::Pause: commandPause(); break;
    case C::Reset: commandReset(); break;
    case C::PokeMemory: commandPokeMemory(); break;
    case C::Properties: commandProperties(); break;
    case C::RecentFirst:
    case C::RecentLast: commandRecentFile(int(id)); break;
    case C::Exit: commandExit(); break;
    case C::NormalSize: commandWindowSize(1); break;
    case C::DoubleSize: commandWindowSize(2); break;
    case C::Faster:
    case C::Slower:
    case C::MaximumSpeed:
    case C::NormalSpeed: commandSpeed(id); break;
    case C::NextModel:
    case C::ModelPlus:
    case C::ModelPlus2:
    case C::ModelPlus3: commandModel(id); break;
    case C::Toolbar: commandToolbar(); break;
    case C::StatusBar: commandStatusBar(); break;
    case C::FullScreen: commandFullScreen(); break;
    case C::Sound: commandSound(); break;
    case C::Options: commandOptions(); break;
    case C::InsertDiskA: commandInsertDisk(0); break;
    case C::InsertDiskB: commandInsertDisk(1); break;
    case C::EjectDiskA: commandEjectDisk(0); break;
    case C::EjectDiskB: commandEjectDisk(1); break;
    case C::SpareInsertDisk:
    case C::SpareEjectDisk: break;
    case C::Statistics: commandStatistics(); break;
    case C::TapeBrowser: commandTapeBrowser(); break;
    case C::ContentionTiming: commandContentionTiming(); break;
    case C::Debugger: commandDebugger(); break;
    case C::TzxPlayStop: commandTzxPlayStop(); break;
    case C::DisplayInformation: commandDisplayInformation(); break;
    case C::HelpTopics: commandHelpTopics(); break;
    case C::TipOfTheDay: commandTipOfTheDay(); break;
    case C::KeyboardHelp: commandKeyboardHelp(); break;
    case C::About: commandAbout(); break;
    }
    // A checkable action flips itself when triggered; the state decides.
    refreshCommandStates();
}

void MainWindow::commandOpenCurrent() {
    PauseBracket bracket(*this);
    FileContext files = program_.fileContext();
    if (OpenCurrentFile(files, desktop_.heldModifiers.load())) RefreshTitle();
    ShowPaused(true, true);
}

void MainWindow::commandOpen() {
    PauseBracket bracket(*this);
    FileContext files = program_.fileContext();
    if (OpenCommand(this, files, inFullScreen(), desktop_.heldModifiers.load())) RefreshTitle();
    ShowPaused(true, true);
}

void MainWindow::commandSave() {
    PauseBracket bracket(*this);
    FileContext files = program_.fileContext();
    if (SaveCommand(this, files, inFullScreen(), desktop_.heldModifiers.load())) RefreshTitle();
}

void MainWindow::commandSaveAs() {
    PauseBracket bracket(*this);
    FileContext files = program_.fileContext();
    if (SaveAsCommand(this, files, inFullScreen(), desktop_.heldModifiers.load())) RefreshTitle();
}

void MainWindow::commandPause() {
    SetPaused(!isPaused());
}

void MainWindow::commandReset() {
    PauseBracket bracket(*this);
    resetToConfiguredModel();
    if (bracket.wasPaused()) ShowPaused(true, true);
}

void MainWindow::commandPokeMemory() {
    PauseBracket bracket(*this);
    ShowPokeDialog(this, program_.machine);
}

void MainWindow::commandProperties() {
    PauseBracket bracket(*this);
    ShowPropertiesDialog(this, program_.files.details, program_.machine.model);
}

// Alt+F2 asks for the last command, which names the newest entry however few there are.
void MainWindow::commandRecentFile(int command) {
    const int count = RecentFileCount(program_.recentFiles);
    if (count == 0) return;
    PauseBracket bracket(*this);
    const std::string path = RecentFilePath(program_.recentFiles,
                                            std::min(command, kFirstRecentFileCommand - 1 + count));
    FileContext files = program_.fileContext();
    // A failed open puts the previous name back; the entry stays.
    if (OpenFileByName(files, path, desktop_.heldModifiers.load(), true)) RefreshTitle();
    ShowPaused(true, true);
}

void MainWindow::commandExit() {
    if (program_.emulation && !isPaused()) PauseEmulation(*program_.emulation);
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void MainWindow::commandWindowSize(int scale) {
    if (inFullScreen()) return;
    const QSize picture = WindowPictureSize(program_.settings, scale);
    SizeWindowForVideo(picture.width(), picture.height());
}

// The bars come and go around a picture that keeps its size.
void MainWindow::commandToolbar() {
    if (inFullScreen()) return;
    const QSize picture = video_->size();
    const bool on = !program_.settings.bToolbar.load();
    program_.settings.bToolbar = on;
    toolBar_->setVisible(on);
    SizeWindowForVideo(picture.width(), picture.height());
}

void MainWindow::commandStatusBar() {
    if (inFullScreen()) return;
    const QSize picture = video_->size();
    const bool on = !program_.settings.bStatus.load();
    program_.settings.bStatus = on;
    statusBar()->setVisible(on);
    SizeWindowForVideo(picture.width(), picture.height());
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
    ShowContentionDialog(this, program_.machine);
}

void MainWindow::commandDebugger() {
    if (!debugger_) debugger_ = new DebuggerWindow(*this, program_);
    debugger_->openStopped();
}

} // namespace quib
