// quibrun from the command line: actions in order, output and exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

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
        {"--contended maybe", "--contended takes on or off"},
        {"--type '~'", "cannot type '~'"},
        {"--cpm /nonexistent/prog.com", "cannot read /nonexistent/prog.com"},
        {"--dump-scr /nonexistent/dir/s.scr", "cannot write /nonexistent/dir/s.scr"},
    };
    for (const auto& c : cases) {
        const Result r = run(c.arguments);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.arguments << ": " << r.out;
    }
}

} // namespace
} // namespace quib::test
