#pragma once
// The statistics line shown once a second: frames presented and where the
// second's time went, as percentages of the second.
#include <cstdint>
#include <string>

#include "run/emulation_thread.h"

namespace quib {

struct DisplayStatistics {
    uint32_t framesPresented = 0;
    uint64_t renderTicks = 0;  // drawing the screen (and border) into the frame
    uint64_t borderTicks = 0;  // the border apart, where it is timed apart
    uint64_t presentTicks = 0; // handing the frame to the window
};

// "FPS:050 CPU:002% Z80:001% ZLT:000% RLT:000% BLT:000% SND:000% JOY:000%"
std::string FormatStatistics(const EmulationStatistics& e, const DisplayStatistics& d);

} // namespace quib
