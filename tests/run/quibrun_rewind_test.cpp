// quibrun --rewind: the headless runner goes back through the frames it ran,
// both frame by frame and on the emulation thread, and stops at the oldest.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/quibrun_command.h"
#include "tests/scratch_dir.h"

namespace quib {
namespace {

std::vector<char> Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// FOR i=0 TO 6911: POKE 16384+i,i: BORDER i/988: NEXT i: GOTO 10, on a 48K:
// the screen changes in every frame.
const std::string kBusy =
    "--model 48k --frames 100 --type '10 fi=0{SS+F}6911:oi+16384,i:bi/988:ni:g10\\nr\\n' ";

TEST(QuibrunRewind, GoesBackToTheScreenOfThatFrame) {
    for (const char* mode : {"", "--realtime "}) {
        SCOPED_TRACE(mode);
        test::ScratchDir dir;
        const test::QuibrunResult r = test::RunQuibrun(
            kBusy + mode +
                "--frames 100 --dump-scr then.scr --frames 60 --dump-scr later.scr "
                "--rewind 60 --dump-scr back.scr --frames 60 --dump-scr again.scr",
            dir.path.string());
        ASSERT_EQ(r.status, 0) << r.out;
        const auto then = Contents(dir.path / "then.scr");
        ASSERT_EQ(then.size(), 6912u);
        EXPECT_NE(then, Contents(dir.path / "later.scr"));
        EXPECT_EQ(then, Contents(dir.path / "back.scr"));
        EXPECT_EQ(Contents(dir.path / "later.scr"), Contents(dir.path / "again.scr"));
    }
}

TEST(QuibrunRewind, StopsAtTheOldestFrameKept) {
    test::ScratchDir dir;
    const test::QuibrunResult r = test::RunQuibrun(
        "--model 48k --frames 1 --dump-scr first.scr --frames 40 --rewind 1000 --dump-scr back.scr",
        dir.path.string());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("went back 40 frames"), std::string::npos) << r.out;
    EXPECT_EQ(Contents(dir.path / "first.scr"), Contents(dir.path / "back.scr"));
}

TEST(QuibrunRewind, ACountThatIsNoNumberIsRefusedBeforeAnythingRuns) {
    const test::QuibrunResult r = test::RunQuibrun("--frames 10 --rewind ten");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("--rewind"), std::string::npos) << r.out;
}

} // namespace
} // namespace quib
