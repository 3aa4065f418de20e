#pragma once
// The emulation thread: one Spectrum frame per cycle, paced against the host's
// clock, sharing the machine with the user-interface thread through one
// recursive lock (emulationLock). The program hands it the machine and the
// per-frame steps (run/standard_frame_steps.h); the user-interface thread
// reaches the machine only between PauseEmulation and ResumeEmulation.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "host/host.h"
#include "host/settings.h"
#include "machine/machine_state.h"
#include "run/pacing.h"

namespace quib {

// The timing sums of the current one-second interval, in counter ticks.
struct EmulationStatistics {
    uint64_t cpu = 0; // whole frame under the lock
    uint64_t z80 = 0; // RunFrame
    uint64_t snd = 0; // sound step
    uint64_t joy = 0; // joystick step
    uint64_t counterFrequency = 0;
    uint64_t frames = 0;      // frames run (or stepped back)
    bool fastForward = false; // fast-forward was held at the end of the interval
};

// The work around the frames, wired in by the program. Every slot receives
// `context`; a null slot is skipped.
struct FrameSteps {
    void* context = nullptr;

    // Start-up, in StartEmulation, in this order.
    void (*joystickSetUp)(void* context) = nullptr;
    // Releases disk images still open and prepares the file buffers and the default tape.
    void (*prepareFiles)(void* context) = nullptr;
    void (*soundSetUp)(void* context, void* window) = nullptr; // only when bSound is on
    // Opens the current file, if there is one. False when there is none or it
    // failed to open (the step forgets the name): the screen then shows noise.
    bool (*openCurrentFile)(void* context) = nullptr;

    // Pause and resume, and the thread's start.
    void (*soundPause)(void* context) = nullptr;
    void (*soundResume)(void* context) = nullptr;
    void (*showPaused)(void* context, bool paused, bool redraw) = nullptr;

    // Once a second, outside the lock, before the accumulators are cleared.
    void (*showStatistics)(void* context, const EmulationStatistics& statistics) = nullptr;

    // Every cycle, outside the lock, after the wait.
    void (*tapeFrameEnd)(void* context) = nullptr;  // the tape's time moves back a frame
    void (*refreshStatus)(void* context) = nullptr; // the status bar without the load

    // Every cycle under the lock, in this order. The frame shown and heard is
    // the one emulated in the previous cycle.
    void (*soundStep)(void* context) = nullptr;    // timed into snd
    void (*videoStep)(void* context) = nullptr;    // renders and presents
    void (*joystickStep)(void* context) = nullptr; // timed into joy
    void (*shiftStep)(void* context) = nullptr;    // only when bBothSHIFTs is on
    void (*typingStep)(void* context) = nullptr;   // typed characters into the keyboard
    void (*runFrame)(void* context) = nullptr;     // timed into z80

    // Rewind and fast-forward. While rewinding, stepBack takes the place of
    // runFrame: the machine goes back a frame (false at the oldest frame
    // kept, where it stays). While either runs, quietSoundStep takes the place
    // of soundStep (the frame's sound is made and dropped), and between the
    // frames fast-forward shows, unseenVideoStep takes the place of videoStep.
    bool (*stepBack)(void* context) = nullptr;
    void (*quietSoundStep)(void* context) = nullptr;
    void (*unseenVideoStep)(void* context) = nullptr;
    void (*soundUnmuted)(void* context) = nullptr; // sound is heard again
};

// Fast-forward shows at most one frame in this many milliseconds (a
// display's refresh).
constexpr uint32_t kFastForwardShowMs = 16;

// The emulation: the lock, the thread and its pacing. Fields read by other
// threads without the lock are atomic; the rest belong to the emulation thread.
struct Emulation {
    Emulation(MachineState& machine, Settings& settings, const Host& host, FrameSteps steps = {});
    ~Emulation(); // stops the thread and waits for it
    Emulation(const Emulation&) = delete;
    Emulation& operator=(const Emulation&) = delete;

    MachineState& machine;
    Settings& settings;
    const Host host;
    const FrameSteps steps;

    // Held by the emulation thread for each frame, and by the user interface
    // while it changes the machine or keeps the emulation paused.
    std::recursive_mutex emulationLock;
    std::atomic<bool> paused{false};
    std::atomic<bool> stopRequest{false};
    std::atomic<PacingStyle> pacingStyle{PacingStyle::Responsive};
    std::atomic<uint64_t> counterFrequency{0};

    // Accumulators, in counter ticks.
    std::atomic<uint64_t> cpuTicks{0};
    std::atomic<uint64_t> z80Ticks{0};
    std::atomic<uint64_t> sndTicks{0};
    std::atomic<uint64_t> joyTicks{0};

    // Held keys: run backwards at real speed, or forwards as fast as the host allows.
    std::atomic<bool> rewinding{false};
    std::atomic<bool> fastForward{false};
    std::atomic<uint64_t> frameCount{0}; // frames of the current interval

    // Emulation thread only.
    bool muted = false;     // rewinding or fast-forwarding: the sound is paused
    uint64_t lastShown = 0; // counter value of the last frame fast-forward showed
    Pacing pacing;
    uint64_t statisticsStart = 0;
    uint64_t frameStart = 0;

    std::thread thread;
};

// Makes the configured model the live one. The lock exists with the Emulation.
void InitEmulationLock(Emulation& e);

// Start-up: the live model, the counter, joystick, files and sound, the
// machine switched on (reset, ROMs, handler set, memory map), the current
// file or a screen of noise, then the thread and the multitasking mode.
void StartEmulation(Emulation& e, void* window);

// Starts the thread alone, for a machine that is already running. Does nothing
// when it runs already or a stop was requested.
void StartEmulationThread(Emulation& e);

// Holds the lock on behalf of a pause (waiting for the frame in progress).
// Does nothing when paused already or stopping. Pause and resume must come
// from the same thread.
void PauseEmulation(Emulation& e);
void ResumeEmulation(Emulation& e);

// Ends the thread's loop and waits for the thread; releases a pause first, so
// call it from the thread that paused (the user interface). Afterwards pause
// and resume do nothing.
void StopEmulation(Emulation& e);

// Applies multitasking mode `mode` (iMLTB): 0 and 2 pace smoothly, 1 and 3
// responsively. Modes 2 and 3 ask for high process priority, which this
// platform does not give: they are refused (false) and nothing changes.
bool SetMultitaskingMode(Emulation& e, int32_t mode);
int32_t GetMultitaskingMode(const Emulation& e);

// The statistics accumulated so far in this second.
EmulationStatistics ReadStatistics(const Emulation& e);

} // namespace quib
