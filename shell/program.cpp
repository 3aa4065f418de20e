/*
 * Holds the program's state and connects it to the engine. Program gathers the devices, the Host
 * services table, the settings, the machine and the emulation. Both the Host and the FrameSteps
 * tables carry the Program itself as their context, and the free functions below recover it with
 * programOf. Registry calls are routed on to the devices' own services, while most frame steps
 * forward to the engine's standard steps, with file and status steps added around them.
 * InstallDeviceServices runs in the constructor; InstallDesktopDevices swaps in the SDL sound and
 * joysticks afterwards, and MakeEmulation builds the emulation once.
 */
#include "shell/program.h"

#include "files/rzx_recorder.h"

#include "platform/rom_files.h"

#include <utility>

namespace quib {

namespace {

// The context is always the Program pointer stored by InstallDeviceServices or MakeEmulation.
Program& programOf(void* context) {
    return *static_cast<Program*>(context);
}

HeadlessSound& soundOf(void* context) {
    return programOf(context).devices.sound;
}

SdlSound& sdlSoundOf(void* context) {
    return programOf(context).sdlSound;
}

SdlJoysticks& sdlJoysticksOf(void* context) {
    return programOf(context).sdlJoysticks;
}

HeadlessInput& inputOf(void* context) {
    return programOf(context).devices.input;
}

// The settings store of the devices, reached through the program.
bool readValue(void* c, std::string_view key, std::string_view name, RegistryValue& value) {
    const Host& d = programOf(c).deviceServices;
    return d.readRegistryValue(d.context, key, name, value);
}

bool writeValue(void* c, std::string_view key, std::string_view name, const RegistryValue& value) {
    const Host& d = programOf(c).deviceServices;
    return d.writeRegistryValue(d.context, key, name, value);
}

bool flush(void* c) {
    const Host& d = programOf(c).deviceServices;
    return d.flushRegistry(d.context);
}

// A program step that is the engine's own.
template <void (*FrameSteps::*slot)(void*)> void forward(void* context) {
    const FrameSteps& standard = programOf(context).standardSteps;
    if (void (*step)(void*) = standard.*slot) step(standard.context);
}

} // namespace

// slotsFolder is a "slots" folder beside the settings file, or empty when there is no settings
// file.
Program::Program(std::filesystem::path settingsFile)
    : devices(settingsFile), deviceServices(devices.host()),
      slotsFolder(settingsFile.empty() ? std::filesystem::path()
                                       : settingsFile.parent_path() / "slots") {
    devices.noticeStream = nullptr;
    // ROM images beside the program, in the current folder or on PATH replace the built-in ones.
    machine.roms = FindRomFiles(RomSearchFolders());
    InstallDeviceServices(*this);
}

Program::~Program() {
    StopProgram(*this);
}

FileContext Program::fileContext() {
    return {machine, host, settings, files, addRecentFile};
}

// The headless sound and input are installed first, so every device service is filled before the
// desktop's own devices exist.
void InstallDeviceServices(Program& p) {
    Host& h = p.host;
    h.context = &p;
    h.readRegistryValue = readValue;
    h.writeRegistryValue = writeValue;
    h.flushRegistry = flush;
    InstallSystemClock(h);
    // A sound device that plays nothing and no joysticks, until the desktop's
    // own are installed.
    InstallHeadlessSound<soundOf>(h);
    InstallHeadlessInput<inputOf>(h);
}

// Replaces the headless sound and input in the Host with the SDL ones.
void InstallDesktopDevices(Program& p) {
    InstallSdlSound<sdlSoundOf>(p.host);
    InstallSdlJoysticks<sdlJoysticksOf>(p.host);
}

// The settings are loaded first; the machine and the rewind history are then set from them.
void LoadProgramSettings(Program& p) {
    LoadSettings(p.settings, p.recentFiles, p.host);
    ApplyMachineSettings(p.machine, p.settings);
    ApplyRewindDepth(p);
}

void ApplyRewindDepth(Program& p) {
    SetHistoryDepth(p.history, p.settings.dwRewindSeconds.load());
}

void SaveProgramSettings(Program& p) {
    SaveSettings(p.settings, p.recentFiles, p.host);
}

void MakeEmulation(Program& p) {
    // Calling this again once an emulation exists does nothing.
    if (p.emulation) return;
    // standardSteps must be filled first, because every forwarded step reads it through the
    // context.
    p.standardSteps = StandardFrameSteps(p.parts);
    FrameSteps s;
    s.context = &p;
    s.joystickSetUp = forward<&FrameSteps::joystickSetUp>;
    // The engine's own file preparation runs first, then the file buffers are initialised.
    s.prepareFiles = [](void* c) {
        Program& p = programOf(c);
        forward<&FrameSteps::prepareFiles>(c);
        FileContext files = p.fileContext();
        InitFileBuffers(files);
    };
    s.soundSetUp = [](void* c, void* window) {
        const FrameSteps& standard = programOf(c).standardSteps;
        standard.soundSetUp(standard.context, window);
    };
    s.openCurrentFile = [](void* c) {
        Program& p = programOf(c);
        if (p.files.currentFileName.empty()) return false;
        FileContext files = p.fileContext();
        // Modifier keys are passed as 0.
        if (OpenCurrentFile(files, 0)) return true; // no keys held at start-up
        // A current file that fails to open is forgotten, so it is not tried again.
        p.files.currentFileName.clear();
        return false;
    };
    s.soundPause = forward<&FrameSteps::soundPause>;
    s.soundResume = forward<&FrameSteps::soundResume>;
    // The engine keeps the paused flag that draws the paused picture and
    // presents the frame again; the mailbox brings it to the window.
    s.showPaused = [](void* c, bool paused, bool redraw) {
        const FrameSteps& standard = programOf(c).standardSteps;
        standard.showPaused(standard.context, paused, redraw);
    };
    // The statistics and status callbacks are optional and are skipped while unset.
    s.showStatistics = [](void* c, const EmulationStatistics& statistics) {
        Program& p = programOf(c);
        if (p.showStatistics) p.showStatistics(statistics);
    };
    s.tapeFrameEnd = forward<&FrameSteps::tapeFrameEnd>;
    s.refreshStatus = [](void* c) {
        Program& p = programOf(c);
        if (p.refreshStatus) p.refreshStatus();
    };
    s.soundStep = forward<&FrameSteps::soundStep>;
    s.videoStep = forward<&FrameSteps::videoStep>;
    s.joystickStep = forward<&FrameSteps::joystickStep>;
    s.shiftStep = forward<&FrameSteps::shiftStep>;
    s.typingStep = forward<&FrameSteps::typingStep>;
    s.runFrame = forward<&FrameSteps::runFrame>;
    s.stepBack = [](void* c) {
        const FrameSteps& standard = programOf(c).standardSteps;
        return standard.stepBack(standard.context);
    };
    s.quietSoundStep = forward<&FrameSteps::quietSoundStep>;
    s.unseenVideoStep = forward<&FrameSteps::unseenVideoStep>;
    s.soundUnmuted = forward<&FrameSteps::soundUnmuted>;
    // The history depth is applied before the emulation is created.
    ApplyRewindDepth(p);
    p.emulation = std::make_unique<Emulation>(p.machine, p.settings, p.host, s);
    // The lock is set up only once the emulation exists.
    InitEmulationLock(*p.emulation);
}

void StopProgram(Program& p) {
    // The emulation is stopped before any recording is finished.
    if (p.emulation) StopEmulation(*p.emulation);
    // Quitting while recording keeps the recording.
    if (p.machine.rzxRecorder) FinishRzxRecording(p.machine);
}

} // namespace quib
