/*
 * Builds the statistics text from tick sums, each sum turned into a share of the counter
 * frequency.
 */
#include "run/statistics_line.h"

#include <cstdio>

namespace quib {

std::string TakeStatisticsLine(const EmulationStatistics& e, VideoStatistics& v) {
    // Each video sum is read and zeroed in one atomic step, so ticks added meanwhile count in the
    // next line.
    const uint64_t frames = v.frames.exchange(0, std::memory_order_relaxed);
    const uint64_t zlt = v.zlt.exchange(0, std::memory_order_relaxed);
    const uint64_t rlt = v.rlt.exchange(0, std::memory_order_relaxed);
    const uint64_t blt = v.blt.exchange(0, std::memory_order_relaxed);
    const auto percent = [&](uint64_t ticks) {
        // A zero frequency gives 0% instead of a division by zero; 5,000,000 ticks at 10,000,000 a
        // second show as 050%.
        return unsigned(e.counterFrequency ? ticks * 100 / e.counterFrequency : 0);
    };
    char line[128];
    std::snprintf(line, sizeof line,
                  "FPS:%03u CPU:%03u%% Z80:%03u%% ZLT:%03u%% RLT:%03u%% BLT:%03u%% SND:%03u%% "
                  "JOY:%03u%%",
                  unsigned(frames), percent(e.cpu), percent(e.z80), percent(zlt), percent(rlt),
                  percent(blt), percent(e.snd), percent(e.joy));
    return line;
}

} // namespace quib
