#pragma once
// Opening a tape or disk also starts it: the machine is reset and put straight
// into the state it would reach after LOAD "" (48K) or the menu's loader
// (128-type models), from a partial machine state kept for each model family.
// Shift held at the open only inserts the medium; Ctrl (or bBrowseTapes)
// shows the tape browser first.
#include <cstdint>

#include "files/file_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "host/tape_browser_entry.h"
#include "machine/machine_state.h"
#include "tape/tape_image.h"
#include "tape/tzx_image.h"

namespace quib {

struct AutoLoadContext {
    MachineState& m;
    const Host& host;
    const Settings& settings;
    FileState& files; // drive A's image and flag, the current file's name
};

// After a TAP or BLK went into the TapeImage.
void AutoLoadTape(AutoLoadContext& c, bool useConfiguredModel);
// After a TZX went into the TzxImage.
void AutoLoadTzx(AutoLoadContext& c);
// After a disk image went into files.diskImage.
void AutoBootDisk(AutoLoadContext& c);

// The browse command: shows the browser (with Cancel) for the TZX tape if one
// is present, else for the TapeImage, and applies the choice. Returns the
// chosen position, or a negative value when cancelled.
int BrowseTape(AutoLoadContext& c, bool withCancel);

// Puts the live model into its family's auto-load state.
void ApplyAutoLoadState(MachineState& m);

TapeBrowserList BuildTapList(const TapeImage& tape);
TapeBrowserList BuildTzxList(const TzxImage& tape);

} // namespace quib
