// quibrun opening every kind of file by name, as the program's open does:
// tapes and disks start by themselves, Shift only inserts, saves follow the
// extension, and refusals print the program's own notice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/files/snapshot_fixture.h"
#include "tests/quibrun_command.h"
#include "tests/scratch_dir.h"

namespace quib::test {
namespace {

// Single quotes keep each path one argument of the command line.
std::string corpus(const char* name) {
    return "'" + CorpusPath(name) + "'";
}

TEST(QuibrunOpen, EveryKindStartsAsTheProgramsOpenStartsIt) {
    const struct {
        const char* model;
        const char* file;
        const char* text;
    } cases[] = {
        {"48k", "software/hello_tap_00.tap", "HELLO WORLD"},   // traps
        {"plus3", "software/hello_tap_00.tap", "HELLO WORLD"}, // the +3 menu's loader
        {"48k", "software/hello_tzx_00.tzx", "HELLO WORLD"},   // the signal
        {"128", "software/hello_sna_00.sna", "HELLO WORLD"},   // the snapshot's own model
        {"48k", "software/hello_z80_00_v1.z80", "HELLO WORLD"},
        {"48k", "software/SFX_v2.z80", "32836           68"},
    };
    for (const auto& c : cases) {
        // Status 0 means the text appeared within 3000 frames.
        const std::string args = std::string("--model ") + c.model + " --open " + corpus(c.file) +
                                 " --frames-max 3000 --until '" + c.text + "'";
        const QuibrunResult r = RunQuibrun(args);
        EXPECT_EQ(r.status, 0) << args << "\n" << r.out;
    }
}

TEST(QuibrunOpen, ShiftOnlyInsertsTheTape) {
    const std::string tape = corpus("software/hello_tap_00.tap");
    // Inserted, nothing runs: the screen is still the start-up one.
    QuibrunResult r =
        RunQuibrun("--frames 100 --shift --open " + tape + " --frames-max 300 --until HELLO");
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("1982 Sinclair Research Ltd"), std::string::npos) << r.out;
    // The tape waits in the deck for LOAD "".
    r = RunQuibrun("--frames 100 --shift --open " + tape + " --type 'j\"\"\\n' --until HELLO");
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST(QuibrunOpen, ADiskBootsTheGameOnAPlusThreeWhateverTheModel) {
    ScratchDir dir;
    const std::string scr = (dir.path / "menu.scr").string();
    const QuibrunResult r =
        RunQuibrun("--model 48k --open " + corpus("software/msnampac_a358e68.dsk") +
                   " --frames 1500 --dump-scr '" + scr + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream f(scr, std::ios::binary);
    const std::vector<uint8_t> screen{std::istreambuf_iterator<char>(f), {}};
    // 6144 pixel bytes and 768 attribute bytes.
    ASSERT_EQ(screen.size(), 6912u);
    // The game's menu, in its own colours.
    const uint8_t* attributes = screen.data() + 6144;
    EXPECT_EQ(attributes[4 * 32 + 12], 0x46);
    EXPECT_EQ(attributes[8 * 32 + 12], 0x47);
    EXPECT_EQ(attributes[19 * 32 + 12], 0x42);
}

TEST(QuibrunOpen, SavedContainersOpenAgain) {
    ScratchDir dir;
    for (const char* name : {"again.zxs", "again.zxt", "again.z80", "again.sna"}) {
        const std::string saved = "'" + (dir.path / name).string() + "'";
        // Saves after HELLO appeared; the extension picks the container.
        QuibrunResult r = RunQuibrun("--open " + corpus("software/hello_tap_00.tap") +
                                     " --until HELLO --save " + saved);
        ASSERT_EQ(r.status, 0) << name << "\n" << r.out;
        // One frame at most, so HELLO must already be on the restored screen.
        r = RunQuibrun("--open " + saved + " --frames-max 1 --until HELLO");
        EXPECT_EQ(r.status, 0) << name << "\n" << r.out;
    }
}

TEST(QuibrunOpen, RefusalsPrintTheProgramsNotice) {
    ScratchDir dir;
    const struct {
        std::string args;
        const char* notice;
    } cases[] = {
        {"--open " + corpus("software/ULAvsSJS.trd.zip"), "ERROR: Unable to open file."},
        {"--open " + corpus("MANIFEST.md"), "ERROR: Unable to open file."},
        {"--save '" + (dir.path / "x.tap").string() + "'", "ERROR: No tape data."},
        {"--save '" + (dir.path / "x.dsk").string() + "'", "ERROR: No disk data."},
        {"--save '" + (dir.path / "x.tzx").string() + "'", "ERROR: Unsupported file type."},
    };
    for (const auto& c : cases) {
        const QuibrunResult r = RunQuibrun(c.args);
        EXPECT_NE(r.status, 0) << c.args;
        // Every refusal is printed with the "quib: " prefix.
        EXPECT_NE(r.out.find(std::string("quib: ") + c.notice), std::string::npos) << c.args << "\n"
                                                                                   << r.out;
    }
}

TEST(QuibrunOpen, BenchReportsHowLongALoadTook) {
    const QuibrunResult r = RunQuibrun("--bench --open " + corpus("software/hello_tap_00.tap") +
                                       " --until 'HELLO WORLD'");
    EXPECT_EQ(r.status, 0) << r.out;
    // The bench line gives emulated seconds, then the time the run took.
    EXPECT_NE(r.out.find("bench: HELLO WORLD appeared after "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" s emulated, in "), std::string::npos) << r.out;
}

} // namespace
} // namespace quib::test
