// quibrun from the command line: actions in order, output and exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/machine/machine_fixture.h"

#include "tests/quibrun_command.h"

namespace quib::test {
namespace {

using Result = QuibrunResult;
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

TEST(QuibrunCli, DumpsTheDisplayedScreen) {
    ScratchDir dir;
    const auto file = dir.path / "screen.scr";
    const Result r = run("--model plus3 --frames 150 --dump-scr " + file.string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(std::filesystem::file_size(file), 6912u);
}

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
        {"--dump-scr /nonexistent/dir/s.scr", "cannot write /nonexistent/dir/s.scr"},
    };
    for (const auto& c : cases) {
        const Result r = run(c.arguments);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.arguments << ": " << r.out;
    }
}

std::vector<char> fileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
    const std::string fewer = std::to_string(frames - 1);
    const Result missed = run("--model 48k --frames-max " + fewer + " --until " + text);
    EXPECT_EQ(missed.status, 1);
    EXPECT_NE(missed.out.find("quibrun: 1982 Sinclair did not appear within " + fewer + " frames"),
              std::string::npos)
        << missed.out;
}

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

} // namespace
} // namespace quib::test
