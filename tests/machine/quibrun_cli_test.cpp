// quibrun from the command line: actions in order, output and exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "automation/wav_file.h"
#include "tests/machine/machine_fixture.h"

#include "tests/quibrun_command.h"

namespace quib::test {
namespace {

using Result = QuibrunResult;
// Runs quibrun with these arguments and no working-directory argument; the later checks use the
// result's status and its out text.
Result run(const std::string& arguments) {
    return RunQuibrun(arguments);
}

TEST(QuibrunCli, BootsAndPrintsTheScreen) {
    const Result r = run("--model 48k --frames 150 --screen-text");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\n\u00A9 1982 Sinclair Research Ltd\n"), std::string::npos) << r.out;
    size_t lines = 0;
    for (char c : r.out) lines += c == '\n';
    EXPECT_EQ(lines, 24u);
}

// A late machine boots like an early one, whichever comes first.
TEST(QuibrunCli, LateTimingIsTakenBeforeOrAfterTheModel) {
    // Both orders must boot to the 128's start screen, so --late-timing may come before --model or
    // after it.
    for (const char* args : {"--late-timing --model 128", "--model 128 --late-timing"}) {
        const Result r = run(std::string(args) + " --frames 150 --screen-text");
        EXPECT_EQ(r.status, 0) << args << "\n" << r.out;
        EXPECT_NE(r.out.find("\u00A9 1986 Sinclair Research Ltd"), std::string::npos) << r.out;
    }
    EXPECT_NE(run("--help").out.find("--late-timing"), std::string::npos);
}

// Actions run in the order given: 150 frames, choose 128 BASIC, 50 frames, type the line, 50
// frames, then print the screen, and the "42" of 7*6 must be a whole line.
TEST(QuibrunCli, CarriesOutActionsInOrder) {
    // Boot, choose 128 BASIC, type, run, print: the typed line executes.
    const Result r = run("--model 128 --frames 150 --type '{CS+6}\\n' --frames 50 "
                         "--type 'print 7*6\\n' --frames 50 --screen-text");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\n42\n"), std::string::npos) << r.out;
    // Reading the screen before anything ran shows the start-up noise, not text.
    const Result early = run("--model 48k --screen-text --frames 150");
    EXPECT_EQ(early.status, 0);
    EXPECT_EQ(early.out.find("1982"), std::string::npos) << early.out;
}

// A dumped screen is 6912 bytes: 6144 of bitmap and 768 of attributes.
TEST(QuibrunCli, DumpsTheDisplayedScreen) {
    ScratchDir dir;
    const auto file = dir.path / "screen.scr";
    const Result r = run("--model plus3 --frames 150 --dump-scr " + file.string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(std::filesystem::file_size(file), 6912u);
}

// With --bench, each later --frames prints a timing line labelled with the settings in force, so
// --contended off between the two runs changes the second label.
TEST(QuibrunCli, BenchReportsSpeed) {
    const Result r = run("--model 48k --frames 10 --bench --frames 100 --contended off "
                         "--frames 100");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("contention on, line events on: 100 frames in"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("contention off, line events on: 100 frames in"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("x real time"), std::string::npos) << r.out;
}

// Each bad argument must give a nonzero status and a message naming what was wrong.
TEST(QuibrunCli, BadInputGivesAMessageAndAFailingStatus) {
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"--frobnicate", "unknown option --frobnicate"},
        {"--model zx81", "unknown model zx81"},
        {"--frames", "--frames needs N"},
        {"--frames -3", "--frames takes a number"},
        {"--frames 12x", "--frames takes a number"},
        {"--frames-max -1", "--frames-max takes a number"},
        {"--until", "--until needs TEXT"},
        {"--contended maybe", "--contended takes on or off"},
        {"--type '\u00E9'", "cannot type '\u00E9'"},
        {"--cpm /nonexistent/prog.com", "cannot read /nonexistent/prog.com"},
        {"--joystick sideways", "--joystick takes none, kempston"},
        {"--cpm-limit lots", "--cpm-limit takes a number"},
        {"--until-tape-end", "no tape in the deck"},
        {"--dump-scr /nonexistent/dir/s.scr", "cannot write /nonexistent/dir/s.scr"},
    };
    for (const auto& c : cases) {
        const Result r = run(c.arguments);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.arguments << ": " << r.out;
    }
}

// Reads the whole file as bytes; a missing file yields an empty vector, since the stream fails and
// the two iterators compare equal at once.
std::vector<char> fileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The frame count is read from just after " appeared after ", which is 16 characters long, hence
// +16. The single quotes are for the shell, so later messages show the text without them.
TEST(QuibrunCli, UntilStopsAtTheFrameTheTextAppears) {
    const std::string text = "'1982 Sinclair'";
    const Result first = run("--model 48k --bench --until " + text);
    ASSERT_EQ(first.status, 0) << first.out;
    const size_t at = first.out.find(" appeared after ");
    ASSERT_NE(at, std::string::npos) << first.out;
    const unsigned long frames = std::strtoul(first.out.c_str() + at + 16, nullptr, 10);
    ASSERT_GT(frames, 1u) << first.out;
    const std::string n = std::to_string(frames);

    // The machine is where exactly that many frames leave it, whether the
    // frames ran here or paced on the emulation thread.
    ScratchDir dir;
    const std::string until = (dir.path / "until.sna").string();
    const std::string counted = (dir.path / "counted.sna").string();
    const std::string paced = (dir.path / "paced.sna").string();
    // Three snapshots are compared byte for byte: stopped by --until, by the measured frame count,
    // and by --until running paced in real time.
    ASSERT_EQ(run("--model 48k --until " + text + " --save " + until).status, 0);
    ASSERT_EQ(run("--model 48k --frames " + n + " --save " + counted).status, 0);
    const Result realtime =
        run("--model 48k --realtime --bench --until " + text + " --save " + paced);
    ASSERT_EQ(realtime.status, 0) << realtime.out;
    EXPECT_EQ(fileBytes(until), fileBytes(counted));
    EXPECT_EQ(fileBytes(paced), fileBytes(counted));
    // At 50 frames a second they cannot have taken much less than their time.
    const size_t in = realtime.out.find(" s emulated, in ");
    ASSERT_NE(in, std::string::npos) << realtime.out;
    EXPECT_GE(std::atof(realtime.out.c_str() + in + 16), 0.9 * frames / 50) << realtime.out;

    // The limit counts frames: that many are enough, one fewer is not.
    EXPECT_EQ(run("--model 48k --frames-max " + n + " --until " + text).status, 0);
    // One frame under the measured count must fail with status 1 and name the limit it missed.
    const std::string fewer = std::to_string(frames - 1);
    const Result missed = run("--model 48k --frames-max " + fewer + " --until " + text);
    EXPECT_EQ(missed.status, 1);
    EXPECT_NE(missed.out.find("quibrun: 1982 Sinclair did not appear within " + fewer + " frames"),
              std::string::npos)
        << missed.out;
}

// With no --frames-max, --until gives up after 3000 frames and status 1, but the later
// --screen-text still runs: 25 lines, one for the message and 24 for the screen.
TEST(QuibrunCli, UntilFailsAfterThreeThousandFramesShowingTheScreen) {
    const Result r = run("--model 48k --until 'no such words' --screen-text");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("quibrun: no such words did not appear within 3000 frames\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\n\u00A9 1982 Sinclair Research Ltd\n"), std::string::npos) << r.out;
    size_t lines = 0;
    for (char c : r.out) lines += c == '\n';
    EXPECT_EQ(lines, 25u) << "the message and the 24 lines, nothing after\n" << r.out;
}

// The second argument to RunQuibrun is the directory quibrun starts in; the opened file lives
// elsewhere, yet all four outputs must appear in the start directory and none next to the opened
// file.
TEST(QuibrunCli, EveryNameIsRelativeToWhereQuibrunStarted) {
    ScratchDir here, there;
    std::filesystem::copy_file(std::string(QUIB_TESTDATA_DIR) + "/corpus/software/hello_sna_00.sna",
                               there.path / "hello.sna");
    const Result r = RunQuibrun("--open '" + (there.path / "hello.sna").string() +
                                    "' --frames 5 --dump-scr a.scr --screenshot b.png "
                                    "--save c.z80 --audio d.wav --frames 5",
                                here.path.string());
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* name : {"a.scr", "b.png", "c.z80", "d.wav"}) {
        EXPECT_TRUE(std::filesystem::exists(here.path / name)) << name;
        EXPECT_FALSE(std::filesystem::exists(there.path / name)) << name;
    }
}

// Each bad argument comes after a valid --dump-scr, yet the status is 2 and no file appears, so
// parsing finishes before any action runs. Status 2 marks a bad command line, while failures
// during a run give 1.
TEST(QuibrunCli, TheWholeCommandLineIsCheckedBeforeAnythingRuns) {
    ScratchDir dir;
    const auto out = dir.path / "out.scr";
    for (const char* bad :
         {"--frobnicate", "--frames", "--model zx81", "--type 'é'", "--keys Hyper", "--joystick up",
          "--insert-disk C x.dsk", "--tape game.sna"}) {
        const Result r = run("--frames 10 --dump-scr '" + out.string() + "' " + bad);
        EXPECT_EQ(r.status, 2) << bad << "\n" << r.out;
        EXPECT_FALSE(std::filesystem::exists(out)) << bad;
    }
}

// Help wins even after other options and exits 0; rfind at position 0 equal to 0 means the version
// output starts with "quibrun ".
TEST(QuibrunCli, HelpAndVersion) {
    for (const char* help : {"-h", "--help", "--frames 10 --help"}) {
        const Result r = run(help);
        EXPECT_EQ(r.status, 0) << help;
        for (const char* text : {"usage: quibrun", "--until-tape-end", "--joystick", "{CS+6}",
                                 "NumPlus", "F1-F12", "Examples:", "quibrun --model"})
            EXPECT_NE(r.out.find(text), std::string::npos) << help << ": " << text;
    }
    const Result v = run("--version");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind("quibrun ", 0), 0u) << v.out;
}

// Each runtime failure gives status 1 and the system's reason; for directories, only the reason
// suffix is matched, since the path in front varies.
TEST(QuibrunCli, FailuresGiveTheSystemsReason) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path / "folder.tap");
    const struct {
        std::string arguments;
        const char* reason;
    } cases[] = {
        {"--open /nonexistent/game.tap", "cannot open /nonexistent/game.tap: No such file"},
        {"--open '" + (dir.path / "folder.tap").string() + "'", ": Is a directory"},
        {"--save /nonexistent/dir/game.z80", "cannot save /nonexistent/dir/game.z80: No such file"},
        {"--save '" + (dir.path / "folder.tap").string() + "'", ": Is a directory"},
        {"--cpm '" + dir.path.string() + "'", ": Is a directory"},
        {"--screenshot /nonexistent/dir/s.png",
         "cannot write /nonexistent/dir/s.png: No such file"},
    };
    for (const auto& c : cases) {
        const Result r = run(c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments;
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << c.arguments << "\n" << r.out;
    }
    // The program's notice stays, the reason follows it.
    const Result r = run("--open /nonexistent/game.tap");
    // If the reason is missing, find gives npos, which no position is less than, so this also
    // fails when the notice does not come before the reason.
    EXPECT_LT(r.out.find("quib: ERROR: Unable to open file."), r.out.find("No such file")) << r.out;
}

// Each program is written as raw bytes to a scratch file; the lambda returns its path in single
// quotes for the shell.
TEST(QuibrunCli, CpmRunsEndWithAMessage) {
    ScratchDir dir;
    const auto program = [&](const char* name, std::vector<uint8_t> code) {
        const auto path = dir.path / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(code.data()), std::streamsize(code.size()));
        return "'" + path.string() + "'";
    };
    const struct {
        std::string arguments;
        int status;
        const char* message;
    } cases[] = {
        {"--cpm " + program("empty.com", {}), 1, "is no CP/M program: it is empty"},
        {"--cpm " + program("big.com", std::vector<uint8_t>(0xF000, 0)), 1, "does not fit"},
        {"--cpm " + program("halt.com", {0xF3, 0x76}), 1, "stopped at a HALT at 0x0101"},
        {"--cpm-limit 2 --cpm " + program("loop.com", {0x18, 0xFE}), 1,
         "stopped after 2 million T-states"},
        {"--cpm " + program("hi.com", {0x0E, 0x02, 0x1E, 'H', 0xCD, 0x05, 0x00, 0xC3, 0x00, 0x00}),
         0, "H"},
    };
    // Each case checks both the exit status and a fragment of the message it prints.
    for (const auto& c : cases) {
        const Result r = run(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.arguments << "\n" << r.out;
    }
}

// The editors of the 128 and the +2/+2A/+3 take a while over each line: a
// program typed in one go must still arrive whole.
TEST(QuibrunCli, TypedProgramsArriveWholeOnEveryModel) {
    // In 48 BASIC, single keys enter keywords, so "p" is PRINT and "k" is LIST.
    const std::string basic48 = "10p1\\n20p2\\n30p3\\n40p4\\nk\\n";
    // 128-type models: 128 BASIC from the menu first.
    const std::string basic128 = "{CS+6}\\n' --frames 30 --type '10 print 1\\n20 print 2\\n30 "
                                 "print 3\\n40 print 4\\nlist\\n";
    // Any model whose name is neither "48k" nor "plus" takes the 128 menu path.
    for (const char* model : {"48k", "plus", "128", "pentagon", "plus2", "plus2a", "plus3"}) {
        const bool is48 = std::string(model) == "48k" || std::string(model) == "plus";
        const Result r = run(std::string("--model ") + model + " --frames 200 --type '" +
                             (is48 ? basic48 : basic128) + "' --frames 50 --screen-text");
        EXPECT_EQ(r.status, 0) << model << "\n" << r.out;
        // 48 BASIC's listing marks the current line with ">".
        for (char n : std::string("1234")) {
            // Both forms are accepted, because a line can be listed with the current-line marker
            // in place of the space.
            const std::string line = std::string(1, n) + "0 PRINT " + n;
            const std::string current = std::string(1, n) + "0>PRINT " + n;
            EXPECT_TRUE(r.out.find(line) != std::string::npos ||
                        r.out.find(current) != std::string::npos)
                << model << ": " << line << "\n"
                << r.out;
        }
    }
}

TEST(QuibrunCli, JoystickChoosesWhatTheCursorKeysDrive) {
    const struct {
        const char* joystick;
        const char* typed; // the 48 BASIC prompt's line after Left, or "" for none
    } cases[] = {
        {"", ""}, // Kempston: the keyboard sees nothing
        {"--joystick none", ""},
        {"--joystick kempston", ""},
        {"--joystick sinclair1", "6"},
        {"--joystick sinclair2", "1"},
        {"--joystick cursor", "5"},
    };
    for (const auto& c : cases) {
        const Result r = run(std::string("--model 48k --frames 150 ") + c.joystick +
                             " --keys Left --frames 5 --screen-text");
        ASSERT_EQ(r.status, 0) << r.out;
        std::vector<std::string> lines;
        // Splits the output at each newline; text after the last newline is dropped, which keeps
        // exactly the 24 screen lines.
        for (size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(r.out.substr(at, end - at));
        ASSERT_EQ(lines.size(), 24u) << r.out;
        if (*c.typed) {
            EXPECT_EQ(lines[23].rfind(c.typed, 0), 0u) << c.joystick << "\n" << r.out;
        } else {
            EXPECT_NE(lines[23].find("1982"), std::string::npos) << c.joystick << "\n" << r.out;
        }
    }
}

// Each tape format must load and print HELLO WORLD once --until-tape-end returns, and with
// --frames-max 20 the same wait must fail with status 1 and its own message.
TEST(QuibrunCli, UntilTapeEndRunsUntilTheTapeHasStopped) {
    for (const char* tape : {"hello_tap_00.tap", "hello_tzx_00.tzx"}) {
        const std::string file = std::string(QUIB_TESTDATA_DIR) + "/corpus/software/" + tape;
        const Result r = run("--open '" + file + "' --until-tape-end --frames 50 --screen-text");
        EXPECT_EQ(r.status, 0) << tape << "\n" << r.out;
        EXPECT_NE(r.out.find("HELLO WORLD"), std::string::npos) << tape << "\n" << r.out;
        const Result short_ = run("--open '" + file + "' --frames-max 20 --until-tape-end");
        EXPECT_EQ(short_.status, 1) << tape;
        EXPECT_NE(short_.out.find("the tape did not stop within 20 frames"), std::string::npos)
            << short_.out;
    }
}

// A WAV is whole on disk while it is recorded, and an old one stays until the
// new recording has sound in it.
TEST(QuibrunCli, AudioFilesAreWholeAtEveryMoment) {
    ScratchDir dir;
    const auto wav = dir.path / "sound.wav";
    std::ofstream(wav) << "an older recording";
    // The bad --open fails the run with status 1 before any sound is recorded, so the older file
    // keeps its text and the directory holds nothing but sound.wav.
    Result r = run("--audio '" + wav.string() + "' --open /nonexistent/game.tap --frames 10");
    EXPECT_EQ(r.status, 1);
    std::ifstream older(wav);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), {}), "an older recording");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        EXPECT_EQ(entry.path(), wav) << "a left-over file";

    // Stopped hard halfway through a recording.
    r = RunQuibrun("--realtime --audio '" + wav.string() + "' --frames 1000", {},
                   "timeout -s KILL 3 ");
    EXPECT_EQ(r.status, 128 + 9) << r.out;
    std::ifstream in(wav, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(bytes.size(), 44u);
    // WAV sizes are stored little-endian: the data size in bytes 40 to 43 must equal the file size
    // minus the 44-byte header, and the RIFF size in bytes 4 to 7 the file size minus 8. The top
    // byte is cast to uint32_t first, because shifting a byte of 0x80 or more left by 24 as int
    // would overflow.
    const uint32_t dataSize =
        bytes[40] | bytes[41] << 8 | bytes[42] << 16 | uint32_t(bytes[43]) << 24;
    const uint32_t riffSize = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t(bytes[7]) << 24;
    EXPECT_EQ(dataSize, bytes.size() - 44);
    EXPECT_EQ(riffSize, bytes.size() - 8);
    WavSound sound;
    std::string error;
    // Beyond the two sizes, the file must also read back as a whole WAV through ReadWav.
    EXPECT_TRUE(ReadWav(wav, sound, error)) << error;
}

} // namespace
} // namespace quib::test
