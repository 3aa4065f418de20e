#pragma once
// The pure parts of auto-load and the tape browser: the partial machine state
// kept for each model family (the moment after LOAD "" on a 48K, or the
// menu's loader on the 128-type models), the browser's lists and what a
// choice in them does to the tape. The open that uses them is in
// files/open_media.h.
#include <cstddef>
#include <cstdint>

#include "host/tape_browser_entry.h"
#include "machine/machine_state.h"
#include "tape/signal_tape.h"
#include "tape/tape_image.h"
#include "tape/tzx_image.h"

namespace quib {

// Puts the live model into its family's auto-load state.
void ApplyAutoLoadState(MachineState& m);

TapeBrowserList BuildTapList(const TapeImage& tape);
TapeBrowserList BuildTzxList(const TzxImage& tape);
// A PZX tape lists its header (the title) and browse points, and the files
// its DATA blocks carry; a CSW or WAV recording is one entry, "signal".
TapeBrowserList BuildSignalTapeList(const SignalTape& tape);
// The list for the tape the signal player plays: TZX or signal tape.
TapeBrowserList BuildPlayerTapeList(const TapeState& tape);

// Entry `index` of `list` becomes the tape's position: the TZX player seeks
// there (`playing` from the browser's box), the TAP tape waits there stopped.
void ApplyBrowserChoice(MachineState& m, const TapeBrowserList& list, size_t index, bool playing);

} // namespace quib
