#include "files/open_media.h"

#include <algorithm>

#include "disk/disk_image.h"
#include "machine/ports.h"
#include "machine/reset.h"
#include "tape/auto_load.h"
#include "tape/rom_traps.h"
#include "tape/tape_deck.h"
#include "tape/tzx_player.h"

namespace quib {

namespace {

// Shows the browser; an unset service chooses the preselected entry, as OK
// would. The index of the chosen entry, or -1 when cancelled (or nothing
// could be chosen).
int chooseEntry(const Host& host, const TapeBrowserList& list, bool withCancel, bool& playing) {
    if (list.entries.empty()) return -1;
    const int chosen = host.browseTape ? host.browseTape(host.context, list, withCancel, playing)
                                       : int(list.preselected);
    return chosen >= 0 && size_t(chosen) < list.entries.size() ? chosen : -1;
}

// The browser of an open: no Cancel, the first entry preselected.
void browseAtOpen(FileContext& c, TapeBrowserList list) {
    bool playing = c.m.tape.player.playing;
    list.preselected = 0;
    const int index = chooseEntry(c.host, list, false, playing);
    if (index >= 0) ApplyBrowserChoice(c.m, list, size_t(index), playing);
}

bool browseFirst(const FileContext& c, const OpenRun& run) {
    return c.settings.bBrowseTapes.load() || CtrlHeld(run.modifiers);
}

// Drive A is emptied, and so is the buffer a file had brought in for it.
void ejectDriveA(FileContext& c) {
    EjectDisk(c.m.diskState, 0);
    c.files.diskImage = DiskImageBuffer{};
    c.files.diskLoaded = false;
}

// Reset on the live model with the 48 BASIC ROM in and the tape traps as
// the medium wants them, white border, then the family's state.
void resetIntoState(MachineState& m, bool romTraps) {
    ResetCommand(m, romTraps);
    MapPage(m.memory, 0, kBasicRomPage);
    PortWrite(m, 0x00FE, 7);
    ApplyAutoLoadState(m);
}

} // namespace

void ShowOpenCaption(FileContext& c, OpenRun& run) {
    if (run.captionShown) return;
    run.captionShown = true;
    if (c.host.refreshTitle) c.host.refreshTitle(c.host.context, c.files.currentFileName);
}

void AutoLoadTape(FileContext& c, OpenRun& run, bool useConfiguredModel) {
    MachineState& m = c.m;
    ShowOpenCaption(c, run);

    m.tape.tap.position = 0;
    m.tape.tap.remaining = 0;
    if (browseFirst(c, run)) browseAtOpen(c, BuildTapList(m.tape.tap));

    if (ShiftHeld(run.modifiers)) {
        SetRomTraps(m, true);
        return;
    }
    ejectDriveA(c);
    if (useConfiguredModel) m.model = m.iZXModel;
    resetIntoState(m, m.tape.bRomTraps);
}

void AutoLoadTzx(FileContext& c, OpenRun& run) {
    MachineState& m = c.m;
    const bool shift = ShiftHeld(run.modifiers);
    m.tape.player.playing = !shift;
    if (browseFirst(c, run)) browseAtOpen(c, BuildPlayerTapeList(m.tape));

    if (shift) {
        SetRomTraps(m, false);
        return;
    }
    // The first block follows a second after the tape starts.
    TzxPlayerReset(m);
    m.tape.player.pendingPause = kTzxStartDelay;
    ejectDriveA(c);
    m.model = m.iZXModel;
    resetIntoState(m, false); // the signal loads the tape: the traps stay out of the way
}

void AutoBootDisk(FileContext& c, OpenRun& run) {
    MachineState& m = c.m;
    ShowOpenCaption(c, run);
    AttachMemoryImage(m.diskState, 0, c.files.diskImage.image());
    if (ShiftHeld(run.modifiers)) return;

    // A disk that cannot boot falls back to the tape, which says so.
    InsertDefaultTape(m);
    m.model = ModelPlus3;
    resetIntoState(m, m.tape.bRomTraps);
}

int BrowseTape(FileContext& c, bool withCancel) {
    MachineState& m = c.m;
    if (m.tape.tapeBusy) return -1;
    const bool signal = PlayerTapePresent(m.tape);
    TapeBrowserList list = signal ? BuildPlayerTapeList(m.tape) : BuildTapList(m.tape.tap);
    uint32_t position = m.tape.tap.position;
    if (SignalTapePresent(m.tape.signal)) {
        position = m.tape.signal.pzx.block;
    } else if (signal) {
        position = m.tape.tzx.position;
    }
    const auto next = std::find_if(list.entries.begin(), list.entries.end(),
                                   [&](const TapeBrowserEntry& e) { return e.offset >= position; });
    list.preselected = next == list.entries.end() ? 0 : size_t(next - list.entries.begin());

    bool playing = m.tape.player.playing;
    const int index = chooseEntry(c.host, list, withCancel, playing);
    if (index < 0) return -1;
    ApplyBrowserChoice(m, list, size_t(index), playing);
    return int(list.entries[size_t(index)].offset);
}

} // namespace quib
