// quibrun: the headless runner. Options are actions, carried out in the order
// given once the whole command line has been read and checked.
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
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
    // --cpm-limit: T-states a CP/M program may run before it is stopped.
    unsigned long long cpmLimitMillions = 200000;
};

// Why the system cannot read `path`, or "" when it can.
std::string readProblem(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return std::strerror(EISDIR);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::strerror(errno);
    std::fclose(f);
    return "";
}

// Why the system cannot write `path`, or "" when it seems it can.
std::string writeProblem(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return std::strerror(EISDIR);
    const fs::path folder = fs::path(path).parent_path();
    if (!fs::exists(folder, ec)) return std::strerror(ENOENT);
    if (!fs::is_directory(folder, ec)) return std::strerror(ENOTDIR);
    if (access(folder.c_str(), W_OK) != 0) return std::strerror(errno);
    if (fs::exists(path, ec) && access(path.c_str(), W_OK) != 0) return std::strerror(errno);
    return "";
}

// The CP/M program space: from 0x0100 to the stack at 0xF000.
constexpr size_t kCpmProgramLimit = 0xF000 - 0x0100;

int runCpm(Runner& r, const char* path) {
    const std::string problem = readProblem(path);
    if (!problem.empty()) {
        std::fprintf(stderr, "quibrun: cannot read %s: %s\n", path, problem.c_str());
        return 1;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> program{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
    if (program.empty() || program.size() > kCpmProgramLimit) {
        std::fprintf(stderr, "quibrun: %s is no CP/M program: %s\n", path,
                     program.empty() ? "it is empty" : "it does not fit below 0xF000");
        return 1;
    }
    auto cpm = quib::MakeCpmMachine(program);
    constexpr unsigned long long kMillion = 1000000;
    const unsigned long long limit =
        r.cpmLimitMillions > ULLONG_MAX / kMillion ? ULLONG_MAX : r.cpmLimitMillions * kMillion;
    size_t printed = 0;
    // Print as the program goes: the exercisers take a while.
    while (!cpm->finished) {
        quib::RunCpm(*cpm, 50);
        std::fwrite(cpm->output.data() + printed, 1, cpm->output.size() - printed, stdout);
        std::fflush(stdout);
        printed = cpm->output.size();
        const quib::Z80State& s = cpm->machine->cpu;
        if (cpm->finished) break;
        // Nothing raises an interrupt here: a HALT with them off is the end.
        if (s.halted && !s.IFF1) {
            std::fprintf(stderr,
                         "quibrun: %s stopped at a HALT at 0x%04X without ending as a "
                         "CP/M program ends (a jump to 0x0000)\n",
                         path, unsigned(s.PC));
            return 1;
        }
        if (cpm->tstates >= limit) {
            std::fprintf(stderr,
                         "quibrun: %s was stopped after %llu million T-states without "
                         "ending (--cpm-limit)\n",
                         path, r.cpmLimitMillions);
            return 1;
        }
    }
    return 0;
}

// A value an option takes by name.
template <class T> struct Named {
    const char* name;
    T value;
};

// The value named `name` in `table`; false (silently) when there is none.
template <class T, size_t N> bool lookUp(const Named<T> (&table)[N], const char* name, T& value) {
    for (const Named<T>& entry : table) {
        if (!std::strcmp(entry.name, name)) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

// An option's value checked before anything runs, by the parser that reads
// it when the option runs.
template <class T, bool (*parse)(const char* option, const char* value, T& parsed)>
bool checkWith(const char* option, const char* value) {
    T parsed;
    return parse(option, value, parsed);
}

bool modelByName(const char*, const char* name, MachineModel& model) {
    static const Named<MachineModel> kModels[] = {
        {"48k", quib::Model48K},     {"plus", quib::ModelPlus},
        {"128", quib::Model128},     {"pentagon", quib::ModelPentagon},
        {"plus2", quib::ModelPlus2}, {"plus2a", quib::ModelPlus2A},
        {"plus3", quib::ModelPlus3}};
    if (lookUp(kModels, name, model)) return true;
    std::fprintf(stderr,
                 "quibrun: unknown model %s (48k, plus, 128, pentagon, plus2, plus2a, "
                 "plus3)\n",
                 name);
    return false;
}

int setModel(Runner& r, const char* name) {
    MachineModel model;
    if (!modelByName("--model", name, model)) return 2;
    r.start(model);
    return 0;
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

// Reads the count `option` takes; false (after a message) for anything else.
bool parseCount(const char* option, const char* count, unsigned long long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(count, &end, 10);
    if (!*count || *end || errno || count[0] == '-') {
        std::fprintf(stderr, "quibrun: %s takes a number, not %s\n", option, count);
        return false;
    }
    return true;
}

int setCpmLimit(Runner& r, const char* millions) {
    return parseCount("--cpm-limit", millions, r.cpmLimitMillions) ? 0 : 2;
}

int runFrames(Runner& r, const char* count) {
    unsigned long long frames;
    if (!parseCount("--frames", count, frames)) return 2;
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
    return parseCount("--frames-max", count, r.untilFrames) ? 0 : 2;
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

// Where the tapes stand: a TAP tape the traps have read to its end rewinds
// itself, a TZX tape stops its player at its end.
struct TapeProgress {
    bool tapMoved = false;
    bool tzxPlayed = false;
    bool ended(const MachineState& m) {
        const quib::TapeState& t = m.tape;
        if (quib::PlayerTapePresent(t)) {
            tzxPlayed = tzxPlayed || t.player.playing;
            return tzxPlayed && !t.player.playing;
        }
        const bool atStart = t.tap.position == 0 && t.tap.remaining == 0;
        tapMoved = tapMoved || !atStart;
        return tapMoved && atStart && !t.tapeBusy;
    }
};

// Frames until the tape in the deck has been played or read to its end.
int runUntilTapeEnd(Runner& r, const char*) {
    MachineState& m = r.m();
    if (!m.tape.tapeLoaded && !quib::PlayerTapePresent(m.tape)) {
        std::fprintf(stderr, "quibrun: --until-tape-end: no tape in the deck (--open or --tape "
                             "a tape first)\n");
        return 2;
    }
    TapeProgress tape;
    for (unsigned long long frames = 0; !tape.ended(m); ++frames) {
        if (frames == r.untilFrames) {
            std::fprintf(stderr, "quibrun: the tape did not stop within %llu frames\n", frames);
            return 1;
        }
        r.runFrames(1);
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

bool parseTyping(const char*, const char* text, std::vector<quib::KeyChord>& chords) {
    std::string error;
    if (quib::ParseKeys(text, chords, error)) return true;
    std::fprintf(stderr, "quibrun: --type: %s\n", error.c_str());
    return false;
}

int typeText(Runner& r, const char* text) {
    std::vector<quib::KeyChord> chords;
    if (!parseTyping("--type", text, chords)) return 2;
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

bool parsePcKeys(const char*, const char* keys, std::vector<quib::PcChord>& chords) {
    std::string error;
    if (quib::ParsePcKeys(keys, chords, error)) return true;
    std::fprintf(stderr, "quibrun: --keys: %s\n", error.c_str());
    return false;
}

int pressKeys(Runner& r, const char* keys) {
    std::vector<quib::PcChord> chords;
    if (!parsePcKeys("--keys", keys, chords)) return 2;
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

// What the PC cursor keys drive (the joystick keys' interface).
bool joystickByName(const char*, const char* name, int32_t& type) {
    static const Named<int32_t> kJoysticks[] = {{"none", -1},
                                                {"kempston", quib::JoyKempston},
                                                {"sinclair1", quib::JoyInterface2Port1},
                                                {"sinclair2", quib::JoyInterface2Port2},
                                                {"cursor", quib::JoyCursor}};
    if (lookUp(kJoysticks, name, type)) return true;
    std::fprintf(stderr,
                 "quibrun: --joystick takes none, kempston, sinclair1, sinclair2 or "
                 "cursor, not %s\n",
                 name);
    return false;
}

int setJoystick(Runner& r, const char* name) {
    int32_t type;
    if (!joystickByName("--joystick", name, type)) return 2;
    r.settings.iJoyKeyType = type;
    return 0;
}

bool driveByName(const char*, const char* drive, unsigned& unit) {
    static const Named<unsigned> kDrives[] = {{"A", 0}, {"a", 0}, {"B", 1}, {"b", 1}};
    if (lookUp(kDrives, drive, unit)) return true;
    std::fprintf(stderr, "quibrun: --insert-disk takes drive A or B, not %s\n", drive);
    return false;
}

// The host's file choice answers with the file named on the command line.
int insertDisk(Runner& r, const char* drive, const char* file) {
    unsigned unit;
    if (!driveByName("--insert-disk", drive, unit)) return 2;
    MachineState& m = r.m();
    if (m.model != quib::ModelPlus3) {
        std::fprintf(stderr, "quibrun: --insert-disk needs a +3 (--model plus3 first)\n");
        return 2;
    }
    if (unit == 1) m.diskState.bTwoDrives = true;
    quib::Host chooser;
    chooser.context = const_cast<char*>(file);
    chooser.chooseFileToOpen = [](void* context, std::string_view, std::string_view,
                                  std::string& fileName) {
        fileName = static_cast<const char*>(context);
        return true;
    };
    if (!quib::InsertDisk(m, chooser, unit)) {
        const std::string problem = readProblem(file);
        std::fprintf(stderr, "quibrun: cannot open %s for reading and writing%s%s\n", file,
                     problem.empty() ? "" : ": ", problem.c_str());
        return 1;
    }
    return 0;
}

// The second line of a failed open: what the system said, or that the
// content was refused.
void reportOpenFailure(const char* path) {
    std::string problem = readProblem(path);
    if (problem.empty()) problem = "not a file of the kind its extension names, or a damaged one";
    std::fprintf(stderr, "quibrun: cannot open %s: %s\n", path, problem.c_str());
}

// Opens any file the program opens, exactly as the program's open does
// (auto-load included), with the --shift/--ctrl keys held that came before.
// A screen file shows its picture and counts as done.
int openFile(Runner& r, const char* path) {
    r.m();
    const uint32_t held = r.headless.input.heldModifiers.load() | r.modifiersForOpen;
    r.modifiersForOpen = 0;
    const unsigned notices = r.headless.noticesShown;
    quib::FileContext c = r.fileContext();
    if (quib::OpenFileByName(c, path, held)) return 0;
    if (quib::FileTypeOf(path) == quib::FileType::Scr && r.headless.noticesShown == notices &&
        std::filesystem::is_regular_file(path))
        return 0;
    reportOpenFailure(path);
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
bool tapeByName(const char*, const char* path, quib::FileType& type) {
    type = quib::FileTypeOf(path);
    if (type == quib::FileType::Tap || type == quib::FileType::Tzx || type == quib::FileType::Pzx ||
        type == quib::FileType::Csw || type == quib::FileType::Wav)
        return true;
    std::fprintf(stderr,
                 "quibrun: cannot insert %s: not a .tap, .blk, .tzx, .pzx, .csw or .wav file\n",
                 path);
    return false;
}

int insertTape(Runner& r, const char* path) {
    quib::FileType type;
    if (!tapeByName("--tape", path, type)) return 2;
    r.modifiersForOpen |= quib::ModLeftShift;
    return openFile(r, path);
}

int playTape(Runner& r, const char*) {
    MachineState& m = r.m();
    if (!quib::PlayerTapePresent(m.tape)) {
        std::fprintf(stderr,
                     "quibrun: --play needs a TZX, PZX, CSW or WAV tape (--tape FILE first)\n");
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
    const unsigned notices = r.headless.noticesShown;
    quib::FileContext c = r.fileContext();
    if (quib::SaveFileAs(c, path, r.headless.input.heldModifiers.load())) return 0;
    if (quib::FileTypeOf(path) == quib::FileType::Scr && r.headless.noticesShown == notices)
        return 0;
    const std::string problem = writeProblem(path);
    std::fprintf(stderr, "quibrun: cannot save %s%s%s\n", path, problem.empty() ? "" : ": ",
                 problem.c_str());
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
        const std::string problem = writeProblem(path);
        std::fprintf(stderr, "quibrun: cannot write %s: %s\n", path,
                     (problem.empty() ? error : problem).c_str());
        return 1;
    }
    return 0;
}

int startBench(Runner& r, const char*) {
    r.bench = true;
    return 0;
}

struct Option {
    const char* name;
    const char* value; // what the option takes, or null
    const char* help;
    int (*run)(Runner&, const char* value);
    // Instead of `run`, for an option that takes two values.
    int (*runTwo)(Runner&, const char* first, const char* second) = nullptr;
    unsigned names = 0; // which values are file names: bit 0 the first, bit 1 the second
    // Checks the first value before anything runs; false after a message.
    bool (*check)(const char* option, const char* value) = nullptr;
};

constexpr unsigned kFirstIsName = 1, kSecondIsName = 2;

const Option kOptions[] = {
    {"--model", "M", "switch on model M: 48k plus 128 pentagon plus2 plus2a plus3", setModel,
     nullptr, 0, checkWith<MachineModel, modelByName>},
    {"--contended", "on|off", "memory contention (default on)", setContended, nullptr, 0,
     checkWith<bool, parseOnOff>},
    {"--frames", "N", "run N frames", runFrames, nullptr, 0,
     checkWith<unsigned long long, parseCount>},
    {"--frames-max", "N",
     "the frame limit of the --until and --until-tape-end that follow (default 3000)", setFramesMax,
     nullptr, 0, checkWith<unsigned long long, parseCount>},
    {"--until", "TEXT", "run frames until the screen text shows TEXT; fail at the limit", runUntil},
    {"--until-tape-end", nullptr,
     "run frames until the tape in the deck has been read or played to its end", runUntilTapeEnd},
    {"--type", "TEXT",
     "type TEXT on the Spectrum keyboard, each key once the ROM has taken the one before", typeText,
     nullptr, 0, checkWith<std::vector<quib::KeyChord>, parseTyping>},
    {"--keys", "KEYS", "press PC keys through the key mapping, e.g. 'Shift+A Left Enter'",
     pressKeys, nullptr, 0, checkWith<std::vector<quib::PcChord>, parsePcKeys>},
    {"--joystick", "J",
     "what the PC cursor keys drive: none kempston sinclair1 sinclair2 cursor (default kempston)",
     setJoystick, nullptr, 0, checkWith<int32_t, joystickByName>},
    {"--realtime", nullptr, "run the frames that follow on the emulation thread at real speed",
     startRealtime},
    {"--audio", "FILE.wav", "from here on, record each frame's beeper and AY sound to FILE.wav",
     recordAudio, nullptr, kFirstIsName},
    {"--screen-text", nullptr, "print the screen's 24 text lines", screenText},
    {"--dump-scr", "FILE", "write the displayed screen's 6912 bytes to FILE", dumpScreen, nullptr,
     kFirstIsName},
    {"--border", nullptr, "from here on, show the full-screen layout with the timed border",
     fullScreen},
    {"--window-border", nullptr, "from here on, show the window with the timed border around it",
     windowBorder},
    {"--screenshot", "FILE.png", "write the picture of the last frame to FILE.png", screenshot,
     nullptr, kFirstIsName},
    {"--open", "FILE",
     "open any file the program opens (tape, snapshot, screen, disk, container, ZIP); "
     "tapes and disks start loading",
     openFile, nullptr, kFirstIsName},
    {"--shift", nullptr, "hold Shift during the next --open: the medium is only inserted",
     holdShift},
    {"--ctrl", nullptr, "hold Ctrl during the next --open: the tape browser comes first", holdCtrl},
    {"--tape", "FILE",
     "insert a tape (.tap .blk .tzx .pzx .csw .wav) without starting it; all but .tap and .blk "
     "take the traps out",
     insertTape, nullptr, kFirstIsName, checkWith<quib::FileType, tapeByName>},
    {"--play", nullptr, "start or stop the inserted TZX, PZX, CSW or WAV tape (play/stop)",
     playTape},
    {"--traps", "on|off", "the ROM's fast tape traps, now and after every reset (default on)",
     setTraps, nullptr, 0, checkWith<bool, parseOnOff>},
    {"--save", "FILE",
     "save as the program's Save As does, in the format of the extension (.zxs .zxt .zxd "
     ".sna .z80 .slt .tap .dsk .cpd .scr)",
     saveFile, nullptr, kFirstIsName},
    {"--bench", nullptr,
     "report the speed of the --frames that follow, and how long each --until took", startBench},
    {"--cpm", "FILE.com", "run a CP/M program on the bare processor", runCpm, nullptr,
     kFirstIsName},
    {"--cpm-limit", "N",
     "stop the --cpm runs that follow after N million T-states (default 200000)", setCpmLimit,
     nullptr, 0, checkWith<unsigned long long, parseCount>},
    {"--insert-disk", "A|B FILE",
     "put disk image FILE in drive A or B of the +3 (B fits a drive B)", nullptr, insertDisk,
     kSecondIsName, checkWith<unsigned, driveByName>},
    {"--help", nullptr, "show this text (also -h)", nullptr},
    {"--version", nullptr, "show the version", nullptr},
};

constexpr const char* kHelpTail =
    "\n"
    "Every FILE is taken relative to the folder quibrun was started in. The whole\n"
    "command line is checked before anything runs.\n"
    "\n"
    "--type TEXT: letters, digits, space and the symbols printed on the keys\n"
    "  (! @ # $ % & ' ( ) _ < > ; \" ^ - + = : ? / * , . and the pound sign);\n"
    "  capitals add CAPS SHIFT; \\n or a newline is ENTER; keys held together\n"
    "  go in braces joined by +: {CS+6} {SS+P} {CS+SS} {ENTER} {SPACE}, with CS,\n"
    "  SS, ENTER, SPACE, a letter or a digit. Keywords are keys: in 48 BASIC\n"
    "  'p' is PRINT.\n"
    "--keys KEYS: chords separated by spaces, keys joined by +, in any case: a\n"
    "  letter or digit, Enter, Esc, Space, Backspace, Tab, Shift, LShift, RShift,\n"
    "  Ctrl, Left, Up, Right, Down, Insert, Num0-Num9, NumPlus, F1-F12, Comma,\n"
    "  Minus, Period.\n"
    "\n"
    "Examples:\n"
    "  quibrun --model 48k --frames 150 --screen-text\n"
    "  quibrun --model 128 --open game.tap --until-tape-end --frames 100 "
    "--screenshot game.png\n"
    "  quibrun --model 48k --frames 150 --type '10 print \"hi\"\\nrun\\n' --frames 50 "
    "--screen-text\n"
    "  quibrun --model plus3 --frames 400 --save start.z80\n"
    "  quibrun --cpm zexdoc.com\n";

void usage(FILE* to) {
    std::fprintf(to, "usage: quibrun [actions...]   (carried out in the order given; without\n"
                     "       --model the machine is a 48K)\n");
    for (const Option& o : kOptions) {
        std::string left = std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
        std::fprintf(to, "  %-22s %s\n", left.c_str(), o.help);
    }
    std::fputs(kHelpTail, to);
}

// One option of the command line with its values, names made absolute.
struct Action {
    const Option* option;
    std::string first, second;
};

// Names on the command line are relative to where quibrun started, whatever
// an open does to the current directory later.
std::string absoluteName(const char* name) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(name, ec);
    return ec ? std::string(name) : full.lexically_normal().string();
}

const Option* findOption(const char* name) {
    if (!std::strcmp(name, "-h")) name = "--help";
    for (const Option& o : kOptions)
        if (!std::strcmp(name, o.name)) return &o;
    return nullptr;
}

// Reads and checks the whole command line. The exit status when it must
// end here (help, version or a fault), else -1.
int parse(int argc, char** argv, std::vector<Action>& actions) {
    for (int i = 1; i < argc; ++i) {
        const Option* option = findOption(argv[i]);
        if (!option) {
            std::fprintf(stderr, "quibrun: unknown option %s\n", argv[i]);
            usage(stderr);
            return 2;
        }
        Action action{option, "", ""};
        const int values = option->runTwo ? 2 : option->value ? 1 : 0;
        if (i + values >= argc) {
            std::fprintf(stderr, "quibrun: %s needs %s\n", option->name, option->value);
            return 2;
        }
        if (values >= 1) {
            const char* v = argv[++i];
            action.first = (option->names & kFirstIsName) ? absoluteName(v) : v;
        }
        if (values == 2) {
            const char* v = argv[++i];
            action.second = (option->names & kSecondIsName) ? absoluteName(v) : v;
        }
        if (option->check && !option->check(option->name, action.first.c_str())) return 2;
        actions.push_back(std::move(action));
    }
    for (const Action& a : actions) {
        if (!std::strcmp(a.option->name, "--help")) {
            usage(stdout);
            return 0;
        }
        if (!std::strcmp(a.option->name, "--version")) {
            std::printf("quibrun %s\n", QUIB_VERSION);
            return 0;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    std::vector<Action> actions;
    if (const int status = parse(argc, argv, actions); status >= 0) return status;
    Runner runner;
    // Frames are rendered only when a picture will be asked for.
    for (const Action& a : actions)
        if (a.option->run == screenshot) runner.screenshots.enable(runner.settings);
    for (const Action& a : actions) {
        const int rc = a.option->runTwo
                           ? a.option->runTwo(runner, a.first.c_str(), a.second.c_str())
                           : a.option->run(runner, a.option->value ? a.first.c_str() : nullptr);
        if (rc) return rc;
    }
    return runner.finish();
}
