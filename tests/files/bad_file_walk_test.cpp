// Every file quibrun is given is either opened or refused with the program's
// notice and a failing status: the damaged files of the corpus, files made
// here (empty, random, cut short) under every extension, and every real file
// of the test data, which must all keep opening. Nothing crashes, and under
// the sanitizers nothing is reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "files/file_door.h"
#include "tests/files/snapshot_fixture.h"
#include "tests/quibrun_command.h"
#include "tests/scratch_dir.h"

namespace quib::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kExtensions[] = {".zxd", ".zxdisk", ".zxs", ".zxsnap", ".zxt", ".zxtape",
                                       ".sna", ".z80",    ".slt", ".blk",    ".tap", ".cpd",
                                       ".dsk", ".p3d",    ".scr", ".zip",    ".tzx", ".szx",
                                       ".rzx", ".pzx",    ".csw", ".wav"};

enum class Outcome { Opened, Refused, Either };

const char* nameOf(Outcome o) {
    return o == Outcome::Opened ? "opened" : o == Outcome::Refused ? "refused" : "either";
}

// Opens `file` and checks how it went. Refused: the program's notice, the
// runner's reason and status 1. Opened: status 0 and no error notice, but
// for a container, which loads what it can of a damaged file after saying so.
void ExpectOpen(const fs::path& file, Outcome expected) {
    const QuibrunResult r = RunQuibrun("--open '" + file.string() + "' --frames 5");
    const std::string what = file.string() + " (" + nameOf(expected) + ")\n" + r.out;
    ASSERT_TRUE(r.status == 0 || r.status == 1) << "crashed: " << what;
    EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << what;
    EXPECT_EQ(r.out.find("runtime error"), std::string::npos) << what;
    if (r.status == 0) {
        EXPECT_NE(expected, Outcome::Refused) << what;
        if (FileTypeOf(file.string()) != FileType::Riff) {
            EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << what;
        }
    } else {
        EXPECT_NE(expected, Outcome::Opened) << what;
        EXPECT_NE(r.out.find("quib: ERROR: "), std::string::npos) << what;
        EXPECT_NE(r.out.find("quibrun: cannot open "), std::string::npos) << what;
    }
}

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(BadFileWalk, TheDamagedFilesOfTheCorpus) {
    // What the walk may find there: files that hold no block, runs past
    // their end, or kinds the program has never opened. (empty.szx is a
    // whole 48K snapshot despite its name.)
    const std::set<std::string> refused = {
        "invalid.tzx", "invalid-hardwareinfo.tzx", "invalid-warajevo-blockoffset.tap",
        "empty.csw",   "sp-2000.sna.gz",
    };
    for (const auto& entry : fs::directory_iterator(CorpusPath("robustness"))) {
        const std::string name = entry.path().filename().string();
        ExpectOpen(entry.path(), refused.count(name) ? Outcome::Refused : Outcome::Opened);
    }
}

TEST(BadFileWalk, EmptyAndRandomFilesOfEveryKind) {
    ScratchDir dir;
    std::mt19937 rng(12);
    std::vector<uint8_t> noise(1 << 20);
    for (uint8_t& b : noise) b = uint8_t(rng());
    for (const char* extension : kExtensions) {
        const fs::path empty = dir.path / (std::string("empty") + extension);
        Write(empty, {});
        ExpectOpen(empty, Outcome::Refused);
        // Random blocks can make a tape (the ROM then reports loading
        // errors); nothing else is random bytes.
        const fs::path random = dir.path / (std::string("random") + extension);
        Write(random, noise);
        const FileType type = FileTypeOf(random.string());
        ExpectOpen(random, type == FileType::Tap ? Outcome::Either : Outcome::Refused);
    }
}

TEST(BadFileWalk, FilesCutShort) {
    ScratchDir dir;
    // A container of the program, made for the walk.
    const fs::path zxs = dir.path / "saved.zxs";
    ASSERT_EQ(RunQuibrun("--model 128 --frames 100 --save '" + zxs.string() + "'").status, 0);
    const fs::path szx = dir.path / "saved.szx";
    ASSERT_EQ(RunQuibrun("--model plus3 --frames 100 --save '" + szx.string() + "'").status, 0);
    const std::vector<fs::path> files = {
        CorpusPath("software/hello_sna_00.sna"),
        CorpusPath("software/noisy.sna"),
        CorpusPath("software/SFX_v2.z80"),
        CorpusPath("software/hello_z80_00_v1.z80"),
        CorpusPath("robustness/empty.z80"),
        CorpusPath("software/hello_tap_00.tap"),
        CorpusPath("software/hello_tzx_00.tzx"),
        CorpusPath("software/jetpaco_loading.scr"),
        CorpusPath("software/msnampac_a358e68.dsk"),
        CorpusPath("software/ULAvsSJS.trd.zip"),
        zxs,
        szx,
    };
    for (const fs::path& file : files) {
        const std::vector<uint8_t> whole = ReadBytes(file);
        const std::string extension = file.extension().string();
        const FileType type = FileTypeOf(file.string());
        for (size_t cut : {size_t(1), size_t(10), whole.size() / 2, whole.size() - 1}) {
            const fs::path part = dir.path / ("cut" + std::to_string(cut) + extension);
            Write(part, std::vector<uint8_t>(whole.begin(), whole.begin() + long(cut)));
            // Snapshots and screens are whole or nothing; a tape or disk cut
            // late keeps the blocks and tracks before the cut.
            Outcome expected = Outcome::Either;
            if (type == FileType::Sna || type == FileType::Scr || type == FileType::Zip ||
                cut <= 10)
                expected = Outcome::Refused;
            if (type == FileType::Z80 && cut < whole.size() - 1) expected = Outcome::Refused;
            if (type == FileType::Szx) expected = Outcome::Refused; // every cut splits a block
            if ((type == FileType::Tap || type == FileType::Tzx || type == FileType::Disk) &&
                cut > 10)
                expected = Outcome::Opened;
            ExpectOpen(part, expected);
        }
    }
}

TEST(BadFileWalk, EveryRealFileOfTheTestDataKeepsOpening) {
    // Kinds the program does not open, and files that are damaged on purpose.
    const std::set<std::string> refused = {
        "ULAvsSJS.trd.zip",
        "invalid.tzx",
        "invalid-hardwareinfo.tzx",
        "invalid-warajevo-blockoffset.tap",
        "empty.csw", // a recording without a single pulse: no tape
    };
    unsigned opened = 0;
    for (const auto& entry : fs::recursive_directory_iterator(QUIB_TESTDATA_DIR)) {
        if (!entry.is_regular_file()) continue;
        const fs::path& path = entry.path();
        if (FileTypeOf(path.string()) == FileType::None) continue;
        const bool expectOpen = !refused.count(path.filename().string());
        ExpectOpen(path, expectOpen ? Outcome::Opened : Outcome::Refused);
        opened += expectOpen;
    }
    EXPECT_GE(opened, 30u);
}

} // namespace
} // namespace quib::test
