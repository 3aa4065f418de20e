#pragma once
// The per-frame video step and the redraw of a stopped machine.
#include "host/host.h"
#include "host/settings.h"
#include "machine/machine_state.h"

namespace quib {

// Once per emulated frame, after the frame ran: advances FLASH and the frame
// skip; on a frame to be drawn, renders the frame just run and hands it to the
// host's display; then restarts the border change list. Reads iFrameSkip from
// the settings on every call.
void VideoFrameTick(MachineState& m, const Settings& settings, const Host& host);

// Renders the current screen and presents it, without a FLASH or frame-skip
// step, for a display that must be redrawn while the emulation is stopped.
// The screen snapshot is rebuilt from the current source first. Returns false
// when there is no display.
bool RedrawStoppedMachine(MachineState& m, const Host& host);

// The emulation was paused or resumed: the display's paused flag follows, and
// a paused display is shown again with it (the paused picture appears when
// bPausedInfo is on), rendered anew first when `redraw` asks for it.
void ShowPaused(MachineState& m, const Host& host, bool paused, bool redraw);

// True while the +3's disk motor runs (its light covers part of the border).
bool DiskMotorOn(const MachineState& m);

} // namespace quib
