// Rewinding the headless machine: the runner keeps the history of its frames
// when the command line asks for a rewind anywhere.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "run/history.h"
#include "tools/quibrun/actions.h"
#include "tools/quibrun/option_values.h"

namespace quibrun {

void keepHistory(Runner& r) {
    quib::SetHistoryDepth(r.history, quib::kHistoryMaxSeconds);
}

int rewindFrames(Runner& r, const char* count) {
    unsigned long long frames = 0;
    if (!parseCount("--rewind", count, frames)) return 2;
    const uint32_t wanted = uint32_t(std::min<unsigned long long>(frames, UINT32_MAX));
    const uint32_t stepped = quib::StepBack(r.history, r.m(), wanted);
    // Going back past the oldest frame kept stops there, as the program does.
    if (stepped < wanted)
        std::fprintf(stderr, "quibrun: --rewind %s went back %u frames, to the oldest kept\n",
                     count, stepped);
    return 0;
}

} // namespace quibrun
