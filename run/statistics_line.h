#pragma once
// The once-a-second statistics line: frames presented and where the time of
// the last second went, as shown at the top of the display when statistics
// are on.
#include <string>

#include "run/emulation_thread.h"
#include "video/video_state.h"

namespace quib {

// "FPS:%03u CPU:%03u% Z80:... ZLT:... RLT:... BLT:... SND:... JOY:..." from the
// emulation thread's sums and the video's, each field the share of the second
// in percent. Clears the video's sums, as the emulation thread clears its own
// once it has shown them. For the frame steps' showStatistics.
std::string TakeStatisticsLine(const EmulationStatistics& emulation, VideoStatistics& video);

} // namespace quib
