// quibrun's tape options: --tape, --play, --traps.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/quibrun_command.h"
#include "tests/scratch_dir.h"
#include "tests/tape/recording_fixture.h"

namespace {

using quib::test::QuibrunResult;
using Result = QuibrunResult;
// Every test goes through this one call, which hands back the command's exit status and its output
// for the checks to search.
Result run(const std::string& arguments) {
    return quib::test::RunQuibrun(arguments);
}

// The trailing slash lets a corpus file name be appended directly.
const std::string kSoftware = std::string(QUIB_TESTDATA_DIR) + "/corpus/software/";

TEST(TapeCli, ATapLoadsThroughTheTrapsAndATzxThroughTheSignal) {
    // J in keyword mode gives LOAD, so this types LOAD "" and Enter; a TAP is read by the traps
    // with no --play.
    Result r = run("--model 48k --frames 150 --tape " + kSoftware +
                   "hello_tap_00.tap --type 'j\"\"\\n' --frames 100 --screen-text");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\nHELLO WORLD\n"), std::string::npos) << r.out;

    // A TZX waits for --play; typed first, LOAD "" is listening when it starts.
    r = run("--model 48k --frames 150 --tape " + kSoftware +
            "hello_tzx_00.tzx --type 'j\"\"\\n' --frames 200 --screen-text --play "
            "--frames 2500 --screen-text");
    EXPECT_EQ(r.status, 0) << r.out;
    size_t firstScreen = 0;
    // Each --screen-text dump is 24 lines, so this leaves firstScreen just past the dump taken
    // before --play.
    for (int line = 0; line < 24; ++line) firstScreen = r.out.find('\n', firstScreen) + 1;
    // Only the first dump must lack HELLO, proving the TZX stayed still until --play started it.
    EXPECT_EQ(r.out.substr(0, firstScreen).find("HELLO"), std::string::npos)
        << "loaded before --play:\n"
        << r.out;
    EXPECT_NE(r.out.find("\nHELLO WORLD\n", firstScreen), std::string::npos) << r.out;
}

TEST(TapeCli, PzxTapesAndRecordingsOpenAndPlayToTheirEnd) {
    const quib::test::Bytes tap = quib::test::ReadBytes(kSoftware + "hello_tap_00.tap");
    const quib::test::Signal signal = quib::test::SignalOfTap(tap);
    quib::test::ScratchDir dir;
    // The PZX, CSW and WAV files are all made from the same TAP, so each must end on the same
    // HELLO WORLD screen.
    quib::test::WriteFile(dir.path / "hello.pzx", quib::test::PzxOfTap(tap, {"Hello"}));
    quib::test::WriteFile(dir.path / "hello.csw", quib::test::Csw2Of(signal, 44100, true));
    quib::test::WriteFile(dir.path / "hello.wav", quib::test::WavOf(signal, {}));
    for (const char* name : {"hello.pzx", "hello.csw", "hello.wav"}) {
        const std::string file = (dir.path / name).string();
        // With --open nothing is typed, so the file must start and load by itself; the 100 frames
        // after the tape's end give the program time to print.
        Result r =
            run("--model 48k --open " + file + " --until-tape-end --frames 100 --screen-text");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("\nHELLO WORLD\n"), std::string::npos) << name << ":\n" << r.out;
        // Inserted, it waits for --play.
        r = run("--model 48k --frames 150 --tape " + file +
                " --type 'j\"\"\\n' --play --until-tape-end --frames 100 --screen-text");
        EXPECT_NE(r.out.find("\nHELLO WORLD\n"), std::string::npos) << name << ":\n" << r.out;
    }
}

TEST(TapeCli, WithoutTrapsTheDefaultTapeCannotBeRead) {
    Result r = run("--model 48k --frames 150 --type 'j\"\"\\n' --frames 100 --screen-text");
    // With the traps on by default, LOAD "" reads the built-in DEFAULT tape, whose program prints
    // this line.
    EXPECT_NE(r.out.find("DISK CAN'T BOOT / NO TAPE LOADED"), std::string::npos) << r.out;
    // Off now and after the reset of a model change: LOAD "" listens to a silent tape.
    r = run("--model 48k --traps off --model 128 --model 48k --frames 150 --type 'j\"\"\\n' "
            "--frames 100 --screen-text");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("DEFAULT"), std::string::npos) << r.out;
}

TEST(TapeCli, BadTapeOptionsGiveAMessageAndAFailingStatus) {
    const struct {
        std::string arguments;
        const char* message;
    } cases[] = {
        {"--tape game.z80", "not a .tap, .blk, .tzx, .pzx, .csw or .wav file"},
        {"--tape /nonexistent/game.tap", "ERROR: Unable to open file."},
        {"--play", "--play needs a TZX, PZX, CSW or WAV tape"},
        {"--tape " + kSoftware + "hello_tap_00.tap --play",
         "--play needs a TZX, PZX, CSW or WAV tape"},
        {"--traps maybe", "--traps takes on or off, not maybe"},
    };
    // Each bad option must both fail the run and name its problem in the output.
    for (const auto& c : cases) {
        const Result r = run(c.arguments);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.arguments << ":\n" << r.out;
    }
}

} // namespace
