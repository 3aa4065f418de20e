// quibrun's debugger actions, run as the program: --break, --step, --trace,
// --peek and --symbols. The expected values come from the 48K ROM's first
// instructions (DI, XOR A, LD DE,$FFFF: 4, 4 and 10 T-states) and its
// interrupt entry at 0038.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "tests/quibrun_command.h"
#include "tests/scratch_dir.h"

namespace quib::test {
namespace {

// Matches one whole register line and captures PC, AF, DE and the decimal T-state count as groups
// 1 to 4. The other registers are checked only for their four-hex-digit shape.
const std::regex
    kLine("PC=([0-9A-F]{4}) SP=[0-9A-F]{4} AF=([0-9A-F]{4}) BC=[0-9A-F]{4} DE=([0-9A-F]{4}) "
          "HL=[0-9A-F]{4} IX=[0-9A-F]{4} IY=[0-9A-F]{4} IR=[0-9A-F]{4} T=([0-9]+)");

// Every line is stored in `keep` before any matching is done. Each smatch holds iterators into
// those strings, so growing the vector after a match could leave the matches dangling.
std::vector<std::smatch> Lines(const std::string& out, std::vector<std::string>& keep) {
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) keep.push_back(line);
    std::vector<std::smatch> found;
    for (const std::string& l : keep) {
        std::smatch m;
        if (std::regex_match(l, m, kLine)) found.push_back(m);
    }
    return found;
}

TEST(QuibrunDebug, StepPrintsTheRegistersAfterEachInstruction) {
    const QuibrunResult r = RunQuibrun("--model 48k --step 3 --peek 0 4");
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> text;
    const auto lines = Lines(r.out, text);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    // These are the ROM's first three instructions. DI costs 4 T-states, XOR A adds 4 for a total
    // of 8 and leaves AF as 0044 with A zero and the zero and parity flags set, and LD DE,$FFFF
    // adds 10 for a total of 18, leaving PC at 0005.
    const struct {
        const char* pc;
        const char* af;
        const char* de;
        const char* t;
    } expected[] = {{"0001", "0000", "0000", "4"},
                    {"0002", "0044", "0000", "8"},
                    {"0005", "0044", "FFFF", "18"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i][1], expected[i].pc) << text[i];
        EXPECT_EQ(lines[i][2], expected[i].af) << text[i];
        EXPECT_EQ(lines[i][3], expected[i].de) << text[i];
        EXPECT_EQ(lines[i][4], expected[i].t) << text[i];
    }
    // --peek 0 4 dumps four bytes from address 0, which are the opcodes of the instructions
    // stepped above.
    EXPECT_NE(r.out.find("0000  F3 AF 11 FF"), std::string::npos) << r.out;
}

TEST(QuibrunDebug, BreakStopsPrintsAndGoesOn) {
    // Two interrupts: the second --break finds the next frame's.
    const QuibrunResult r = RunQuibrun("--model 48k --frames 150 --break 0x0038 --frames 1 "
                                       "--break 0x38 --screen-text");
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> text;
    const auto lines = Lines(r.out, text);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    for (const auto& l : lines) {
        EXPECT_EQ(l[1], "0038");
        EXPECT_LT(std::stoul(l[4]), 32u + 13u + 23u); // inside the INT pulse, then the acknowledge
    }
    EXPECT_NE(r.out.find("Sinclair Research Ltd"), std::string::npos) << r.out;
}

TEST(QuibrunDebug, BreakTakesLabelsAndFailsWhenNeverReached) {
    ScratchDir dir;
    std::ofstream(dir.path / "game.sym") << "im1_handler\tEQU 00038H\nstart EQU 08000H\n";
    QuibrunResult r =
        RunQuibrun("--model 48k --symbols game.sym --break im1_handler", dir.path.string());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.rfind("PC=0038 ", 0), 0u) << r.out;

    // Exit status 2 means the command line was refused: an unknown label, a malformed address, or
    // a peek range past 64K. Status 1 means a valid breakpoint was never hit within --frames-max.
    r = RunQuibrun("--model 48k --frames-max 5 --break start", dir.path.string());
    EXPECT_EQ(r.status, 2) << r.out; // no --symbols: "start" is no address
    r = RunQuibrun("--model 48k --symbols game.sym --frames-max 5 --break start",
                   dir.path.string());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("not reached within 5 frames"), std::string::npos) << r.out;
    r = RunQuibrun("--break 12Q");
    EXPECT_EQ(r.status, 2) << r.out;
    r = RunQuibrun("--peek 0 70000");
    EXPECT_EQ(r.status, 2) << r.out;
}

TEST(QuibrunDebug, TraceWritesEveryInstructionOfTheFramesThatFollow) {
    ScratchDir dir;
    const QuibrunResult r =
        RunQuibrun("--model 48k --trace trace.txt --frames 2", dir.path.string());
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in(dir.path / "trace.txt");
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> text;
    const auto lines = Lines(all.str(), text);
    ASSERT_GT(lines.size(), 10000u); // two frames of the ROM clearing memory
    // The trace file holds nothing but register lines, so both counts are equal.
    EXPECT_EQ(lines.size(), text.size());
    EXPECT_EQ(lines[0][1], "0000");
    // A trace line shows the state before its instruction runs, so PC 0000 appears at T=0. The
    // --step output above prints after each instruction instead.
    EXPECT_EQ(lines[0][4], "0");
    EXPECT_EQ(lines[1][1], "0001");
    EXPECT_EQ(lines[1][4], "4");
    EXPECT_EQ(lines[3][1], "0005");
}

} // namespace
} // namespace quib::test
