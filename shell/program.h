#pragma once
// The desktop program without its windows: the machine, the settings with the
// recent files, the input and file state, the services the engine calls and
// the emulation thread. The shell adds its desktop services to `host` before
// the emulation is made; nothing here knows Qt.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "files/file_door.h"
#include "host/host.h"
#include "host/settings.h"
#include "input/input_state.h"
#include "machine/machine_state.h"
#include "platform/headless_host.h"
#include "platform/registry_file.h"
#include "platform/sdl_joystick.h"
#include "platform/sdl_sound.h"
#include "run/emulation_thread.h"
#include "run/standard_frame_steps.h"

namespace quib {

struct QtHost; // the desktop's services, when the program has a window

struct Program {
    // The settings live in `settingsFile`; an empty path keeps them in memory.
    explicit Program(std::filesystem::path settingsFile = SettingsFilePath());
    ~Program(); // the emulation stops before anything it uses goes
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    std::unique_ptr<MachineState> machineStorage = std::make_unique<MachineState>();
    MachineState& machine = *machineStorage;
    Settings settings;
    RecentFiles recentFiles;
    InputState input;
    FileState files;
    // The settings store and the clock; sound and joysticks until the desktop's
    // own devices are installed by InstallDeviceServices.
    HeadlessHost devices;
    Host deviceServices; // the devices' own services, bound to `devices`
    // The desktop's sound device and joysticks, once InstallDesktopDevices chose them.
    SdlSound sdlSound;
    SdlJoysticks sdlJoysticks;
    // Every service the engine calls. Complete before MakeEmulation.
    Host host;
    QtHost* desktop = nullptr;
    // The frames the rewind goes back through; its depth follows dwRewindSeconds.
    MachineHistory history;
    ProgramParts parts{machine, settings, host, input, &history};
    FrameSteps standardSteps; // the engine's per-frame work, which the program's steps call
    // Told of every file opened or saved (the recent-file list), when set.
    std::function<void(const std::string& fileName)> addRecentFile;
    // The window's parts of the frame cycle, when set; both run on the
    // emulation thread.
    std::function<void(const EmulationStatistics&)> showStatistics;
    std::function<void()> refreshStatus;

    // Where the quick-save slots live: beside the settings file. Empty when
    // the settings are kept in memory only.
    std::filesystem::path slotsFolder;

    std::unique_ptr<Emulation> emulation; // last: it stops first

    FileContext fileContext();
};

// Points the sound, joystick, modifier-key and clock services of the program's
// Host at its devices. The one place where the sound and joystick backends are
// chosen.
void InstallDeviceServices(Program& p);

// The real sound device and joysticks in place of the silent ones: the
// desktop program calls it, tests keep the devices they can watch. Call before
// MakeEmulation.
void InstallDesktopDevices(Program& p);

// Reads the settings and the recent files from the store and hands the
// machine the settings it reads itself.
void LoadProgramSettings(Program& p);
// The rewind's depth as dwRewindSeconds has it. Call with the emulation paused.
void ApplyRewindDepth(Program& p);

// Writes them back (bSaveSettings decides how much).
void SaveProgramSettings(Program& p);

// Makes the emulation with the program's frame steps (the current file is
// opened at start) and makes the configured model the live one. Call once,
// with `host` complete.
void MakeEmulation(Program& p);

// Shut-down: stops the thread and waits for it. Safe to call again.
void StopProgram(Program& p);

} // namespace quib
