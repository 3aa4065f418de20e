#pragma once
// What the Options sheet works on: the machine and settings, and the few
// services of the main window and the devices it reaches through the shell.
#include <QSize>
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/settings.h"
#include "input/input_state.h"
#include "machine/machine_state.h"

namespace quib {

struct Emulation;

struct OptionsContext {
    OptionsContext(MachineState& machine, Settings& s, const Host& h)
        : m(machine), settings(s), host(h) {}

    MachineState& m;
    Settings& settings;
    const Host& host;
    Emulation* emulation = nullptr; // the multitasking mode; without one iMLTB is only stored
    InputState* input = nullptr;    // the joystick's thresholds are read anew on OK
    bool fullScreen = false;

    // Display page: the video area's present size, and resizing the window
    // around a new one (SizeWindowForVideo).
    QSize videoSize{256, 192};
    std::function<void(int width, int height)> sizeWindowForVideo;
    // The display's refresh rates for full screen, and whether one can be chosen.
    std::vector<uint32_t> refreshRates;
    bool refreshRateSelectable = false;

    // Joystick page: the joysticks' names by number (fewer names than
    // joysticks, or empty ones, show as "Joystick %d").
    std::function<std::vector<std::string>()> joystickNames;

    // The question boxes of the slow RAM / high colour pair; true for Yes.
    // Unset: a message box.
    std::function<bool(QWidget* parent, const QString& caption, const QString& text)> ask;
};

// The pair of values the Hardware and Display pages edit together.
struct PendingMemoryPair {
    bool slowMemory = false;
    bool highColor = false;
};

} // namespace quib
