#pragma once
// The runner's screenshots: frames rendered to the headless display, written
// as PNG files.
#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/settings.h"
#include "machine/machine_state.h"
#include "platform/headless_display.h"

namespace quib {

struct Screenshots {
    bool enabled = false; // a screenshot is coming: every frame is rendered

    // Renders every frame from now on.
    void enable(Settings& settings);

    // The video step after a frame has run.
    void frameDone(MachineState& m, const Settings& settings, const Host& host);

    // Writes the picture on the display to `path`. The last frame rendered is
    // used when the machine still shows it in the display's layout; otherwise
    // (nothing rendered yet, a snapshot opened, the layout changed) the
    // screen is drawn as it stands. False with a message on failure.
    bool write(MachineState& m, const Settings& settings, const Host& host,
               HeadlessDisplay& display, const char* path, std::string& error);

  private:
    // What the last rendered frame showed, to tell whether it is still current.
    std::vector<uint8_t> shownScreen;
    uint8_t shownBorder = 0;
    bool shownHelp = false;
    bool shown = false;
    bool current(const MachineState& m) const;
};

} // namespace quib
