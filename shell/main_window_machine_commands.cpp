// The main window's commands on the machine itself: model and reset, speed,
// sound, the disk drives, the tape and the keyboard help screen.
#include "disk/disk_image.h"
#include "disk/insert_disk.h"
#include "files/open_media.h"
#include "machine/reset.h"
#include "shell/dialogs/options_dialog.h"
#include "shell/display_information.h"
#include "shell/main_window.h"

#include "files/rzx_player.h"
#include "shell/pause_bracket.h"
#include "shell/qt_host.h"
#include "shell/video_widget.h"
#include "sound/sound_output.h"
#include "tape/tzx_image.h"

namespace quib {

namespace {

constexpr uint32_t kNormalCycleMs = 20;
constexpr uint32_t kSlowestCycleMs = 40;
constexpr uint32_t kSpeedStepMs = 2;

// Model codes step by 16 from the 48K to the +3 and round again; the
// Pentagon, which sits beside the 128, is followed by the +2.
MachineModel nextModel(MachineModel model) {
    const int next = (model / 16 + 1) * 16;
    return next > ModelPlus3 ? Model48K : MachineModel(next);
}

} // namespace

void MainWindow::resetToConfiguredModel(MachineState& m) {
    StopRzxPlayback(m, "Playback ended: the machine was reset.");
    m.model = m.iZXModel;
    ResetCommand(m);
    FileContext files = program_.fileContext();
    ForgetCurrentFile(files);
    FillStartupScreen(m);
}

void MainWindow::commandNextModel() {
    switchModel(nextModel(MachineModel(program_.settings.iZXModel.load())));
}

void MainWindow::commandModelPlus() {
    switchModel(ModelPlus);
}

void MainWindow::commandModelPlus2() {
    switchModel(ModelPlus2);
}

void MainWindow::commandModelPlus3() {
    switchModel(ModelPlus3);
}

void MainWindow::switchModel(MachineModel model) {
    PauseBracket bracket(*this);
    // The configured model, so the choice lasts.
    SetConfiguredModel(program_.settings, bracket.machine(), model);
    resetToConfiguredModel(bracket.machine());
    if (bracket.wasPaused()) bracket.redraw();
}

void MainWindow::commandFaster() {
    const uint32_t now = program_.settings.dwCycleMS.load();
    setCycle(now < kSpeedStepMs ? 0 : now - kSpeedStepMs);
}

void MainWindow::commandSlower() {
    const uint32_t now = program_.settings.dwCycleMS.load();
    setCycle(now < kSlowestCycleMs ? now + kSpeedStepMs : now);
}

void MainWindow::commandMaximumSpeed() {
    setCycle(0);
}

void MainWindow::commandNormalSpeed() {
    setCycle(kNormalCycleMs);
}

// The emulation thread reads the cycle by itself; nothing to pause for.
void MainWindow::setCycle(uint32_t ms) {
    program_.settings.dwCycleMS = ms;
}

void MainWindow::commandSound() {
    PauseBracket bracket(*this);
    MachineState& m = bracket.machine();
    Settings& s = program_.settings;
    if (!SoundAvailable(m, program_.host)) return;
    const bool wasOn = s.bSound.load() != 0;
    s.bSound = !wasOn;
    if (wasOn)
        SoundRelease(m, program_.host);
    else
        SoundSetUp(m, s, program_.host);
}

void MainWindow::commandOptions() {
    PauseBracket bracket(*this);
    Settings& s = program_.settings;
    const int32_t highColor = s.bHighColor.load();
    OptionsContext ctx(bracket.machine(), s, program_.host);
    ctx.emulation = program_.emulation.get();
    ctx.input = &program_.input;
    ctx.fullScreen = inFullScreen();
    ctx.videoSize = video_->size();
    ctx.sizeWindowForVideo = [this](int width, int height) { SizeWindowForVideo(width, height); };
    ctx.refreshRates = RefreshRateList();
    ctx.refreshRateSelectable = ctx.refreshRates.size() >= 2;
    ShowOptionsDialog(this, ctx);
    ApplyRewindDepth(program_);
    if (s.bHighColor.load() != highColor) bracket.redraw();
}

void MainWindow::commandInsertDiskA() {
    insertDisk(0);
}

void MainWindow::commandInsertDiskB() {
    insertDisk(1);
}

void MainWindow::commandEjectDiskA() {
    ejectDisk(0);
}

void MainWindow::commandEjectDiskB() {
    ejectDisk(1);
}

// Only a +3 has drives; drive B only when two are configured.
void MainWindow::insertDisk(unsigned drive) {
    PauseBracket bracket(*this);
    MachineState& m = bracket.machine();
    if (m.model != ModelPlus3) return;
    if (drive == 1 && !m.diskState.bTwoDrives) return;
    InsertDisk(m, program_.host, drive);
}

void MainWindow::ejectDisk(unsigned drive) {
    PauseBracket bracket(*this);
    DiskState& disks = bracket.machine().diskState;
    if (drive == 1 && !disks.bTwoDrives) return;
    EjectDisk(disks, drive);
}

void MainWindow::commandTapeBrowser() {
    PauseBracket bracket(*this);
    // Not while the ROM's loader is reading a block through the traps.
    if (bracket.machine().tape.tapeBusy) return;
    FileContext files = program_.fileContext();
    BrowseTape(files, true);
}

void MainWindow::commandTzxPlayStop() {
    PauseBracket bracket(*this);
    TapeState& tape = bracket.machine().tape;
    if (PlayerTapePresent(tape)) tape.player.playing = !tape.player.playing;
}

void MainWindow::commandKeyboardHelp() {
    PauseBracket bracket(*this);
    bool& help = bracket.machine().video.keyboardHelp;
    help = !help;
    // A stopped machine shows the change at once; a running one with its next frame.
    if (bracket.wasPaused()) bracket.redraw();
}

} // namespace quib
