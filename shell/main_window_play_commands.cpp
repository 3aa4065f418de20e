// The Play menu's commands: rewind, fast-forward and the quick-save slots.
// The held keys themselves are watched by HeldPlayKeys; these are the menu's
// and the slot keys' side.
#include <QStatusBar>

#include "files/quick_slots.h"
#include "run/history.h"
#include "shell/held_play_keys.h"
#include "shell/main_window.h"
#include "shell/pause_bracket.h"
#include "shell/qt_host.h"

namespace quib {

namespace {

// Each status-bar message below stays up for 4000 ms, which is four seconds.
constexpr int kMessageMs = 4000;

} // namespace

// StepBack moves the machine back by kHistoryFramesPerSecond frames, which is one second of
// history, while the bracket holds the machine paused. A zero result means nothing was stepped.
void MainWindow::commandRewind() {
    PauseBracket bracket(*this);
    const uint32_t stepped = StepBack(program_.history, program_.machine, kHistoryFramesPerSecond);
    if (!stepped) {
        // A nonzero dwRewindSeconds means rewind is on and the history is simply used up. Zero
        // means rewind is switched off.
        statusBar()->showMessage(program_.settings.dwRewindSeconds.load()
                                     ? tr("There is nothing earlier to go back to")
                                     : tr("Rewind is off (Options, General)"),
                                 kMessageMs);
        return;
    }
    // Only a paused machine needs the redraw; a running one shows the earlier state on its next
    // frame.
    if (bracket.wasPaused()) bracket.redraw();
}

void MainWindow::commandFastForward() {
    // No bracket is needed here, because this only flips HeldPlayKeys' latched state and does not
    // touch the machine.
    heldPlayKeys_->setFastForwardLatched(!heldPlayKeys_->fastForwardOn());
}

// An empty slotsFolder means there is no settings file. The empty path returned then makes every
// quick save refuse and every quick load find nothing.
std::filesystem::path MainWindow::quickSlotFolder() const {
    if (program_.slotsFolder.empty()) return {};
    return QuickSlotFolder(program_.slotsFolder, program_.files.currentFileName);
}

void MainWindow::commandQuickSave(int slot) {
    const std::filesystem::path folder = quickSlotFolder();
    // The missing folder is checked before the bracket, so the emulation is never paused just to
    // report it.
    if (folder.empty()) {
        statusBar()->showMessage(tr("Quick saves need a settings folder"), kMessageMs);
        return;
    }
    PauseBracket bracket(*this);
    FileContext files = program_.fileContext();
    // Empty and Failed get the same message. Refused prints nothing, because SaveQuickSlot has
    // already shown its own notice.
    switch (SaveQuickSlot(files, folder, slot)) {
    case SlotOutcome::Done:
        statusBar()->showMessage(tr("Saved to slot %1").arg(slot), kMessageMs);
        break;
    case SlotOutcome::Refused: break; // the notice said why
    case SlotOutcome::Empty:
    case SlotOutcome::Failed:
        statusBar()->showMessage(tr("Slot %1 could not be saved").arg(slot), kMessageMs);
        break;
    }
}

void MainWindow::commandQuickLoad(int slot) {
    const std::filesystem::path folder = quickSlotFolder();
    PauseBracket bracket(*this);
    FileContext files = program_.fileContext();
    // With no folder there is nothing to load from, so the result is treated as an empty slot
    // rather than a failure.
    const SlotOutcome outcome =
        folder.empty() ? SlotOutcome::Empty : LoadQuickSlot(files, folder, slot);
    switch (outcome) {
    case SlotOutcome::Done:
        // The keys held now are the user's; none from the moment of the save.
        for (SharedByte& row : program_.machine.keyboard.rows) row.store(0);
        statusBar()->showMessage(tr("Loaded slot %1").arg(slot), kMessageMs);
        if (bracket.wasPaused()) bracket.redraw();
        break;
    case SlotOutcome::Empty:
        statusBar()->showMessage(tr("Slot %1 is empty").arg(slot), kMessageMs);
        break;
    case SlotOutcome::Refused:
    case SlotOutcome::Failed:
        statusBar()->showMessage(tr("Slot %1 could not be loaded").arg(slot), kMessageMs);
        break;
    }
}

} // namespace quib
