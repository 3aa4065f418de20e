#pragma once
// The per-frame work of the program, wired into the emulation thread: sound,
// video, joystick, Shift keys, the processor and the tape clock, and the
// history of the frames for the rewind.
#include "input/input_state.h"
#include "run/emulation_thread.h"
#include "run/history.h"

namespace quib {

struct ProgramParts {
    MachineState& machine;
    Settings& settings;
    const Host& host;
    InputState& input;
    // Captured after every frame and stepped back through by the rewind; none
    // without it.
    MachineHistory* history = nullptr;
};

// The steps for `parts`, which must outlive the emulation they are given to.
FrameSteps StandardFrameSteps(ProgramParts& parts);

// Copies into the machine the settings it reads itself, the configured model included.
void ApplyMachineSettings(MachineState& m, const Settings& settings);

// Makes `model` the configured one: the setting and the machine's copy of it,
// which opens and resets read. The live model (m.model) follows at the next reset.
void SetConfiguredModel(Settings& settings, MachineState& m, MachineModel model);

} // namespace quib
