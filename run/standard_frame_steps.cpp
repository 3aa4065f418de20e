#include "run/standard_frame_steps.h"

#include "files/rzx_recorder.h"

#include "disk/disk_image.h"
#include "input/joystick.h"
#include "input/key_mapping.h"
#include "input/pc_typing.h"
#include "machine/reset.h"
#include "run/machine_frame.h"
#include "sound/sound_frame.h"
#include "sound/sound_output.h"
#include "video/video_tick.h"

namespace quib {

namespace {

ProgramParts& partsOf(void* context) {
    return *static_cast<ProgramParts*>(context);
}

} // namespace

void ApplyMachineSettings(MachineState& m, const Settings& s) {
    m.bHighVideo = s.bHighVideo != 0;
    m.bWindowBorder = s.bWindowBorder != 0;
    m.bHighColor = s.bHighColor != 0;
    m.bSlowMemory = s.bSlowMemory != 0;
    m.bMatrixEffect = s.bMatrixEffect != 0;
    SetLateTiming(m, s.bLateTiming != 0);
    m.diskState.bTwoDrives = s.bTwoDrives != 0;
    m.tape.dwTapeByteTicks = s.dwTapeByteTicks;
    const auto model = MachineModel(s.iZXModel.load());
    if (IsKnownModel(model)) m.iZXModel = model; // an unknown code keeps the default
}

void SetConfiguredModel(Settings& settings, MachineState& m, MachineModel model) {
    settings.iZXModel = model;
    m.iZXModel = model;
}

FrameSteps StandardFrameSteps(ProgramParts& parts) {
    FrameSteps s;
    s.context = &parts;
    s.joystickSetUp = [](void* c) {
        auto& p = partsOf(c);
        JoystickSetUp(p.input, p.settings, p.host);
    };
    s.prepareFiles = [](void* c) { CloseAllDisks(partsOf(c).machine.diskState); };
    s.soundSetUp = [](void* c, void*) {
        auto& p = partsOf(c);
        SoundSetUp(p.machine, p.settings, p.host);
    };
    s.soundPause = [](void* c) {
        auto& p = partsOf(c);
        SoundPause(p.machine, p.settings, p.host);
    };
    s.soundResume = [](void* c) {
        auto& p = partsOf(c);
        SoundResume(p.machine, p.settings, p.host);
    };
    s.showPaused = [](void* c, bool paused, bool redraw) {
        auto& p = partsOf(c);
        ShowPaused(p.machine, p.host, paused, redraw);
    };
    s.soundStep = [](void* c) {
        auto& p = partsOf(c);
        SoundFrameTick(p.machine, p.settings, p.host);
    };
    s.videoStep = [](void* c) {
        auto& p = partsOf(c);
        VideoFrameTick(p.machine, p.settings, p.host);
    };
    s.joystickStep = [](void* c) {
        auto& p = partsOf(c);
        JoystickPoll(p.input, p.machine, p.settings, p.host);
    };
    s.shiftStep = [](void* c) {
        auto& p = partsOf(c);
        SampleShiftKeys(p.input, p.machine, p.settings, p.host);
    };
    s.typingStep = [](void* c) {
        auto& p = partsOf(c);
        PcTypingFrame(p.input.typing, p.machine);
    };
    // The tape's clock moves back with tstate at the frame end; doing it here,
    // under the lock, keeps the tape state away from the other thread.
    s.runFrame = [](void* c) {
        auto& p = partsOf(c);
        RunMachineFrame(p.machine);
        if (p.history) CaptureFrame(*p.history, p.machine);
    };
    s.stepBack = [](void* c) {
        auto& p = partsOf(c);
        if (!p.history || !StepBack(*p.history, p.machine)) return false;
        // A recording goes back with the machine, to the very frame.
        RewindRzxRecording(p.machine, 1);
        return true;
    };
    // The frame's sound is made as always, so the AY moves on exactly as
    // heard, and then goes nowhere.
    s.quietSoundStep = [](void* c) {
        auto& p = partsOf(c);
        Host quiet = p.host;
        quiet.soundWriteStream = nullptr;
        SoundFrameTick(p.machine, p.settings, quiet);
    };
    s.unseenVideoStep = [](void* c) {
        auto& p = partsOf(c);
        Host unseen = p.host;
        unseen.getDisplayMode = nullptr; // no display: FLASH and the border move on, unrendered
        VideoFrameTick(p.machine, p.settings, unseen);
    };
    // The streams start again from silence instead of replaying what they
    // held when the sound paused.
    s.soundUnmuted = [](void* c) { partsOf(c).machine.sound.output.streamsStale = true; };
    return s;
}

} // namespace quib
