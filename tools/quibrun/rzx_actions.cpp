// Actions on input recordings: playing one to its end, recording, rolling
// back and finishing the file.
#include <chrono>
#include <cstdio>
#include <memory>

#include "files/rzx_player.h"
#include "files/rzx_recorder.h"
#include "tools/quibrun/actions.h"
#include "tools/quibrun/option_values.h"

namespace quibrun {

// Plays the recording opened last to its end. A recording that leaves its
// course fails with the player's message, which names the frame.
int runUntilRzxEnd(Runner& r, const char*) {
    MachineState& m = r.m();
    if (!m.rzxPlayer) {
        std::fprintf(stderr, "quibrun: --until-rzx-end: no recording is playing (--open a .rzx "
                             "first)\n");
        return 2;
    }
    // The player is kept through this shared pointer because the loop ends once m.rzxPlayer is
    // empty; the frame count and final state are read from this copy afterwards.
    const std::shared_ptr<quib::RzxPlayer> player = m.rzxPlayer;
    const auto begin = std::chrono::steady_clock::now();
    while (m.rzxPlayer) r.runFrames(1);
    const uint32_t frames = player->framesPlayed.load();
    if (r.bench) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        // Zero elapsed seconds gives 0 frames/s rather than a division by zero; for example, 500
        // frames in 2 s is 250 frames/s, shown as 5.0x real time at 50 frames a second.
        const double fps = seconds > 0 ? double(frames) / seconds : 0;
        std::printf("bench: %s, contention %s, recording played: %u frames in %.3f s, "
                    "%.0f frames/s, %.1fx real time\n",
                    quib::ModelName(m.model), m.bSlowMemory ? "on" : "off", frames, seconds, fps,
                    fps / kRealFramesPerSecond);
    }
    if (player->state.load() == quib::RzxPlayState::OutOfStep) {
        std::fprintf(stderr, "quibrun: %s\n", player->message.c_str());
        return 1;
    }
    return 0;
}

int recordRzx(Runner& r, const char* path) {
    MachineState& m = r.m();
    // A recording that is already running is finished first; if it cannot be written, the new one
    // is not started and the status is 1.
    if (m.rzxRecorder && !quib::FinishRzxRecording(m)) {
        std::fprintf(stderr, "quibrun: the recording before could not be written\n");
        return 1;
    }
    quib::StartRzxRecording(m, path);
    return 0;
}

int stopRzx(Runner& r, const char*) {
    MachineState& m = r.m();
    if (!m.rzxRecorder) {
        std::fprintf(stderr, "quibrun: --stop-rzx: nothing is being recorded\n");
        return 2;
    }
    // The path is copied before finishing, so the error message below can still name the file.
    const std::filesystem::path file = m.rzxRecorder->file;
    if (!quib::FinishRzxRecording(m)) {
        // An empty problem leaves out the colon and the detail.
        const std::string problem = writeProblem(file.string());
        std::fprintf(stderr, "quibrun: cannot write %s%s%s\n", file.c_str(),
                     problem.empty() ? "" : ": ", problem.c_str());
        return 1;
    }
    return 0;
}

int rollBackRzx(Runner& r, const char*) {
    // Status 2 means there was nothing to act on, as in the other actions here; 1 means a write
    // failed.
    if (!quib::RollBackRzx(r.m())) {
        std::fprintf(stderr, "quibrun: --rollback-rzx: nothing is being recorded\n");
        return 2;
    }
    return 0;
}

} // namespace quibrun
