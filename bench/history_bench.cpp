// The cost of the rewind history on busy machines: the capture after every
// frame against the frame's own work, the memory sixty seconds take, and how
// long stepping back one frame takes.
//
//   history_bench [seconds]   (default 60)
//
// A frame's work here is the processor, the sound synthesis and the video
// step without a display (no rendering), so the capture's share is, if
// anything, larger than on the emulation thread with a window.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "automation/typing.h"
#include "bench/cpu_seconds.h"
#include "files/file_door.h"
#include "platform/headless_host.h"
#include "run/history.h"
#include "run/machine_frame.h"
#include "run/start_machine.h"
#include "sound/sound_frame.h"
#include "video/video_tick.h"

namespace {

using namespace quib;

// Joined by plain string concatenation with a file name in open, so the trailing slash is what
// separates the folder from the name.
const std::string kSoftware = std::string(QUIB_TESTDATA_DIR) + "/corpus/software/";

// Members are initialised in declaration order, so headless must stay above host, which is built
// from it; frame, open and type all share this one machine and its settings.
struct Rig {
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();
    Settings settings;
    HeadlessHost headless{std::filesystem::path()};
    Host host = headless.host();
    FileState files;

    // Sound is switched on in the settings before the first frame, the file buffers are set up
    // before any open can use them, and 150 frames run before a scene starts.
    explicit Rig(MachineModel model) {
        settings.bSound = 1;
        m->iZXModel = model;
        m->bSlowMemory = true;
        StartMachine(*m);
        FileContext c{*m, host, settings, files, {}};
        InitFileBuffers(c);
        frames(150);
    }
    // Sound, video, then the processor: these three calls are what run times as a frame's work,
    // with no rendering to a display.
    void frame() {
        SoundFrameTick(*m, settings, host);
        VideoFrameTick(*m, settings, host);
        RunMachineFrame(*m);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    bool open(const std::string& name) {
        FileContext c{*m, host, settings, files, {}};
        return OpenFileByName(c, kSoftware + name, 0);
    }
    // Any text ParseKeys rejects aborts the bench rather than measuring a scene that typed the
    // wrong keys; TypeKeys advances the machine through the callback, so each typed frame also
    // gets its sound and video steps.
    void type(const char* text) {
        std::vector<KeyChord> chords;
        std::string error;
        if (!ParseKeys(text, chords, error)) std::abort();
        TypeKeys(*m, chords, {}, [this](MachineState&) { frame(); });
    }
};

struct Scene {
    const char* name;
    MachineModel model;
    std::function<void(Rig&)> start;
};

const Scene kScenes[] = {
    {"48K BASIC poking the screen, border stripes", Model48K,
     [](Rig& r) { r.type("10 fi=0{SS+F}6911:oi+16384,i:bi/988:ni:g10\nr\n"); }},
    {"128 game with AY music (impossamal128)", Model128,
     [](Rig& r) {
         // The open's result is not checked: a missing file leaves the machine idling, and the
         // figures come out anyway.
         r.open("impossamal128-RC2.tap");
         // 1200 frames pass after the open before "1" is typed.
         r.frames(1200);
         r.type("1");
     }},
    {"48K loading a TZX through the signal (countdown-demo)", Model48K,
     [](Rig& r) { r.open("countdown-demo.tzx"); }},
    {"+3 booting a disk (msnampac)", ModelPlus3, [](Rig& r) { r.open("msnampac_a358e68.dsk"); }},
};

void run(const Scene& scene, uint32_t seconds) {
    Rig r(scene.model);
    scene.start(r);
    MachineHistory h;
    SetHistoryDepth(h, seconds);
    // The loop captures as many frames as the depth set above holds, so the memory figure is that
    // of a full history.
    const uint32_t frames = seconds * kHistoryFramesPerSecond;
    double work = 0, capture = 0, worstCapture = 0;
    for (uint32_t i = 0; i < frames; ++i) {
        const double t0 = CpuSeconds();
        r.frame();
        const double t1 = CpuSeconds();
        CaptureFrame(h, *r.m);
        const double t2 = CpuSeconds();
        work += t1 - t0;
        capture += t2 - t1;
        // The worst single capture is kept beside the average, since one slow capture can cost a
        // frame its deadline even when the mean is small.
        worstCapture = std::max(worstCapture, t2 - t1);
    }
    // Size and frame count are read before the step-back loop below, which stops after 500 steps
    // or once HistoryFrames reaches zero.
    const size_t bytes = HistoryBytes(h);
    const uint32_t kept = HistoryFrames(h);

    double back = 0, worstBack = 0;
    uint32_t steps = 0;
    for (; steps < 500 && HistoryFrames(h); ++steps) {
        const double t0 = CpuSeconds();
        StepBack(h, *r.m);
        const double t = CpuSeconds() - t0;
        // Each StepBack restores into the same machine the frames ran on.
        back += t, worstBack = std::max(worstBack, t);
    }
    std::printf("%s\n", scene.name);
    // The first share is capture against the frame's own work; the second divides the mean capture
    // by a 20 ms frame, e.g. 50 us is 0.25%.
    std::printf("  frame work %.3f ms, capture %.1f us (worst %.1f us): %.2f%% of the frame's "
                "work, %.2f%% of a 20 ms frame\n",
                work / frames * 1e3, capture / frames * 1e6, worstCapture * 1e6,
                100 * capture / work, 100 * (capture / frames) / 0.020);
    std::printf("  %u frames kept in %.1f MB\n", kept, bytes / 1048576.0);
    // std::max keeps the average from dividing by zero when no step was taken.
    std::printf("  step back one frame: %.1f us (worst %.1f us) over %u steps\n",
                back / std::max(steps, 1u) * 1e6, worstBack * 1e6, steps);
}

} // namespace

int main(int argc, char** argv) {
    const uint32_t seconds = argc > 1 ? uint32_t(std::atoi(argv[1])) : kHistoryDefaultSeconds;
    for (const Scene& scene : kScenes) run(scene, seconds);
    return 0;
}
