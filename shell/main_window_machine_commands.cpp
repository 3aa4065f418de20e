// The main window's commands on the machine itself: model and reset, speed,
// sound, the disk drives, the tape and the keyboard help screen.
#include <mutex>

#include "disk/disk_image.h"
#include "disk/insert_disk.h"
#include "files/open_media.h"
#include "machine/reset.h"
#include "shell/dialogs/options_dialog.h"
#include "shell/display_information.h"
#include "shell/main_window.h"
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

void MainWindow::resetToConfiguredModel() {
    MachineState& m = program_.machine;
    m.model = m.iZXModel;
    ResetCommand(m);
    FileContext files = program_.fileContext();
    ForgetCurrentFile(files);
    RefreshTitle();
    FillStartupScreen(m);
}

void MainWindow::commandModel(CommandId id) {
    MachineState& m = program_.machine;
    MachineModel model = ModelPlus;
    switch (id) {
    case CommandId::ModelPlus2: model = ModelPlus2; break;
    case CommandId::ModelPlus3: model = ModelPlus3; break;
    case CommandId::NextModel:
        model = nextModel(MachineModel(program_.settings.iZXModel.load()));
        break;
    default: break;
    }
    PauseBracket bracket(*this);
    // The configured model, so the choice lasts.
    program_.settings.iZXModel = model;
    m.iZXModel = model;
    resetToConfiguredModel();
    if (bracket.wasPaused()) ShowPaused(true, true);
}

void MainWindow::commandSpeed(CommandId id) {
    std::atomic<uint32_t>& cycle = program_.settings.dwCycleMS;
    const uint32_t now = cycle.load();
    switch (id) {
    case CommandId::Faster: cycle = now < kSpeedStepMs ? 0 : now - kSpeedStepMs; break;
    case CommandId::Slower:
        if (now < kSlowestCycleMs) cycle = now + kSpeedStepMs;
        break;
    case CommandId::MaximumSpeed: cycle = 0; break;
    default: cycle = kNormalCycleMs; break;
    }
    emit statusRefreshRequested();
}

void MainWindow::commandSound() {
    PauseBracket bracket(*this);
    MachineState& m = program_.machine;
    Settings& s = program_.settings;
    if (!SoundAvailable(m, program_.host)) return;
    const bool wasOn = s.bSound.load() != 0;
    s.bSound = !wasOn;
    if (wasOn)
        SoundRelease(m, program_.host);
    else
        SoundSetUp(m, s, program_.host);
    emit toolbarStateChanged();
}

void MainWindow::commandOptions() {
    PauseBracket bracket(*this);
    Settings& s = program_.settings;
    const int32_t highColor = s.bHighColor.load();
    OptionsContext ctx(program_.machine, s, program_.host);
    ctx.emulation = program_.emulation.get();
    ctx.input = &program_.input;
    ctx.fullScreen = inFullScreen();
    ctx.videoSize = video_->size();
    ctx.sizeWindowForVideo = [this](int width, int height) { SizeWindowForVideo(width, height); };
    ctx.refreshRates = RefreshRateList();
    ctx.refreshRateSelectable = ctx.refreshRates.size() >= 2;
    ShowOptionsDialog(this, ctx);
    ApplyRewindDepth(program_);
    if (s.bHighColor.load() != highColor) ShowPaused(true, true);
}

// Only a +3 has drives; drive B only when two are configured.
void MainWindow::commandInsertDisk(unsigned drive) {
    if (program_.machine.model != ModelPlus3) return;
    if (drive == 1 && !program_.machine.diskState.bTwoDrives) return;
    PauseBracket bracket(*this);
    InsertDisk(program_.machine, program_.host, drive);
}

void MainWindow::commandEjectDisk(unsigned drive) {
    if (drive == 1 && !program_.machine.diskState.bTwoDrives) return;
    PauseBracket bracket(*this);
    EjectDisk(program_.machine.diskState, drive);
}

void MainWindow::commandTapeBrowser() {
    PauseBracket bracket(*this);
    // Not while the ROM's loader is reading a block through the traps.
    if (program_.machine.tape.tapeBusy) return;
    FileContext files = program_.fileContext();
    BrowseTape(files, true);
}

void MainWindow::commandTzxPlayStop() {
    if (!program_.emulation) return;
    std::lock_guard lock(program_.emulation->emulationLock);
    TapeState& tape = program_.machine.tape;
    if (TzxPresent(tape.tzx)) tape.player.playing = !tape.player.playing;
}

void MainWindow::commandKeyboardHelp() {
    if (program_.emulation) {
        std::lock_guard lock(program_.emulation->emulationLock);
        program_.machine.video.keyboardHelp = !program_.machine.video.keyboardHelp;
    }
    // A stopped machine shows the change at once.
    if (isPaused())
        ShowPaused(true, true);
    else
        ShowPaused(false, false);
    emit toolbarStateChanged();
}

} // namespace quib
