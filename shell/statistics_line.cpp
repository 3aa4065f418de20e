/*
 * Formats one second's statistics as a single text line.
 */
#include "shell/statistics_line.h"

#include <cstdio>

namespace quib {

namespace {

unsigned percent(uint64_t ticks, uint64_t frequency) {
    // For example, 20,000 ticks at a frequency of 1,000,000 gives 2%. A frequency of zero gives 0
    // instead of dividing by it.
    return frequency ? unsigned(ticks * 100 / frequency) : 0;
}

} // namespace

std::string FormatStatistics(const EmulationStatistics& e, const DisplayStatistics& d) {
    const uint64_t f = e.counterFrequency;
    char line[96];
    std::snprintf(line, sizeof line,
                  "FPS:%03u CPU:%03u%% Z80:%03u%% ZLT:%03u%% RLT:%03u%% BLT:%03u%% SND:%03u%% "
                  "JOY:%03u%%",
                  d.framesPresented, percent(e.cpu, f), percent(e.z80, f),
                  percent(d.renderTicks, f), percent(d.borderTicks, f), percent(d.presentTicks, f),
                  percent(e.snd, f), percent(e.joy, f));
    return line;
}

} // namespace quib
