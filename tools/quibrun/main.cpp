// quibrun: the headless runner. Options are actions, carried out in the order given.
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "core/z80.h"
#include "disk/insert_disk.h"
#include "files/file_door.h"
#include "input/joystick.h"
#include "input/key_mapping.h"
#include "input/pc_typing.h"
#include "machine/reset.h"
#include "platform/headless_host.h"
#include "platform/rom_files.h"
#include "run/emulation_thread.h"
#include "run/machine_frame.h"
#include "run/start_machine.h"
#include "sound/sound_frame.h"
#include "sound/sound_output.h"
#include "tape/rom_traps.h"
#include "tape/tape_deck.h"
#include "tape/tzx_player.h"
#include "tools/cpm/cpm_machine.h"
#include "tools/quibrun/pc_keys.h"
#include "tools/quibrun/screen_text.h"
#include "tools/quibrun/screenshot.h"
#include "tools/quibrun/typing.h"
#include "tools/quibrun/wav_file.h"

namespace {

using quib::MachineModel;
using quib::MachineState;

// A program's normal speed: one frame every 20 ms.
constexpr double kRealFramesPerSecond = 50.0;

struct Runner {
    std::unique_ptr<MachineState> machine;
    bool contended = true;
    bool bench = false;
    quib::Settings settings;
    quib::HeadlessHost headless{std::filesystem::path()}; // settings in memory only
    quib::Host host = headless.host();
    quib::InputState input;

    // --audio: each frame's sound, mixed, into a WAV file.
    quib::WavWriter wav;
    std::vector<uint8_t> beeperFrame; // waits for the AY block of the same frame
    bool audioRateWarned = false;
    void soundFrameDone() {
        if (wav.isOpen()) quib::SoundFrameTick(*machine, settings, host);
    }

    // --screenshot: when one is coming, every frame is rendered to the display.
    quib::Screenshots screenshots;
    void videoFrameDone() { screenshots.frameDone(*machine, settings, host); }
    int finish() {
        if (!wav.close()) {
            std::fprintf(stderr, "quibrun: the WAV file could not be written in full\n");
            return 1;
        }
        return 0;
    }

    // --realtime: frames run on the emulation thread, which stays paused
    // between runs so every other action sees a still machine.
    std::atomic<unsigned long long> frameBudget{0};
    std::mutex budgetMutex;
    std::condition_variable budgetDone;
    std::unique_ptr<quib::Emulation> emulation; // last: stops before the rest goes

    ~Runner() {
        if (emulation) quib::StopEmulation(*emulation);
    }

    // The per-frame input work, then the frame.
    void stepFrame() {
        MachineState& mm = m();
        quib::JoystickPoll(input, mm, settings, host);
        if (settings.bBothSHIFTs.load()) quib::SampleShiftKeys(input, mm, settings, host);
        quib::PcTypingFrame(input.typing, mm);
        quib::RunMachineFrame(mm);
        soundFrameDone();
        videoFrameDone();
    }
    void runFrames(unsigned long long frames) {
        if (!emulation) {
            for (unsigned long long i = 0; i < frames; ++i) stepFrame();
            return;
        }
        if (!frames) return;
        frameBudget = frames;
        quib::ResumeEmulation(*emulation);
        {
            std::unique_lock lock(budgetMutex);
            budgetDone.wait(lock, [&] { return frameBudget.load() == 0; });
        }
        quib::PauseEmulation(*emulation);
    }
    void startRealtime();

    unsigned long long untilFrames = 3000; // --until's limit, set by --frames-max

    // The machine, started as a 48K when no --model came first.
    MachineState& m() {
        if (!machine) start(quib::Model48K);
        return *machine;
    }
    void start(MachineModel model) {
        if (machine) {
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

    // The file door's state: the current file, drive A's image, the details.
    quib::FileState files;
    quib::FileContext fileContext() { return {m(), host, settings, files, {}}; }
    // --shift, --ctrl: modifier keys held during the next --open.
    uint32_t modifiersForOpen = 0;
    // Relative names would be taken from the folder of the last open; names
    // on the command line stay relative to where quibrun started.
    std::filesystem::path startFolder = std::filesystem::current_path();
    std::string pathOf(const char* name) const { return (startFolder / name).lexically_normal(); }
};

bool readFile(const char* path, std::vector<uint8_t>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

int runCpm(Runner&, const char* path) {
    std::vector<uint8_t> program;
    if (!readFile(path, program)) {
        std::fprintf(stderr, "quibrun: cannot read %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    auto cpm = quib::MakeCpmMachine(program);
    size_t printed = 0;
    // Print as the program goes: the exercisers take a while.
    while (!cpm->finished) {
        quib::RunCpm(*cpm, 50);
        std::fwrite(cpm->output.data() + printed, 1, cpm->output.size() - printed, stdout);
        std::fflush(stdout);
        printed = cpm->output.size();
    }
    return 0;
}

int setModel(Runner& r, const char* name) {
    static const struct {
        const char* name;
        MachineModel model;
    } kModels[] = {{"48k", quib::Model48K},     {"plus", quib::ModelPlus},
                   {"128", quib::Model128},     {"pentagon", quib::ModelPentagon},
                   {"plus2", quib::ModelPlus2}, {"plus2a", quib::ModelPlus2A},
                   {"plus3", quib::ModelPlus3}};
    for (const auto& entry : kModels) {
        if (!std::strcmp(entry.name, name)) {
            r.start(entry.model);
            return 0;
        }
    }
    std::fprintf(stderr,
                 "quibrun: unknown model %s (48k, plus, 128, pentagon, plus2, plus2a, "
                 "plus3)\n",
                 name);
    return 2;
}

// Reads the value of an on/off option; false (after a message) for anything else.
bool parseOnOff(const char* option, const char* value, bool& on) {
    if (!std::strcmp(value, "on") || !std::strcmp(value, "off")) {
        on = value[1] == 'n';
        return true;
    }
    std::fprintf(stderr, "quibrun: %s takes on or off, not %s\n", option, value);
    return false;
}

int setContended(Runner& r, const char* value) {
    bool on;
    if (!parseOnOff("--contended", value, on)) return 2;
    r.contended = on;
    if (r.machine) {
        r.machine->bSlowMemory = on;
        quib::SelectHandlerSet(*r.machine, on);
    }
    return 0;
}

// Reads the frame count of `option`; false (after a message) for anything else.
bool parseFrameCount(const char* option, const char* count, unsigned long long& frames) {
    char* end = nullptr;
    errno = 0;
    frames = std::strtoull(count, &end, 10);
    if (!*count || *end || errno || count[0] == '-') {
        std::fprintf(stderr, "quibrun: %s takes a number of frames, not %s\n", option, count);
        return false;
    }
    return true;
}

int runFrames(Runner& r, const char* count) {
    unsigned long long frames;
    if (!parseFrameCount("--frames", count, frames)) return 2;
    MachineState& m = r.m();
    const auto begin = std::chrono::steady_clock::now();
    r.runFrames(frames);
    if (r.bench) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        const double fps = seconds > 0 ? double(frames) / seconds : 0;
        std::printf("bench: %s, contention %s, line events %s: %llu frames in %.3f s, "
                    "%.0f frames/s, %.1fx real time\n",
                    quib::ModelName(m.model), m.bSlowMemory ? "on" : "off",
                    m.bHighVideo ? "on" : "off", frames, seconds, fps, fps / kRealFramesPerSecond);
    }
    return 0;
}

int screenText(Runner& r, const char*) {
    std::fputs(quib::ScreenTextBlock(r.m()).c_str(), stdout);
    std::fflush(stdout);
    return 0;
}

int setFramesMax(Runner& r, const char* count) {
    return parseFrameCount("--frames-max", count, r.untilFrames) ? 0 : 2;
}

// Frames one at a time (on the emulation thread after --realtime) until the
// screen text shows `text`; none when it is there already.
int runUntil(Runner& r, const char* text) {
    MachineState& m = r.m();
    const auto begin = std::chrono::steady_clock::now();
    unsigned long long frames = 0;
    while (quib::ScreenTextBlock(m).find(text) == std::string::npos) {
        if (frames == r.untilFrames) {
            std::fprintf(stderr, "quibrun: %s did not appear within %llu frames\n%s", text, frames,
                         quib::ScreenTextBlock(m).c_str());
            return 1;
        }
        r.runFrames(1);
        ++frames;
    }
    if (r.bench) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::printf("bench: %s appeared after %llu frames, %.2f s emulated, in %.3f s\n", text,
                    frames, double(frames) / kRealFramesPerSecond, seconds);
    }
    return 0;
}

int dumpScreen(Runner& r, const char* path) {
    const MachineState& m = r.m();
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "quibrun: cannot write %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    const bool written =
        std::fwrite(m.displayedScreen(), 1, quib::kScreenBytes, f) == quib::kScreenBytes;
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "quibrun: cannot write %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    return 0;
}

int typeText(Runner& r, const char* text) {
    std::vector<quib::KeyChord> chords;
    std::string error;
    if (!quib::ParseKeys(text, chords, error)) {
        std::fprintf(stderr, "quibrun: --type: %s\n", error.c_str());
        return 2;
    }
    // Plain frames: sampling the PC's Shift keys would undo the typed CAPS SHIFT.
    quib::TypeKeys(r.m(), chords, {}, [&r](MachineState& m) {
        quib::RunMachineFrame(m);
        r.soundFrameDone();
        r.videoFrameDone();
    });
    return 0;
}

int recordAudio(Runner& r, const char* path) {
    MachineState& m = r.m();
    r.settings.bSound = 1;
    quib::SoundSetUp(m, r.settings, r.host);
    std::string error;
    if (!r.wav.open(path, m.sound.geometry.baseRate, error)) {
        std::fprintf(stderr, "quibrun: --audio: %s\n", error.c_str());
        return 1;
    }
    r.audioRateWarned = false;
    quib::HeadlessSound& device = r.headless.sound;
    device.onWrite = [&r, &device](int stream, const uint8_t* data, uint32_t size) {
        const quib::HeadlessSoundStream& s = device.streams[stream];
        if (s.bytes.size() != size_t(quib::kSoundSlots) * size) return; // filling with silence
        if (s.sampleRate != r.wav.sampleRate() && !r.audioRateWarned) {
            std::fprintf(stderr,
                         "quibrun: --audio: the sample rate changed to %u; the WAV "
                         "keeps %u\n",
                         s.sampleRate, r.wav.sampleRate());
            r.audioRateWarned = true;
        }
        if (stream == quib::BeeperStream) {
            r.beeperFrame.assign(data, data + size);
            return;
        }
        std::vector<uint8_t> mixed(size);
        r.beeperFrame.resize(size, quib::kSilence);
        quib::MixSoundBlocks(r.beeperFrame.data(), data, size, mixed.data());
        r.beeperFrame.clear();
        r.wav.append(mixed.data(), size);
    };
    return 0;
}

Runner& runnerOf(void* context) {
    return *static_cast<Runner*>(context);
}

void Runner::startRealtime() {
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
        if (r.frameBudget.fetch_sub(1) == 1) {
            std::lock_guard lock(r.budgetMutex);
            r.budgetDone.notify_all();
        }
    };
    settings.dwCycleMS = 20;
    emulation = std::make_unique<quib::Emulation>(mm, settings, host, steps);
    quib::SetMultitaskingMode(*emulation, settings.iMLTB.load());
    quib::PauseEmulation(*emulation);
    quib::StartEmulationThread(*emulation);
}

int startRealtime(Runner& r, const char*) {
    r.startRealtime();
    return 0;
}

int pressKeys(Runner& r, const char* keys) {
    std::vector<quib::PcChord> chords;
    std::string error;
    if (!quib::ParsePcKeys(keys, chords, error)) {
        std::fprintf(stderr, "quibrun: --keys: %s\n", error.c_str());
        return 2;
    }
    quib::PcKeyboard keyboard{r.input, r.m(), r.settings, r.host, r.headless.input.heldModifiers};
    const quib::TypingPace pace;
    for (const quib::PcChord& chord : chords) {
        quib::PressPcChord(keyboard, chord, true);
        r.runFrames(pace.holdFrames);
        quib::PressPcChord(keyboard, chord, false);
        r.runFrames(pace.gapFrames);
    }
    return 0;
}

// The host's file choice answers with the file named on the command line.
int insertDisk(Runner& r, const char* drive, const char* file) {
    unsigned unit;
    if (!std::strcmp(drive, "A") || !std::strcmp(drive, "a")) {
        unit = 0;
    } else if (!std::strcmp(drive, "B") || !std::strcmp(drive, "b")) {
        unit = 1;
    } else {
        std::fprintf(stderr, "quibrun: --insert-disk takes drive A or B, not %s\n", drive);
        return 2;
    }
    MachineState& m = r.m();
    if (m.model != quib::ModelPlus3) {
        std::fprintf(stderr, "quibrun: --insert-disk needs a +3 (--model plus3 first)\n");
        return 2;
    }
    if (unit == 1) m.diskState.bTwoDrives = true;
    quib::Host chooser;
    const std::string name = r.pathOf(file);
    chooser.context = const_cast<char*>(name.c_str());
    chooser.chooseFileToOpen = [](void* context, std::string_view, std::string_view,
                                  std::string& fileName) {
        fileName = static_cast<const char*>(context);
        return true;
    };
    if (!quib::InsertDisk(m, chooser, unit)) {
        std::fprintf(stderr, "quibrun: cannot open %s for reading and writing\n", file);
        return 1;
    }
    return 0;
}

// Opens any file the program opens, exactly as the program's open does
// (auto-load included), with the --shift/--ctrl keys held that came before.
// A screen file shows its picture and counts as done.
int openFile(Runner& r, const char* path) {
    r.m();
    const uint32_t held = r.headless.input.heldModifiers.load() | r.modifiersForOpen;
    r.modifiersForOpen = 0;
    const std::string name = r.pathOf(path);
    const unsigned notices = r.headless.noticesShown;
    quib::FileContext c = r.fileContext();
    if (quib::OpenFileByName(c, name, held)) return 0;
    if (quib::FileTypeOf(name) == quib::FileType::Scr && r.headless.noticesShown == notices &&
        std::filesystem::is_regular_file(name))
        return 0;
    std::fprintf(stderr, "quibrun: cannot open %s\n", path);
    return 1;
}

int holdShift(Runner& r, const char*) {
    r.modifiersForOpen |= quib::ModLeftShift;
    return 0;
}

int holdCtrl(Runner& r, const char*) {
    r.modifiersForOpen |= quib::ModCtrl;
    return 0;
}

// A tape goes into the deck without starting, as an open with Shift held.
int insertTape(Runner& r, const char* path) {
    const quib::FileType type = quib::FileTypeOf(path);
    if (type != quib::FileType::Tap && type != quib::FileType::Tzx) {
        std::fprintf(stderr, "quibrun: cannot insert %s: not a .tap, .blk or .tzx file\n", path);
        return 2;
    }
    r.modifiersForOpen |= quib::ModLeftShift;
    return openFile(r, path);
}

int playTape(Runner& r, const char*) {
    MachineState& m = r.m();
    if (!quib::TzxPresent(m.tape.tzx)) {
        std::fprintf(stderr, "quibrun: --play needs a TZX tape (--tape FILE.tzx first)\n");
        return 2;
    }
    quib::TzxPlayStop(m);
    return 0;
}

int setTraps(Runner& r, const char* value) {
    bool on;
    if (!parseOnOff("--traps", value, on)) return 2;
    MachineState& m = r.m();
    m.tape.bRomTraps = on; // also for the ROMs of later resets
    quib::SetRomTraps(m, on);
    return 0;
}

// Saves as the program's Save As does: the format follows the extension. A
// screen file is written and counts as done.
int saveFile(Runner& r, const char* path) {
    const std::string name = r.pathOf(path);
    const unsigned notices = r.headless.noticesShown;
    quib::FileContext c = r.fileContext();
    if (quib::SaveFileAs(c, name, r.headless.input.heldModifiers.load())) return 0;
    if (quib::FileTypeOf(name) == quib::FileType::Scr && r.headless.noticesShown == notices)
        return 0;
    std::fprintf(stderr, "quibrun: cannot save %s\n", path);
    return 1;
}

int fullScreen(Runner& r, const char*) {
    r.headless.display.fullScreen = true;
    return 0;
}

int windowBorder(Runner& r, const char*) {
    r.settings.bWindowBorder = 1;
    r.m().bWindowBorder = true;
    return 0;
}

int screenshot(Runner& r, const char* path) {
    std::string error;
    if (!r.screenshots.write(r.m(), r.settings, r.host, r.headless.display, path, error)) {
        std::fprintf(stderr, "quibrun: cannot write %s: %s\n", path, error.c_str());
        return 1;
    }
    return 0;
}

int startBench(Runner& r, const char*) {
    r.bench = true;
    return 0;
}

int help(Runner&, const char*);

struct Option {
    const char* name;
    const char* value; // what the option takes, or null
    const char* help;
    int (*run)(Runner&, const char* value);
    // Instead of `run`, for an option that takes two values.
    int (*runTwo)(Runner&, const char* first, const char* second) = nullptr;
};

const Option kOptions[] = {
    {"--model", "M", "switch on model M: 48k plus 128 pentagon plus2 plus2a plus3", setModel},
    {"--contended", "on|off", "memory contention (default on)", setContended},
    {"--frames", "N", "run N frames", runFrames},
    {"--frames-max", "N", "the frame limit of the --until that follow (default 3000)",
     setFramesMax},
    {"--until", "TEXT", "run frames until the screen text shows TEXT; fail at the limit", runUntil},
    {"--type", "TEXT", "type TEXT on the keyboard (\\n = ENTER, {CS+6} = keys together)", typeText},
    {"--keys", "KEYS", "press PC keys through the key mapping, e.g. 'Shift+A Left Enter'",
     pressKeys},
    {"--realtime", nullptr, "run the frames that follow on the emulation thread at real speed",
     startRealtime},
    {"--audio", "FILE.wav", "from here on, record each frame's beeper and AY sound to FILE.wav",
     recordAudio},
    {"--screen-text", nullptr, "print the screen's 24 text lines", screenText},
    {"--dump-scr", "FILE", "write the displayed screen's 6912 bytes to FILE", dumpScreen},
    {"--border", nullptr, "from here on, show the full-screen layout with the timed border",
     fullScreen},
    {"--window-border", nullptr, "from here on, show the window with the timed border around it",
     windowBorder},
    {"--screenshot", "FILE.png", "write the picture of the last frame to FILE.png", screenshot},
    {"--open", "FILE",
     "open any file the program opens (tape, snapshot, screen, disk, container, ZIP); "
     "tapes and disks start loading",
     openFile},
    {"--shift", nullptr, "hold Shift during the next --open: the medium is only inserted",
     holdShift},
    {"--ctrl", nullptr, "hold Ctrl during the next --open: the tape browser comes first", holdCtrl},
    {"--tape", "FILE",
     "insert a tape (.tap .blk .tzx) without starting it; a .tzx takes the traps out", insertTape},
    {"--play", nullptr, "start or stop the inserted TZX tape (play/stop)", playTape},
    {"--traps", "on|off", "the ROM's fast tape traps, now and after every reset (default on)",
     setTraps},
    {"--save", "FILE",
     "save as the program's Save As does, in the format of the extension (.zxs .zxt .zxd "
     ".sna .z80 .slt .tap .dsk .cpd .scr)",
     saveFile},
    {"--bench", nullptr,
     "report the speed of the --frames that follow, and how long each --until took", startBench},
    {"--cpm", "FILE.com", "run a CP/M program on the bare processor", runCpm},
    {"--insert-disk", "A|B FILE",
     "put disk image FILE in drive A or B of the +3 (B fits a drive B)", nullptr, insertDisk},
    {"--help", nullptr, "show this text", help},
};

void usage(FILE* to) {
    std::fprintf(to, "usage: quibrun [actions...]   (carried out in the order given; without\n"
                     "       --model the machine is a 48K)\n");
    for (const Option& o : kOptions) {
        std::string left = std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
        std::fprintf(to, "  %-22s %s\n", left.c_str(), o.help);
    }
}

int help(Runner&, const char*) {
    usage(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    Runner runner;
    // Frames are rendered only when a picture will be asked for.
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--screenshot")) runner.screenshots.enable(runner.settings);
    for (int i = 1; i < argc; ++i) {
        const Option* option = nullptr;
        for (const Option& o : kOptions)
            if (!std::strcmp(argv[i], o.name)) option = &o;
        if (!option) {
            std::fprintf(stderr, "quibrun: unknown option %s\n", argv[i]);
            usage(stderr);
            return 2;
        }
        if (option->runTwo) {
            if (i + 2 >= argc) {
                std::fprintf(stderr, "quibrun: %s needs %s\n", option->name, option->value);
                return 2;
            }
            i += 2;
            if (int rc = option->runTwo(runner, argv[i - 1], argv[i])) return rc;
            continue;
        }
        const char* value = nullptr;
        if (option->value) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quibrun: %s needs %s\n", option->name, option->value);
                return 2;
            }
            value = argv[++i];
        }
        if (int rc = option->run(runner, value)) return rc;
    }
    return runner.finish();
}
