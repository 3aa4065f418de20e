#pragma once
// The desktop's own services in the engine's Host record: notices in a box,
// frames into the window's mailbox, the display mode, the modifier keys the
// window has seen, the caption and a file chooser. Owned by main(), beside
// the Program; the window fills in its parts when it is made.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "desktop/frame_mailbox.h"
#include "video/display_output.h"

class QWidget;

namespace quib {

struct Program;

struct QtHost {
    FrameMailbox frames;
    // The frame with what the display adds to it (paused picture, lights, line
    // fill); written with the machine lock held, by whichever thread presents.
    DisplayPicture composed;
    // The window's full-screen state, published by its refreshView for the
    // emulation thread (the window itself asks Qt).
    std::atomic<bool> fullScreen{false};
    std::atomic<uint32_t> heldModifiers{0}; // ModifierKeys bits, kept by the video widget
    // When a benchmark asks for them: the steady-clock time of every frame
    // handed over, in nanoseconds (emulation thread; read after it stopped).
    std::vector<int64_t> presentTimes;
    size_t presentTimesLimit = 0;
    QWidget* window = nullptr; // owner of notices and file choosers
    std::function<void(std::string_view fileName)> refreshTitle;
};

// Points the desktop's services of `p.host` at `desktop`. Call before the
// emulation is made; `desktop` must outlive it.
void InstallQtHost(Program& p, QtHost& desktop);

} // namespace quib
