#pragma once
// What the display makes of a rendered frame: in a window, the paused picture
// over the 256 x 192 picture; in full screen, the indicator lights, the
// stretched paused picture and, without scan lines, the line fill that gives
// each black odd row the row above. The result is a finished picture that a
// display only has to copy and scale.
//
// How the desktop shell uses it: its Host presentFrame service (called on the
// emulation thread, or on the user-interface thread for a redraw, always with
// the machine lock held) does
//
//     ComposeFrame(frame, CurrentOverlays(machine, settings), mailbox.spare());
//
// and hands the spare picture over. The widget shows DisplayPicture::bytes as
// a QImage of width x height with `pitch` bytes a row: Format_RGB16 for a
// window picture in 5-6-5 (the format the shell asks for through
// getDisplayMode), Format_Indexed8 with `colourTable` in full screen. The
// frame steps' showPaused (StandardFrameSteps wires it to ShowPaused) keeps
// the paused flag that CurrentOverlays reads and presents the frame again
// with the paused picture, so nothing else is needed for a paused display.
#include <array>
#include <cstdint>
#include <vector>

#include "host/frame_bitmap.h"
#include "host/settings.h"

namespace quib {

struct MachineState;

// Where the lights and the paused picture go in the full-screen picture.
constexpr uint32_t kDiskLightX = 576, kDiskLightY = 431;
constexpr uint32_t kTapeLightX = 576, kTapeLightY = 447;
constexpr uint32_t kWindowPausedX = 74, kWindowPausedY = 79;
constexpr uint32_t kFullScreenPausedX = 212, kFullScreenPausedY = 206;

// What is drawn over a frame.
struct DisplayOverlays {
    bool pausedPicture = false; // paused, with bPausedInfo on
    bool diskLight = false;     // the +3's disk motor runs (full screen only)
    bool tapeLight = false;     // a trap load or the tape player runs (full screen only)
    bool scanLines = true;      // full screen: odd rows stay black; off: the line fill
};

// The overlays for the machine as it stands: its paused display flag, disk
// motor and tape, and the settings bPausedInfo and bScanLines. Call with the
// machine lock held.
DisplayOverlays CurrentOverlays(const MachineState& m, const Settings& settings);

// A finished picture, rows packed one after the other.
struct DisplayPicture {
    uint32_t width = 0, height = 0;
    PixelFormat format = PixelFormat16;
    uint32_t pitch = 0; // bytes a row
    std::vector<uint8_t> bytes;
    // For 8-bit pictures: each palette index as 0xFFRRGGBB, with the
    // brighter colour set in full screen with scan lines.
    std::array<uint32_t, 256> colourTable{};
};

// Copies `frame` into `picture` (reusing its buffer) and adds the overlays.
void ComposeFrame(const FrameBitmap& frame, const DisplayOverlays& overlays,
                  DisplayPicture& picture);

} // namespace quib
