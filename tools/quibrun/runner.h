// The headless runner's machine and everything its actions share: settings,
// the headless host, input, the file door's state, the WAV and screenshot
// outputs and, after --realtime, the emulation thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "automation/wav_file.h"
#include "debug/debugger.h"
#include "files/file_door.h"
#include "input/pc_typing.h"
#include "platform/headless_host.h"
#include "run/emulation_thread.h"
#include "run/history.h"
#include "sound/sound_frame.h"
#include "tools/quibrun/screenshot.h"

namespace quibrun {

using quib::MachineModel;
using quib::MachineState;

// A program's normal speed: one frame every 20 ms.
constexpr double kRealFramesPerSecond = 50.0;

struct Runner {
    std::unique_ptr<MachineState> machine;
    bool contended = true;
    bool bench = false;
    quib::Settings settings;
    quib::HeadlessHost headless{std::filesystem::path()}; // settings in memory only
    quib::Host host = headless.host();
    quib::InputState input;

    // --audio: each frame's sound, mixed, into a WAV file.
    quib::WavWriter wav;
    std::vector<uint8_t> beeperFrame; // waits for the AY block of the same frame
    bool audioRateWarned = false;
    void soundFrameDone() {
        if (wav.isOpen()) quib::SoundFrameTick(*machine, settings, host);
    }

    // --screenshot: when one is coming, every frame is rendered to the display.
    quib::Screenshots screenshots;
    // --rewind: the frames run, once the command line asks for a rewind.
    quib::MachineHistory history;
    void videoFrameDone() {
        screenshots.frameDone(*machine, settings, host);
        quib::CaptureFrame(history, *machine);
    }
    int finish() {
        if (const int status = finishRecording()) return status;
        if (!wav.close()) {
            std::fprintf(stderr, "quibrun: the WAV file could not be written in full\n");
            return 1;
        }
        return 0;
    }

    // --realtime: frames run on the emulation thread, which stays paused
    // between runs so every other action sees a still machine.
    std::atomic<unsigned long long> frameBudget{0};
    std::mutex budgetMutex;
    std::condition_variable budgetDone;
    std::unique_ptr<quib::Emulation> emulation; // last: stops before the rest goes

    ~Runner() {
        if (emulation) quib::StopEmulation(*emulation);
    }

    int finishRecording(); // an input recording still running is written; 1 if it cannot be

    // The per-frame input work, then the frame.
    void stepFrame();
    void runFrames(unsigned long long frames);
    void startRealtime();

    unsigned long long untilFrames = 3000; // --until's limit, set by --frames-max

    // The machine, started as a 48K when no --model came first.
    MachineState& m() {
        if (!machine) start(quib::Model48K);
        return *machine;
    }
    void start(MachineModel model);

    // The file door's state: the current file, drive A's image, the details.
    quib::FileState files;
    quib::FileContext fileContext() { return {m(), host, settings, files, {}}; }
    // --shift, --ctrl: modifier keys held during the next --open.
    uint32_t modifiersForOpen = 0;
    // --cpm-limit: T-states a CP/M program may run before it is stopped.
    unsigned long long cpmLimitMillions = 200000;

    // --break, --step, --trace, --peek, --symbols: the machine's debugger,
    // made on first use, and the trace file.
    std::unique_ptr<quib::debug::Debugger> debugger;
    struct CloseFile {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, CloseFile> trace;
};

} // namespace quibrun
