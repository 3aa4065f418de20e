/*
 * Builds an Emulation whose frame steps are lambdas bound to this fixture through a void* context,
 * so tests can watch what the emulation thread does. The time-taking steps go through step(). It
 * can first probe the emulation lock from a third thread, then moves the fake clock on by the
 * step's set microseconds. The run step also counts frames and raises stopRequest when the count
 * reaches stopAfter. Set-up steps append to a mutex-guarded log, while the pause, resume and
 * display steps bump atomic counters or record statistics. The steps read the fields while the
 * emulation thread runs, so set them before starting it.
 */
#pragma once
// An emulation whose frame steps are stand-ins that log, take fake time and
// count frames.
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "run/emulation_thread.h"
#include "tests/run/fake_clock.h"

namespace quib::test {

struct EmulationFixture {
    FakeClock clock;
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();
    Settings settings;

    // Fake time each step takes, in microseconds.
    uint64_t soundUs = 0, videoUs = 0, joystickUs = 0, runUs = 0;
    bool probeLock = false; // log whether another thread could take the lock in each step
    // With the default 0 the run step never raises stopRequest, because the pre-incremented count
    // starts at 1.
    int stopAfter = 0;      // frames after which the run step asks the thread to stop
    bool openFileResult = false;

    std::atomic<int> frames{0};
    std::atomic<int> soundPauses{0}, soundResumes{0}, pausedShown{0}, runningShown{0};
    struct Shown {
        int frames;
        uint64_t ms;
        EmulationStatistics statistics;
    };
    // Tests read it only after joining the thread.
    std::vector<Shown> shown; // emulation thread only

    std::unique_ptr<Emulation> emulation;

    // Frames 20 ms apart give the 50 frames a second that the statistics tests expect.
    EmulationFixture() { settings.dwCycleMS = 20; }
    // Reset in the body so the emulation goes before logMutex_ and log_, which are declared after
    // it and would otherwise be destroyed first while its steps could still log.
    ~EmulationFixture() { emulation.reset(); }

    Emulation& make() {
        // The steps carry this fixture's address as their context, so the fixture must stay in
        // place for as long as the emulation lives.
        emulation = std::make_unique<Emulation>(*m, settings, clock.host(), steps());
        return *emulation;
    }

    void log(std::string entry) {
        std::lock_guard lock(logMutex_);
        log_.push_back(std::move(entry));
    }
    std::vector<std::string> logged() {
        std::lock_guard lock(logMutex_);
        return log_;
    }

  private:
    std::mutex logMutex_;
    std::vector<std::string> log_;

    static EmulationFixture& self(void* c) { return *static_cast<EmulationFixture*>(c); }

    // Whether another thread could take the lock at this moment.
    bool lockFree() {
        Emulation& e = *emulation;
        // The try runs on a separate thread, since the question is whether a thread other than the
        // emulation thread could take the lock; get() blocks until it answers.
        return std::async(std::launch::async,
                          [&e] {
                              const bool free = e.emulationLock.try_lock();
                              // Released at once, so the probe never holds the lock against the
                              // emulation.
                              if (free) e.emulationLock.unlock();
                              return free;
                          })
            .get();
    }
    void step(const char* name, uint64_t us) {
        // Entries read like "run:locked", which the ordering test compares against.
        if (probeLock) log(std::string(name) + (lockFree() ? ":free" : ":locked"));
        clock.now += us;
    }

    FrameSteps steps() {
        FrameSteps s;
        s.context = this;
        s.joystickSetUp = [](void* c) { self(c).log("joystickSetUp"); };
        s.prepareFiles = [](void* c) { self(c).log("prepareFiles"); };
        s.soundSetUp = [](void* c, void* window) {
            self(c).log("soundSetUp " + std::to_string(reinterpret_cast<uintptr_t>(window)));
        };
        s.openCurrentFile = [](void* c) {
            self(c).log("openCurrentFile");
            return self(c).openFileResult;
        };
        s.soundPause = [](void* c) { ++self(c).soundPauses; };
        s.soundResume = [](void* c) { ++self(c).soundResumes; };
        s.showPaused = [](void* c, bool paused, bool redraw) {
            ++(paused ? self(c).pausedShown : self(c).runningShown);
        };
        s.showStatistics = [](void* c, const EmulationStatistics& st) {
            EmulationFixture& f = self(c);
            // Records how many frames had run and the clock's milliseconds at the moment the
            // statistics were shown.
            f.shown.push_back({f.frames.load(), f.clock.ms(), st});
        };
        s.tapeFrameEnd = [](void* c) { self(c).step("tape", 0); };
        s.refreshStatus = [](void* c) { self(c).step("status", 0); };
        s.soundStep = [](void* c) { self(c).step("sound", self(c).soundUs); };
        s.videoStep = [](void* c) { self(c).step("video", self(c).videoUs); };
        s.joystickStep = [](void* c) { self(c).step("joystick", self(c).joystickUs); };
        s.shiftStep = [](void* c) { self(c).step("shift", 0); };
        s.runFrame = [](void* c) {
            EmulationFixture& f = self(c);
            f.step("run", f.runUs);
            // Raised from inside the frame step, so the thread ends after exactly stopAfter
            // frames.
            if (++f.frames == f.stopAfter) f.emulation->stopRequest = true;
        };
        return s;
    }
};

} // namespace quib::test
