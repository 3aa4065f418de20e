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
}

void runCycle(Emulation& e) {
    const FrameSteps& s = e.steps;
    e.pacing.frameLength = e.machine.timing.frameLength;
    e.pacing.cpuClock = e.machine.timing.cpuClock;
    WaitForFrame(e.pacing, e.host, e.pacingStyle.load(kRelaxed), e.settings.dwCycleMS.load(),
                 &e.stopRequest);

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
    timed(e, s.soundStep, e.sndTicks);
    call(s, s.videoStep);
    timed(e, s.joystickStep, e.joyTicks);
    if (e.settings.bBothSHIFTs.load()) call(s, s.shiftStep);
    call(s, s.typingStep);
    // No 3 T-states for the frame's first opcode fetch here: the core charges
    // every fetch in full itself.
    timed(e, s.runFrame, e.z80Ticks);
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
    call(s, s.soundResume);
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
    return st;
}

} // namespace quib
