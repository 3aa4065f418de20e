#pragma once
// What an open does once a tape or disk image is in its buffer: it starts it,
// as LOAD "" (48K) or the menu's loader (128-type models) would, by a reset
// into the model family's auto-load state. Shift held as the open began only
// inserts the medium; Ctrl (or bBrowseTapes) shows the tape browser first.
// Also the browse command. The pure parts (the auto-load states, the browser
// lists) are in tape/auto_load.h; the file door calls this layer.
#include <cstdint>

#include "files/file_door.h"

namespace quib {

// One open as it runs: the ModifierKeys the user held as it began, and
// whether the caption already names the new file. A tape or disk shows the
// caption before the browser; every other open once it has succeeded.
struct OpenRun {
    uint32_t modifiers = 0;
    bool captionShown = false;
    bool failureReported = false; // a loader's own notice said why the open failed
};

// The caption follows files.CurrentFileName, once per open.
void ShowOpenCaption(FileContext& c, OpenRun& run);

// After a TAP or BLK went into the TapeImage.
void AutoLoadTape(FileContext& c, OpenRun& run, bool useConfiguredModel);
// After a TZX went into the TzxImage, or a PZX, CSW or WAV into the deck.
void AutoLoadTzx(FileContext& c, OpenRun& run);
// After a disk image went into files.diskImage.
void AutoBootDisk(FileContext& c, OpenRun& run);

// The browse command: shows the browser (with Cancel) for the TZX or signal
// tape if one is present, else for the TapeImage, and applies the choice. Returns the
// chosen position, or a negative value when cancelled.
int BrowseTape(FileContext& c, bool withCancel);

} // namespace quib
