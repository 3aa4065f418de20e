#include "run/emulation_thread.h"

#include "core/z80.h"
#include "machine/reset.h"
#include "run/start_machine.h"

namespace quib {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

void call(const FrameSteps& s, void (*step)(void*)) {
    if (step) step(s.context);
}

// Runs `step` and adds the counter ticks it took to `sum`.
void timed(Emulation& e, void (*step)(void*), std::atomic<uint64_t>& sum) {
    if (!step) return;
    const uint64_t begin = ReadCounter(e.host);
    step(e.steps.context);
    sum.fetch_add(ReadCounter(e.host) - begin, kRelaxed);
}

bool stopping(const Emulation& e) {
    return e.stopRequest.load(kRelaxed);
}

void setUpThread(Emulation& e) {
    const FrameSteps& s = e.steps;
    SleepMilliseconds(e.host, 100);
    std::lock_guard lock(e.emulationLock);
    e.pacing.responsiveDue = ReadTickCount(e.host);
    call(s, s.soundResume);
    if (s.showPaused) s.showPaused(s.context, false, false);
    SleepMilliseconds(e.host, 20);
    e.statisticsStart = ReadCounter(e.host);
    // Lets the counter move on, so the first interval is not empty.
    if (e.pacing.counterFrequency) {
        while (ReadCounter(e.host) - e.statisticsStart <= e.pacing.counterCorrection &&
               !stopping(e)) {
        }
    }
    e.pacing.smoothDue = ReadCounter(e.host);
}

void showStatistics(Emulation& e) {
    const FrameSteps& s = e.steps;
    if (s.showStatistics) s.showStatistics(s.context, ReadStatistics(e));
    e.cpuTicks.store(0, kRelaxed);
    e.z80Ticks.store(0, kRelaxed);
    e.sndTicks.store(0, kRelaxed);
    e.joyTicks.store(0, kRelaxed);
    e.frameCount.store(0, kRelaxed);
}

// Rewind and fast-forward are silent: the device pauses while either runs.
// Called under the lock.
void followMute(Emulation& e, bool mute) {
    const FrameSteps& s = e.steps;
    if (mute == e.muted) return;
    e.muted = mute;
    if (mute) {
        call(s, s.soundPause);
    } else {
        call(s, s.soundUnmuted);
        call(s, s.soundResume);
    }
}

// Fast-forward shows a frame only when the display can have shown the last.
bool showThisFrame(Emulation& e, bool fast) {
    if (!fast || !e.steps.unseenVideoStep || !e.pacing.counterFrequency) return true;
    const uint64_t now = ReadCounter(e.host);
    if (now - e.lastShown < e.pacing.counterFrequency * kFastForwardShowMs / 1000) return false;
    e.lastShown = now;
    return true;
}

void runCycle(Emulation& e) {
    const FrameSteps& s = e.steps;
    const bool back = e.rewinding.load(kRelaxed) && s.stepBack;
    const bool fast = e.fastForward.load(kRelaxed) && !back;
    // Fast-forward does not wait; the pacing forgets the lateness when it
    // ends, so the set speed returns without a burst of catch-up frames.
    e.pacing.frameLength = e.machine.timing.frameLength;
    e.pacing.cpuClock = e.machine.timing.cpuClock;
    WaitForFrame(e.pacing, e.host, e.pacingStyle.load(kRelaxed),
                 fast ? 0 : e.settings.dwCycleMS.load(), &e.stopRequest);

    // Without a counter there is no interval to measure, and no statistics.
    const uint64_t now = ReadCounter(e.host);
    if (e.pacing.counterFrequency &&
        (now - e.statisticsStart) + e.pacing.counterCorrection >= e.pacing.counterFrequency) {
        e.statisticsStart = now;
        showStatistics(e);
    }
    call(s, s.tapeFrameEnd);
    call(s, s.refreshStatus);

    std::lock_guard lock(e.emulationLock);
    if (stopping(e)) return; // stopped while waiting for a pause to end
    e.frameStart = ReadCounter(e.host);
    followMute(e, back || fast);
    timed(e, e.muted && s.quietSoundStep ? s.quietSoundStep : s.soundStep, e.sndTicks);
    call(s, showThisFrame(e, fast) ? s.videoStep : s.unseenVideoStep);
    timed(e, s.joystickStep, e.joyTicks);
    if (back) {
        // Typed keys and the Shift keys wait for the machine to run forwards.
        const uint64_t begin = ReadCounter(e.host);
        s.stepBack(s.context);
        e.z80Ticks.fetch_add(ReadCounter(e.host) - begin, kRelaxed);
    } else {
        if (e.settings.bBothSHIFTs.load()) call(s, s.shiftStep);
        call(s, s.typingStep);
        // No 3 T-states for the frame's first opcode fetch here: the core
        // charges every fetch in full itself.
        timed(e, s.runFrame, e.z80Ticks);
    }
    e.frameCount.fetch_add(1, kRelaxed);
    e.cpuTicks.fetch_add(ReadCounter(e.host) - e.frameStart, kRelaxed);
}

void emulationThread(Emulation& e) {
    setUpThread(e);
    while (!stopping(e)) runCycle(e);
}

} // namespace

Emulation::Emulation(MachineState& m, Settings& s, const Host& h, FrameSteps fs)
    : machine(m), settings(s), host(h), steps(fs) {}

Emulation::~Emulation() {
    StopEmulation(*this);
}

void InitEmulationLock(Emulation& e) {
    std::lock_guard lock(e.emulationLock);
    e.machine.model = e.machine.iZXModel;
}

void StartEmulation(Emulation& e, void* window) {
    const FrameSteps& s = e.steps;
    InitEmulationLock(e);
    const uint64_t frequency = ReadCounterFrequency(e.host);
    e.pacing.counterFrequency = frequency;
    e.pacing.counterCorrection = kCounterCorrection;
    e.counterFrequency.store(frequency, kRelaxed);

    call(s, s.joystickSetUp);
    call(s, s.prepareFiles);
    if (e.settings.bSound.load()) {
        if (s.soundSetUp) s.soundSetUp(s.context, window);
        call(s, s.soundPause);
    }
    {
        std::lock_guard lock(e.emulationLock);
        StartMachine(e.machine);
        if (!s.openCurrentFile || !s.openCurrentFile(s.context)) FillStartupScreen(e.machine);
    }
    StartEmulationThread(e);
    SetMultitaskingMode(e, e.settings.iMLTB.load()); // a refused mode stays unapplied, silently
}

void StartEmulationThread(Emulation& e) {
    if (e.thread.joinable() || stopping(e)) return;
    if (!e.pacing.counterFrequency) {
        e.pacing.counterFrequency = ReadCounterFrequency(e.host);
        e.counterFrequency.store(e.pacing.counterFrequency, kRelaxed);
    }
    e.thread = std::thread(emulationThread, std::ref(e));
}

void PauseEmulation(Emulation& e) {
    if (e.paused.load(kRelaxed) || stopping(e)) return;
    const FrameSteps& s = e.steps;
    e.emulationLock.lock();
    call(s, s.soundPause);
    if (s.showPaused) s.showPaused(s.context, true, false);
    e.paused.store(true, kRelaxed);
}

void ResumeEmulation(Emulation& e) {
    if (!e.paused.load(kRelaxed) || stopping(e)) return;
    const FrameSteps& s = e.steps;
    // Sound and display are told while the lock is still ours, so their
    // services never run alongside a frame.
    // Rewind and fast-forward keep the sound paused until they end.
    if (!e.muted) call(s, s.soundResume);
    if (s.showPaused) s.showPaused(s.context, false, false);
    e.paused.store(false, kRelaxed);
    e.emulationLock.unlock();
}

void StopEmulation(Emulation& e) {
    e.stopRequest.store(true, kRelaxed);
    if (e.paused.load(kRelaxed)) {
        e.paused.store(false, kRelaxed);
        e.emulationLock.unlock();
    }
    if (e.thread.joinable() && e.thread.get_id() != std::this_thread::get_id()) e.thread.join();
}

bool SetMultitaskingMode(Emulation& e, int32_t mode) {
    // High priority is not offered here, as on the NT family.
    if (mode > 1) return false;
    e.settings.iMLTB.store(mode);
    if (mode == 0 || mode == 2)
        e.pacingStyle.store(PacingStyle::Smooth, kRelaxed);
    else if (mode == 1 || mode == 3)
        e.pacingStyle.store(PacingStyle::Responsive, kRelaxed);
    // Process and thread priorities stay the system's defaults.
    return true;
}

int32_t GetMultitaskingMode(const Emulation& e) {
    return e.settings.iMLTB.load();
}

EmulationStatistics ReadStatistics(const Emulation& e) {
    EmulationStatistics st;
    st.cpu = e.cpuTicks.load(kRelaxed);
    st.z80 = e.z80Ticks.load(kRelaxed);
    st.snd = e.sndTicks.load(kRelaxed);
    st.joy = e.joyTicks.load(kRelaxed);
    st.counterFrequency = e.counterFrequency.load(kRelaxed);
    st.frames = e.frameCount.load(kRelaxed);
    st.fastForward = e.fastForward.load(kRelaxed);
    return st;
}

} // namespace quib
