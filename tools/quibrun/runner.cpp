/*
 * Drives the emulated machine for the actions, either frame by frame on the calling thread or
 * through an emulation thread once startRealtime has run. Both paths use the same per-frame order:
 * joystick, shift keys, typing, the machine frame, then sound and video. In realtime, runFrames
 * sets frameBudget, resumes the thread and waits on budgetDone. Once the frame step has counted
 * the budget down to zero, runFrames pauses the thread again.
 */
#include "tools/quibrun/runner.h"

#include "core/z80.h"
#include "files/rzx_recorder.h"
#include "input/joystick.h"
#include "input/key_mapping.h"
#include "machine/reset.h"
#include "platform/rom_files.h"
#include "run/machine_frame.h"
#include "run/start_machine.h"
#include "sound/sound_frame.h"

namespace quibrun {

void Runner::stepFrame() {
    MachineState& mm = m();
    quib::JoystickPoll(input, mm, settings, host);
    // Both Shift keys are sampled only while that setting is on.
    if (settings.bBothSHIFTs.load()) quib::SampleShiftKeys(input, mm, settings, host);
    quib::PcTypingFrame(input.typing, mm);
    quib::RunMachineFrame(mm);
    soundFrameDone();
    videoFrameDone();
}

int Runner::finishRecording() {
    if (!machine || !machine->rzxRecorder) return 0;
    const std::string file = machine->rzxRecorder->file.string();
    if (quib::FinishRzxRecording(*machine)) return 0;
    std::fprintf(stderr, "quibrun: the recording %s could not be written\n", file.c_str());
    return 1;
}

void Runner::runFrames(unsigned long long frames) {
    if (!emulation) {
        for (unsigned long long i = 0; i < frames; ++i) stepFrame();
        return;
    }
    // With no frames to run, the thread is neither resumed nor paused.
    if (!frames) return;
    frameBudget = frames;
    quib::ResumeEmulation(*emulation);
    {
        std::unique_lock lock(budgetMutex);
        budgetDone.wait(lock, [&] { return frameBudget.load() == 0; });
    }
    quib::PauseEmulation(*emulation);
}

void Runner::start(MachineModel model) {
    if (machine) {
        // An existing machine changes model in place, and its memory handlers are chosen again
        // from its own bSlowMemory.
        quib::ChangeModel(*machine, model, true);
        quib::SelectHandlerSet(*machine, machine->bSlowMemory);
        return;
    }
    machine = std::make_unique<MachineState>();
    machine->iZXModel = model;
    machine->bSlowMemory = contended;
    // ROM files beside the program or on PATH are looked for once.
    machine->roms = quib::FindRomFiles(quib::RomSearchFolders());
    quib::StartMachine(*machine);
    quib::FillStartupScreen(*machine);
    quib::FileContext c = fileContext();
    quib::InitFileBuffers(c);
}

namespace {

Runner& runnerOf(void* context) {
    return *static_cast<Runner*>(context);
}

} // namespace

void Runner::startRealtime() {
    // A second call keeps the thread already running.
    if (emulation) return;
    MachineState& mm = m();
    // A cycle past the budget does nothing, so a run of N frames is exactly N.
    quib::FrameSteps steps;
    steps.context = this;
    steps.joystickStep = [](void* c) {
        Runner& r = runnerOf(c);
        if (r.frameBudget.load()) quib::JoystickPoll(r.input, *r.machine, r.settings, r.host);
    };
    steps.shiftStep = [](void* c) {
        Runner& r = runnerOf(c);
        if (r.frameBudget.load()) quib::SampleShiftKeys(r.input, *r.machine, r.settings, r.host);
    };
    steps.typingStep = [](void* c) {
        Runner& r = runnerOf(c);
        if (r.frameBudget.load()) quib::PcTypingFrame(r.input.typing, *r.machine);
    };
    steps.runFrame = [](void* c) {
        Runner& r = runnerOf(c);
        if (!r.frameBudget.load()) return;
        quib::RunMachineFrame(*r.machine);
        r.soundFrameDone();
        r.videoFrameDone();
        // fetch_sub returns the value before the decrement, so only the step that takes the budget
        // from 1 to 0 wakes runFrames. Notifying under budgetMutex keeps the wake from falling
        // between the waiter's check and its sleep.
        if (r.frameBudget.fetch_sub(1) == 1) {
            std::lock_guard lock(r.budgetMutex);
            r.budgetDone.notify_all();
        }
    };
    // A 20 ms cycle. The thread is created paused, so no frame runs until runFrames grants a
    // budget.
    settings.dwCycleMS = 20;
    emulation = std::make_unique<quib::Emulation>(mm, settings, host, steps);
    quib::SetMultitaskingMode(*emulation, settings.iMLTB.load());
    quib::PauseEmulation(*emulation);
    quib::StartEmulationThread(*emulation);
}

} // namespace quibrun
