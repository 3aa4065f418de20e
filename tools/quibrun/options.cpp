/*
 * Holds the option table that drives both the help text and the parsing, and turns argv into a
 * list of Actions. parse looks each word up in kOptions and takes as many following words as the
 * row says: two when runTwo is set, one when value is set. It makes the marked file names absolute
 * and runs the row's check on the first value, so every fault is reported before any action runs.
 * Only once the whole line is accepted are --help and --version looked for, and either one ends
 * the program with status 0.
 */
#include "tools/quibrun/options.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/quibrun/actions.h"
#include "tools/quibrun/option_values.h"

namespace quibrun {

namespace {

// Bits of Option::names: kFirstIsName makes the first value absolute, and kSecondIsName the
// second.
constexpr unsigned kFirstIsName = 1, kSecondIsName = 2;

// A row gives the name, the value text shown in help (null when the option takes no word), the
// help text, the one-value action, the two-value action, the file-name bits and the check. The
// table's order is the order usage prints. --help and --version have no action because parse ends
// the program for them. The checks of --insert-disk and --peek see only their first value, the
// drive letter and ADDR.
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
     "open any file the program opens (tape, snapshot, screen, disk, container, ZIP, "
     "recording); tapes and disks start loading, recordings start playing",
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
     ".sna .z80 .slt .tap .dsk .cpd .scr .szx)",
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
    {"--late-timing", nullptr, "the 48K and 128 ULA one T-state late, now and after every reset",
     lateTiming},
    {"--until-rzx-end", nullptr,
     "play the recording opened last (.rzx) to its end; fail if it runs out of step",
     runUntilRzxEnd},
    {"--record-rzx", "FILE.rzx",
     "record the frames that follow into FILE.rzx, written at --stop-rzx or at the end", recordRzx,
     nullptr, kFirstIsName},
    {"--stop-rzx", nullptr, "finish the recording and write its file", stopRzx},
    {"--rollback-rzx", nullptr,
     "go back to the recording's latest rollback point (one every 5 s) and record on from there",
     rollBackRzx},
    {"--help", nullptr, "show this text (also -h)", nullptr},
    {"--version", nullptr, "show the version", nullptr},
    {"--rewind", "N",
     "go back N frames through the history of the frames run (up to 300 seconds' worth)",
     rewindFrames, nullptr, 0, checkWith<unsigned long long, parseCount>},
    {"--symbols", "FILE",
     "read labels (pasmo/sjasmplus EQU listings, z88dk .map/.sym) for the addresses that follow",
     loadSymbols, nullptr, kFirstIsName},
    {"--break", "ADDR",
     "run to the first instruction fetched from ADDR, print the registers, go on", breakAt, nullptr,
     0, checkWith<uint16_t, addressOrLabel>},
    {"--step", "N", "run N instructions, printing the registers after each", stepInstructions,
     nullptr, 0, checkWith<unsigned long long, parseCount>},
    {"--trace", "FILE", "from here on, write the registers before every instruction to FILE",
     traceTo, nullptr, kFirstIsName},
    {"--peek", "ADDR LEN", "print LEN bytes of memory from ADDR, in hex and characters", nullptr,
     peekMemory, 0, checkWith<uint16_t, addressOrLabel>},
    {"--watch", "ADDR",
     "from here on, print the registers whenever an instruction is fetched from ADDR", watchAddress,
     nullptr, 0, checkWith<uint16_t, addressOrLabel>},
};

// Printed after the option rows, both for --help on stdout and after an unknown option on stderr.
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

} // namespace

// Each row prints as its name and value text padded to 22 columns, then the help: the --frames row
// starts "--frames N". A longer left column pushes the help to the right instead of being cut.
void usage(FILE* to) {
    std::fprintf(to, "usage: quibrun [actions...]   (carried out in the order given; without\n"
                     "       --model the machine is a 48K)\n");
    for (const Option& o : kOptions) {
        std::string left = std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
        std::fprintf(to, "  %-22s %s\n", left.c_str(), o.help);
    }
    std::fputs(kHelpTail, to);
}

namespace {

// Names on the command line are relative to where quibrun started, whatever
// an open does to the current directory later.
std::string absoluteName(const char* name) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(name, ec);
    // If absolute fails, the name is kept as typed. Otherwise "./x/../game.tap" given in /work
    // becomes "/work/game.tap".
    return ec ? std::string(name) : full.lexically_normal().string();
}

const Option* findOption(const char* name) {
    // -h is the only alias. It is mapped here so that the table lookup and the later --help test
    // both see one name.
    if (!std::strcmp(name, "-h")) name = "--help";
    for (const Option& o : kOptions)
        if (!std::strcmp(name, o.name)) return &o;
    return nullptr;
}

} // namespace

int parse(int argc, char** argv, std::vector<Action>& actions) {
    for (int i = 1; i < argc; ++i) {
        const Option* option = findOption(argv[i]);
        if (!option) {
            std::fprintf(stderr, "quibrun: unknown option %s\n", argv[i]);
            usage(stderr);
            return 2;
        }
        Action action{option, "", ""};
        // An option with runTwo takes two words. Its value text, such as "A|B FILE", names both
        // words in one string.
        const int values = option->runTwo ? 2 : option->value ? 1 : 0;
        // For "quibrun --open", i is 1, values is 1 and argc is 2, so 1+1>=2. The run stops with
        // "--open needs FILE" instead of reading past argv.
        if (i + values >= argc) {
            std::fprintf(stderr, "quibrun: %s needs %s\n", option->name, option->value);
            return 2;
        }
        if (values >= 1) {
            const char* v = argv[++i];
            // Made absolute now, while the current directory is still the one quibrun started in.
            action.first = (option->names & kFirstIsName) ? absoluteName(v) : v;
        }
        if (values == 2) {
            const char* v = argv[++i];
            action.second = (option->names & kSecondIsName) ? absoluteName(v) : v;
        }
        // An option without a check, or without a value, passes here. A two-value option's second
        // word is not checked until its action runs.
        if (option->check && !option->check(option->name, action.first.c_str())) return 2;
        actions.push_back(std::move(action));
    }
    // These are honoured only after every word has been read and checked, so "--help --bogus"
    // fails with status 2. When both appear, whichever comes first on the line wins.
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
    // -1 tells main to go on and run the actions; the other returns are exit statuses.
    return -1;
}

} // namespace quibrun
