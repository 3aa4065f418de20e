/*
 * Checks how the emulator opens and saves files by name, against a freshly started 48K machine.
 * Each test builds real or damaged files in a scratch folder, calls OpenFileByName, SaveFile,
 * SaveFileAs or ForgetCurrentFile through one FileContext, and then inspects the machine, the tape
 * deck, the disk buffers, the remembered file name and folder, and the notices, captions and
 * recent-file names collected by the fixture's host callbacks. Notices are compared as exact
 * strings, so the constants below must match the program's wording. The tests share one rule: a
 * failed open or save leaves the machine, media and current name as they were.
 */
#include "files/file_door.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/z80.h"
#include "disk/disk_image.h"
#include "files/riff_container.h"
#include "machine/ports.h"
#include "machine/reset.h"
#include "run/start_machine.h"
#include "tape/tape_deck.h"
#include "tests/files/notice_log.h"
#include "tests/files/zip_fixture.h"
#include "tests/scratch_dir.h"

namespace quib {
namespace {

namespace fs = std::filesystem;

// Exact notice texts; tests compare them whole, so any change to the program's wording has to be
// made here too. Where two notices appear, the expected string joins them with " | ".
constexpr const char* kOpenFailed =
    "ERROR: Unable to open file.\n\nThe file you have selected could not be opened or the format "
    "is not recognized. Please specify a valid filename and|or one of the supported file types.";
constexpr const char* kInvalidZip = "ERROR: Invalid ZIP file.";
constexpr const char* kSaveTypeWarning =
    "WARNING: Unsupported file type.\n\nThe file format you have specified cannot support all "
    "quib's futures. The default file format was used, instead.\nSelect ZX|Save As if you MUST "
    "save to this format.";
constexpr const char* kSaveTypeError =
    "ERROR: Unsupported file type.\n\nThis release of quib cannot save files in the format you "
    "have specified.";
constexpr const char* kNoTapeData = "ERROR: No tape data.";
constexpr const char* kNoDiskData = "ERROR: No disk data.";
constexpr const char* kWrongDiskFormat = "ERROR: Current disk data is not in the requested format.";
constexpr const char* kFdcNotReady =
    "ERROR: FDC status is not READY.\n\nTough luck! Try again later.";
constexpr const char* kCreateFailed =
    "ERROR: Unable to create file.\n\nquib could not write to the file or folder you have "
    "selected. Please specify a valid filename and|or a file that is not in use by another "
    "application.";

// Builds the path of a corpus file under the test-data folder fixed at build time; the file is
// read from there and copied into the scratch folder, never opened in place.
std::string Software(const std::string& name) {
    return std::string(QUIB_TESTDATA_DIR) + "/corpus/software/" + name;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only return from void
// functions; a missing file therefore fails the test but yields an empty vector.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The ASSERT here only returns from WriteFile, not from the calling test, so a failed write still
// lets the test go on and fail later.
void WriteFile(const fs::path& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Builds an archive holding the single entry named entryName, with every other recipe field left
// at its default.
std::vector<uint8_t> Zip(const std::string& entryName, std::vector<uint8_t> content) {
    std::vector<uint8_t> zip;
    test::ZipEntryRecipe recipe;
    recipe.name = entryName;
    recipe.content = std::move(content);
    test::AppendEntry(zip, recipe);
    return zip;
}

// The notices, and the captions the host was asked to show.
struct DoorLog : test::NoticeLog {
    // Captions in the order the host was asked to set them, so back() is the latest one.
    std::vector<std::string> titles;
    int browsed = 0; // times the tape browser was shown
};

// A 48K machine just started, with its file state as at start-up.
class FileDoor : public ::testing::Test {
  protected:
    // The machine lives on the heap and m refers to it; members are initialised in declaration
    // order, so machine must stay above m, log above host, and m, host, settings, files and recent
    // above c.
    std::unique_ptr<MachineState> machine = std::make_unique<MachineState>();
    MachineState& m = *machine;
    DoorLog log;
    // The host's callbacks report into log; refreshTitle is overridden in the constructor to also
    // record captions.
    Host host = log.host();
    Settings settings;
    FileState files;
    std::vector<std::string> recent;
    // The last argument records each name the program adds to its recent-file list, so tests can
    // check that only successful opens and saves add one.
    FileContext c{m, host, settings, files,
                  [this](const std::string& name) { recent.push_back(name); }};
    test::ScratchDir dir;
    // Taken at construction so the destructor can check that no open or save left the working
    // directory changed.
    const fs::path startDir = fs::current_path();

    FileDoor() {
        // The cast assumes the host hands back, as context, the NoticeLog part of this fixture's
        // DoorLog; it goes through NoticeLog* first so the downcast to DoorLog is a valid
        // static_cast.
        host.refreshTitle = [](void* context, std::string_view name) {
            static_cast<DoorLog*>(static_cast<test::NoticeLog*>(context))
                ->titles.emplace_back(name);
        };
        // Browsing switched off so a tape open never stops for the browser, unless a test asks for
        // it with a modifier.
        settings.bBrowseTapes = 0;
        settings.iZXModel = Model48K;
        m.iZXModel = Model48K;
        // Start-up order: the machine is started before the file buffers are set up, as
        // InitFileBuffers works on its tape and disk state.
        StartMachine(m);
        InitFileBuffers(c);
    }
    // No open or save moves the process's working directory.
    ~FileDoor() override { EXPECT_EQ(fs::current_path(), startDir); }

    // Writes bytes under the scratch folder, creating any sub-folders in the name, and returns the
    // full path as a string.
    std::string put(const std::string& name, std::span<const uint8_t> bytes) {
        const fs::path path = dir.path / name;
        fs::create_directories(path.parent_path());
        WriteFile(path, bytes);
        return path.string();
    }
    // With as empty the copy keeps its corpus name; otherwise as may add a sub-folder, as in
    // "sub/hello.sna".
    std::string copyOf(const std::string& corpusName, const std::string& as = "") {
        return put(as.empty() ? corpusName : as, ReadFile(Software(corpusName)));
    }
    // The +3 loader state has the disk motor on; the ROM would soon turn it off.
    void motorOff() { m.ports.pagingPlus3 &= uint8_t(~0x08); }
    // Fills every detail field with a non-empty value, so a test can see whether an open cleared
    // them back to FileDetails{}.
    void someDetails() { files.details = FileDetails{"n", "c", "d", "g", "k", "x"}; }
};

TEST(FileTypeOf, FollowsTheExtensionOfTheFileNameOnly) {
    struct Case {
        const char* name;
        FileType type;
    };
    // The rules these cases fix: only the last extension counts and case is ignored; a dot in a
    // folder name, whether split by '/' or '\\', gives no type; a name that is only a dot plus
    // extension, like ".tap", has none, while "..tap" does; an unknown or trailing-dot extension
    // gives None.
    const Case cases[] = {
        {"a.zxd", FileType::Riff},
        {"a.ZXDISK", FileType::Riff},
        {"a.zxs", FileType::Riff},
        {"a.ZxSnap", FileType::Riff},
        {"a.zxt", FileType::Riff},
        {"a.zxtape", FileType::Riff},
        {"a.sna", FileType::Sna},
        {"GAME.Z80", FileType::Z80},
        {"game.z80", FileType::Z80},
        {"game.slt", FileType::Z80},
        {"a.blk", FileType::Tap},
        {"a.TAP", FileType::Tap},
        {"a.cpd", FileType::Disk},
        {"a.dsk", FileType::Disk},
        {"a.P3D", FileType::Disk},
        {"a.scr", FileType::Scr},
        {"a.zip", FileType::Zip},
        {"a.tzx", FileType::Tzx},
        {"game", FileType::None},
        {"game.", FileType::None},
        {"game.txt", FileType::None},
        {"game.tap.txt", FileType::None},
        {"game.txt.tap", FileType::Tap},
        {"game.tapx", FileType::None},
        {"C:\\my.dir\\game", FileType::None},
        {"/home/my.tap/game", FileType::None},
        {"C:\\games.v2\\game.sna", FileType::Sna},
        {".tap", FileType::None},
        {"/tmp/.tap", FileType::None},
        {"C:\\dir\\.z80", FileType::None},
        {"..tap", FileType::Tap},
        {"", FileType::None},
    };
    // Streaming k.name makes a failure report which case broke.
    for (const Case& k : cases) EXPECT_EQ(FileTypeOf(k.name), k.type) << k.name;
}

TEST_F(FileDoor, OpensEveryKindFromTheCorpus) {
    struct Case {
        const char* file;
        bool tapeLoaded;
        bool diskLoaded;
        bool tzxInDeck;
        MachineModel model;
    };
    // The +3 model follows a DSK open even from a 48K start, while the snapshot and tape cases
    // stay 48K.
    const Case cases[] = {
        {"hello_sna_00.sna", false, false, false, Model48K},
        {"hello_z80_00_v1.z80", false, false, false, Model48K},
        {"hello_tap_00.tap", true, false, false, Model48K},
        {"hello_tzx_00.tzx", false, false, true, Model48K},
        {"msnampac_a358e68.dsk", false, true, false, ModelPlus3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        // Media flags and a TZX from before, which a successful open replaces.
        InsertTzxFile(m, ReadFile(Software("hello_tzx_00.tzx")));
        m.tape.tapeLoaded = true;
        files.diskLoaded = true;
        someDetails();
        // Cleared per case so recent and the notices hold only this open's entries.
        recent.clear();
        log.texts.clear();

        const std::string path = copyOf(k.file);
        const std::vector<uint8_t> bytes = ReadFile(path);
        // Third argument 0 means no modifier keys.
        ASSERT_TRUE(OpenFileByName(c, path, 0));
        EXPECT_EQ(log.only(), "");
        EXPECT_EQ(files.currentFileName, path);
        EXPECT_EQ(recent, std::vector<std::string>{path});
        ASSERT_FALSE(log.titles.empty());
        EXPECT_EQ(log.titles.back(), path);
        // The folder of the last open becomes the base for later relative names.
        EXPECT_EQ(files.currentFolder, dir.path.string());
        // A direct open of a non-container file drops any details kept from before.
        EXPECT_EQ(files.details, FileDetails{});
        EXPECT_EQ(m.tape.tapeLoaded, k.tapeLoaded);
        EXPECT_EQ(files.diskLoaded, k.diskLoaded);
        EXPECT_FALSE(m.tape.tapeBusy);
        // A deck not back at kEmptyTzxLength still holds a TZX; every non-TZX open in this list
        // ejects the one inserted above.
        EXPECT_EQ(m.tape.tzx.length() != kEmptyTzxLength, k.tzxInDeck);
        EXPECT_EQ(m.model, k.model);

        const std::string ext = fs::path(path).extension().string();
        if (ext == ".sna" || ext == ".z80") {
            // Read whole into the work buffer, zeros behind.
            const std::span<const uint8_t> work = files.workBuffer.withSlack();
            ASSERT_EQ(files.workBuffer.size(), bytes.size());
            ASSERT_EQ(work.size(), bytes.size() + kBufferSlack);
            EXPECT_TRUE(std::equal(work.begin(), work.begin() + bytes.size(), bytes.begin()));
            EXPECT_TRUE(std::all_of(work.begin() + bytes.size(), work.end(),
                                    [](uint8_t b) { return b == 0; }));
        }
        if (ext == ".sna") {
            // The snapshot's RAM is in place, its PC popped off the stack.
            EXPECT_EQ(0, std::memcmp(m.displayedScreen(), bytes.data() + 27, 6912));
            // The header's stack pointer is read little-endian from bytes 23 and 24; popping the
            // saved PC raises it by two. For example, 0xFF40 in the file gives 0xFF42.
            EXPECT_EQ(m.cpu.SP, uint16_t((bytes[23] | bytes[24] << 8) + 2));
        }
        if (ext == ".tap") {
            EXPECT_TRUE(std::ranges::equal(m.tape.tap.data(), bytes));
            EXPECT_EQ(m.cpu.PC, 0x0564); // the 48K loader waits for the header
        }
        if (ext == ".tzx") {
            EXPECT_EQ(m.tape.tzx.length(), bytes.size());
            EXPECT_TRUE(m.tape.player.playing);
        }
        if (ext == ".dsk") {
            EXPECT_TRUE(std::ranges::equal(files.diskImage.image(), bytes));
            // The disk buffer has the same zeroed slack behind it as the work buffer.
            EXPECT_EQ(files.diskImage.bytes.withSlack().size(), bytes.size() + kBufferSlack);
            // Drive A works on the buffer itself.
            EXPECT_EQ(DiskImageBytes(m.diskState, 0).data(), files.diskImage.bytes.data());
            EXPECT_EQ(DiskImageBytes(m.diskState, 0).size(), bytes.size());
        }
    }
}

TEST_F(FileDoor, EveryFailedOpenTellsTheUserAndKeepsTheName) {
    // A name the program held before, which every failed open below must put back.
    files.currentFileName = "/previous/game.zxs";
    const std::vector<uint8_t> notes = {'h', 'i', '\n'};
    // A folder with a snapshot extension: the name's type is known but nothing can be read from
    // it.
    fs::create_directory(dir.path / "folder.sna");
    struct Case {
        std::string name;
        std::string notices;
    };
    // Cases: no extension, an extension only on the folder, an unknown extension, a missing file,
    // a folder, a RIFF-named file without RIFF content, and archives whose only entry is of no
    // kind the program opens. Only the junk archive, with no valid ZIP structure, adds the
    // invalid-ZIP notice before the open failure.
    const Case cases[] = {
        {put("game", notes), kOpenFailed},
        {put("my.dir/game", notes), kOpenFailed},
        {put("notes.txt", notes), kOpenFailed},
        {(dir.path / "missing.sna").string(), kOpenFailed},
        {(dir.path / "folder.sna").string(), kOpenFailed},
        {put("notriff.zxs", std::vector<uint8_t>(100, 0x41)), kOpenFailed},
        {copyOf("ULAvsSJS.trd.zip"), kOpenFailed},
        {put("notes.zip", Zip("notes.txt", notes)), kOpenFailed},
        {put("noname.zip", Zip("README", notes)), kOpenFailed},
        {put("nested.zip", Zip("inner.zip", notes)), kOpenFailed},
        {put("junk.zip", std::vector<uint8_t>(5000, 0x50)),
         std::string(kInvalidZip) + " | " + kOpenFailed},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        log.texts.clear();
        EXPECT_FALSE(OpenFileByName(c, k.name, 0));
        EXPECT_EQ(log.only(), k.notices);
        EXPECT_EQ(files.currentFileName, "/previous/game.zxs");
    }
    // No failed open adds a recent name.
    EXPECT_TRUE(recent.empty());

    // Without restoring, the caller keeps the name it asked for.
    EXPECT_FALSE(OpenFileByName(c, dir.path.string() + "/game", 0, false));
    EXPECT_EQ(files.currentFileName, dir.path.string() + "/game");

    // The notice's check box switches it off; then failures are silent.
    log.texts.clear();
    // Simulates the user ticking the notice's check box, which clears the warning setting and
    // silences later open failures.
    log.tick = true;
    EXPECT_FALSE(OpenFileByName(c, "game", 0));
    EXPECT_EQ(log.only(), kOpenFailed);
    EXPECT_EQ(settings.bWarnOnUnsupportedOpen, 0);
    log.texts.clear();
    EXPECT_FALSE(OpenFileByName(c, "game", 0));
    EXPECT_EQ(log.only(), "");
}

TEST_F(FileDoor, ADirectScreenIsShownButNotOpened) {
    // A .scr file opened directly is drawn on the screen but returns false and changes no media or
    // name.
    const std::string scr = copyOf("jetpaco_loading.scr");
    const std::vector<uint8_t> picture = ReadFile(scr);
    files.currentFileName = "/previous/game.z80";
    m.tape.tapeLoaded = true;
    EXPECT_FALSE(OpenFileByName(c, scr, 0));
    EXPECT_EQ(log.only(), "");
    EXPECT_EQ(files.currentFileName, "/previous/game.z80");
    EXPECT_TRUE(recent.empty());
    EXPECT_TRUE(m.tape.tapeLoaded);
    EXPECT_EQ(0, std::memcmp(m.displayedScreen(), picture.data(), 6912));

    // From an archive the same picture is an opened file.
    std::memset(m.displayedScreen(), 0, 6912);
    someDetails();
    // An upper-case .SCR name inside the archive is matched like a lower-case one.
    const std::string zip = put("pic.zip", Zip("PIC.SCR", picture));
    EXPECT_TRUE(OpenFileByName(c, zip, 0));
    EXPECT_EQ(log.only(), "");
    EXPECT_EQ(files.currentFileName, zip);
    EXPECT_EQ(recent, std::vector<std::string>{zip});
    // Opening an archived screen counts as a new file: tape and disk flags drop and the details
    // are cleared.
    EXPECT_FALSE(m.tape.tapeLoaded);
    EXPECT_FALSE(files.diskLoaded);
    EXPECT_EQ(files.details, FileDetails{});
    EXPECT_EQ(0, std::memcmp(m.displayedScreen(), picture.data(), 6912));
}

TEST_F(FileDoor, ArchivesOpenTheirFirstEntryByItsKind) {
    const std::vector<uint8_t> tap = ReadFile(Software("hello_tap_00.tap"));
    // The entry sits in a sub-folder of the archive; only its extension decides how it is opened.
    const std::string tapZip = put("tape.zip", Zip("games/HELLO.TAP", tap));
    ASSERT_TRUE(OpenFileByName(c, tapZip, 0));
    EXPECT_TRUE(std::ranges::equal(m.tape.tap.data(), tap));
    EXPECT_TRUE(m.tape.tapeLoaded);
    // As with a direct TAP open, the 48K loader is waiting for the header.
    EXPECT_EQ(m.cpu.PC, 0x0564);

    const std::vector<uint8_t> tzx = ReadFile(Software("hello_tzx_00.tzx"));
    ASSERT_TRUE(OpenFileByName(c, put("tzx.zip", Zip("hello.tzx", tzx)), 0));
    EXPECT_EQ(m.tape.tzx.length(), tzx.size()); // not ejected after the open
    // Opening a TZX drops the TAP deck's loaded flag while the TZX stays.
    EXPECT_FALSE(m.tape.tapeLoaded);

    const std::vector<uint8_t> dsk = ReadFile(Software("msnampac_a358e68.dsk"));
    ASSERT_TRUE(OpenFileByName(c, put("disk.zip", Zip("msnampac.dsk", dsk)), 0));
    EXPECT_TRUE(std::ranges::equal(files.diskImage.image(), dsk));
    EXPECT_EQ(DiskImageBytes(m.diskState, 0).data(), files.diskImage.bytes.data());
    EXPECT_TRUE(files.diskLoaded);
    EXPECT_EQ(m.model, ModelPlus3);
    // Opening a disk ejects the TZX left by the previous open.
    EXPECT_EQ(m.tape.tzx.length(), kEmptyTzxLength);

    const std::vector<uint8_t> sna = ReadFile(Software("hello_sna_00.sna"));
    ASSERT_TRUE(OpenFileByName(c, put("sna.zip", Zip("HELLO.SNA", sna)), 0));
    // The snapshot brings the model back to 48K and the disk flag drops.
    EXPECT_EQ(m.model, Model48K);
    EXPECT_EQ(files.workBuffer.size(), sna.size());
    EXPECT_FALSE(files.diskLoaded);
    EXPECT_EQ(log.only(), "");
    // One recent name for each of the four opens.
    EXPECT_EQ(recent.size(), 4u);
}

TEST_F(FileDoor, AFailedExtractionLeavesTheMediaAsTheyWere) {
    const std::vector<uint8_t> dsk = ReadFile(Software("msnampac_a358e68.dsk"));
    ASSERT_TRUE(OpenFileByName(c, copyOf("msnampac_a358e68.dsk"), 0));
    // Kept to prove below that a failed open neither moves nor replaces the disk buffer.
    const uint8_t* block = files.diskImage.bytes.data();

    // 200000 bytes of sample content are compressed enough that flipping one byte in the middle of
    // the archive lands in the entry's compressed data, which then fails to inflate.
    std::vector<uint8_t> corrupt = Zip("other.dsk", test::SampleContent(200000));
    corrupt[corrupt.size() / 2] ^= 0x55;
    log.texts.clear();
    EXPECT_FALSE(OpenFileByName(c, put("corrupt.zip", corrupt), 0));
    ASSERT_EQ(log.texts.size(), 2u);
    // rfind at position 0 checks only that the message begins with this prefix; the rest of the
    // text may vary.
    EXPECT_EQ(log.texts[0].rfind("ERROR: Invalid compressed data--", 0), 0u) << log.texts[0];
    EXPECT_EQ(log.texts[1], kOpenFailed);
    EXPECT_EQ(files.diskImage.bytes.data(), block);
    EXPECT_TRUE(std::ranges::equal(files.diskImage.image(), dsk));
    EXPECT_EQ(DiskImageBytes(m.diskState, 0).data(), block);

    // A header that claims far more than the archive could hold is not
    // believed: the extraction stays small and fails its length check.
    std::vector<uint8_t> liar = Zip("big.tap", test::SampleContent(1000));
    // In a ZIP local header the uncompressed size sits at bytes 22 to 25; setting all four to 0xFF
    // makes the only entry claim 4 GiB less one byte.
    for (int i = 0; i < 4; ++i) liar[22 + i] = 0xFF;
    log.texts.clear();
    EXPECT_FALSE(OpenFileByName(c, put("liar.zip", liar), 0));
    ASSERT_EQ(log.texts.size(), 2u);
    EXPECT_EQ(log.texts[1], kOpenFailed);
    // The TAP entry never reached the deck, and the tape opened from the earlier disk test path
    // was cleared by that disk open.
    EXPECT_FALSE(m.tape.tapeLoaded);
}

TEST_F(FileDoor, ContainersKeepTheirDetailsOnlyWhenOpenedDirectly) {
    ASSERT_TRUE(OpenFileByName(c, copyOf("hello_tap_00.tap"), 0));
    // A partly read tape, so the container records the deck in the middle of loading.
    m.tape.tap.remaining = 7; // saved in the middle of a trap-driven load
    files.details = FileDetails{"Hello", "(c) nobody", "today", "demo", "hi", ""};
    const std::string zxs = (dir.path / "hello.zxs").string();
    // Saving as .zxs writes a RIFF container holding the details set above.
    ASSERT_TRUE(SaveFileAs(c, zxs, 0));
    const std::vector<uint8_t> container = ReadFile(zxs);

    files.details = {};
    // Cleared so the check below shows the open turning the light back on.
    m.tape.tapeBusy = false;
    ASSERT_TRUE(OpenFileByName(c, zxs, 0));
    EXPECT_EQ(files.details.name, "Hello");
    EXPECT_EQ(files.details.copyright, "(c) nobody");
    EXPECT_TRUE(m.tape.tapeLoaded);
    EXPECT_TRUE(m.tape.tapeBusy); // the TAPE light comes back on

    // The same container inside an archive keeps its tape but not its details.
    ASSERT_TRUE(OpenFileByName(c, put("hello.zip", Zip("HELLO.ZXS", container)), 0));
    EXPECT_EQ(files.details, FileDetails{});
    EXPECT_TRUE(m.tape.tapeLoaded);
    EXPECT_EQ(log.only(), "");
}

// Files of a known extension whose bytes are no such file: refused with the
// open-failure notice, and the machine, tapes and disk stay as they were.
TEST_F(FileDoor, FilesThatAreNoSpectrumFileAreRefusedAndNothingChanges) {
    const std::vector<uint8_t> sna = ReadFile(Software("hello_sna_00.sna"));
    const std::vector<uint8_t> z80v1 = ReadFile(Software("hello_z80_00_v1.z80"));
    const std::vector<uint8_t> z80v2 = ReadFile(Software("SFX_v2.z80"));
    const std::vector<uint8_t> tzx = ReadFile(Software("hello_tzx_00.tzx"));
    const std::vector<uint8_t> dsk = ReadFile(Software("msnampac_a358e68.dsk"));
    // Both helpers take the vector by value, so each case gets its own changed copy and the
    // originals stay intact for later cases.
    const auto cut = [](std::vector<uint8_t> bytes, size_t size) {
        bytes.resize(size);
        return bytes;
    };
    const auto with = [](std::vector<uint8_t> bytes, size_t at, uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    // A valid version 1 snapshot with 1000 extra bytes behind it, which the program must refuse
    // rather than ignore.
    std::vector<uint8_t> trailing = z80v1;
    trailing.insert(trailing.end(), 1000, 0x11);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty.tap", {}},
        {"empty.tzx", {}},
        {"empty.sna", {}},
        {"empty.z80", {}},
        {"empty.scr", {}},
        {"empty.dsk", {}},
        {"empty.zxs", {}},
        {"short.sna", cut(sna, 1000)},
        {"long.sna", std::vector<uint8_t>(sna.size() + 1, 0)},
        {"header.z80", cut(z80v2, 29)},
        {"length.z80", with(z80v2, 30, 24)},
        {"cut.z80", cut(z80v2, z80v2.size() - 1)},
        {"noblocks.z80", cut(z80v2, 32 + 54)},
        {"cutv1.z80", cut(z80v1, z80v1.size() / 2)},
        {"trailing.z80", trailing},
        {"raw.z80", with(cut(z80v1, 30 + 1000), 12, 0)},
        {"unsigned.tzx", with(tzx, 0, 'X')},
        {"version2.tzx", with(tzx, 8, 2)},
        {"headeronly.tzx", cut(tzx, 10)},
        {"cutblock.tzx", cut(tzx, 12)},
        {"cut.tap", {0x13, 0x00, 0x00, 0x03}},
        {"emptyblocks.tap", {0x00, 0x00, 0x00, 0x00}},
        {"small.scr", std::vector<uint8_t>(6911, 0x38)},
        {"large.scr", std::vector<uint8_t>(6913, 0x38)},
        {"junk.dsk", std::vector<uint8_t>(5000, 0x41)},
        {"header.dsk", cut(dsk, 200)},
    };
    // A machine with something of everything in it.
    ASSERT_TRUE(OpenFileByName(c, copyOf("hello_tap_00.tap"), 0));
    InsertTzxFile(m, tzx);
    // Running frames moves the CPU and memory away from the just-loaded state, so a failed open
    // that reset or reloaded anything would show below.
    for (int i = 0; i < 50; ++i) RunFrame(m);
    // Everything checked after each case is captured once here, after the frames, since every case
    // must leave it untouched.
    const MachineModel model = m.model;
    const Z80State cpu = m.cpu;
    const auto memory = m.memory.store.bytes;
    const std::vector<uint8_t> tape(m.tape.tap.data().begin(), m.tape.tap.data().end());
    const uint32_t tzxLength = m.tape.tzx.length();
    const bool tapeLoaded = m.tape.tapeLoaded;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        log.texts.clear();
        // log.texts.back() is used because some damaged archives or formats may add a notice
        // before the open failure.
        EXPECT_FALSE(OpenFileByName(c, put(k.name, k.bytes), 0));
        EXPECT_EQ(log.texts.back(), kOpenFailed);
        EXPECT_EQ(m.model, model);
        EXPECT_EQ(m.cpu.PC, cpu.PC);
        EXPECT_EQ(m.cpu.SP, cpu.SP);
        // Whole-memory compare, so even a partial load into RAM fails the case.
        EXPECT_TRUE(m.memory.store.bytes == memory);
        EXPECT_TRUE(std::ranges::equal(m.tape.tap.data(), tape));
        EXPECT_EQ(m.tape.tapeLoaded, tapeLoaded);
        EXPECT_EQ(m.tape.tzx.length(), tzxLength);
        // Stays false because the tape open above cleared it and no case may load a disk.
        EXPECT_FALSE(files.diskLoaded);
    }
}

// Real archives often start with a read-me or a folder: the first entry of a
// kind the program opens is taken, and the archive still counts as holding
// more than one entry.
TEST_F(FileDoor, ArchivesOpenTheirFirstEntryOfAKindTheProgramOpens) {
    const std::vector<uint8_t> tap = ReadFile(Software("hello_tap_00.tap"));
    const std::vector<uint8_t> sna = ReadFile(Software("hello_sna_00.sna"));
    std::vector<uint8_t> zip;
    test::ZipEntryRecipe folder;
    folder.name = "hello/";
    // Method 0 stores the folder entry without compression; it carries no content.
    folder.method = 0;
    test::AppendEntry(zip, folder);
    test::ZipEntryRecipe readme;
    readme.name = "hello/README.TXT";
    readme.content = {'h', 'i'};
    readme.descriptor = true;
    // The sizes appear only in the data descriptor after the content, so the reader has to find
    // the end of this entry from its data before it can reach the TAP entry.
    readme.zeroHeaderSizes = true; // streamed: only the data tells where it ends
    test::AppendEntry(zip, readme);
    test::ZipEntryRecipe tape;
    tape.name = "hello/HELLO.TAP";
    tape.content = tap;
    test::AppendEntry(zip, tape);
    test::ZipEntryRecipe snapshot;
    snapshot.name = "hello/HELLO.SNA";
    snapshot.content = sna;
    test::AppendEntry(zip, snapshot);

    const std::string name = put("hello.zip", zip);
    ASSERT_TRUE(OpenFileByName(c, name, 0)) << log.only();
    // The open succeeds but still warns, because the archive holds more than one entry even though
    // only one is opened.
    EXPECT_EQ(log.only(), "WARNING: ZIP file contains more than one entry.");
    // The TAP comes before the SNA in the archive, so the tape is what loads.
    EXPECT_TRUE(std::ranges::equal(m.tape.tap.data(), tap));
    EXPECT_TRUE(m.tape.tapeLoaded);
    EXPECT_EQ(files.currentFileName, name);

    // Only entries the program does not open: the open fails as before.
    std::vector<uint8_t> notes;
    // Reuses the folder and read-me recipes from above to build an archive with nothing the
    // program opens.
    test::AppendEntry(notes, folder);
    test::AppendEntry(notes, readme);
    log.texts.clear();
    EXPECT_FALSE(OpenFileByName(c, put("notes.zip", notes), 0));
    EXPECT_EQ(log.only(), kOpenFailed);
}

TEST_F(FileDoor, RelativeNamesAreTakenFromTheFolderOfTheLastOpen) {
    copyOf("hello_sna_00.sna", "sub/hello.sna");
    // A relative name is resolved against currentFolder, not against the process's working
    // directory.
    files.currentFolder = dir.path.string(); // as if the last open was there
    ASSERT_TRUE(OpenFileByName(c, "sub/hello.sna", 0));
    const fs::path sub = dir.path / "sub";
    // The folder moves into the sub-folder named in the relative path.
    EXPECT_EQ(files.currentFolder, sub.string());
    EXPECT_EQ(files.currentFileName, (sub / "hello.sna").string());
    // The plain save writes next to the current file, and must not apply the relative "sub" part a
    // second time.
    ASSERT_TRUE(SaveFile(c, 0));
    EXPECT_TRUE(fs::exists(sub / "hello.zxs"));
    EXPECT_FALSE(fs::exists(sub / "sub"));
    // The next relative name starts from the folder just entered.
    ASSERT_TRUE(SaveFileAs(c, "copy.sna", 0));
    EXPECT_TRUE(fs::exists(sub / "copy.sna"));
    EXPECT_EQ(files.currentFileName, (sub / "copy.sna").string());
    ASSERT_TRUE(OpenFileByName(c, "hello.sna", 0));
    EXPECT_EQ(files.currentFileName, (sub / "hello.sna").string());
}

TEST_F(FileDoor, TheModifiersOfTheOpenReachTheTape) {
    const std::string tap = copyOf("hello_tap_00.tap");
    const uint16_t pc = m.cpu.PC;
    // Counts browser calls and returns 0 from every one.
    host.browseTape = [](void* context, const TapeBrowserList&, bool, bool&) {
        ++static_cast<DoorLog*>(static_cast<test::NoticeLog*>(context))->browsed;
        return 0;
    };
    // Captions from the fixture's start-up are dropped so the count below covers only these opens.
    log.titles.clear();
    // Shift: the tape is only inserted, and the caption is set once.
    ASSERT_TRUE(OpenFileByName(c, tap, ModLeftShift));
    EXPECT_EQ(m.cpu.PC, pc) << "the machine was not reset";
    EXPECT_TRUE(m.tape.tapeLoaded);
    // Exactly one caption shows that the insert-only open did not set it twice.
    EXPECT_EQ(log.titles, std::vector<std::string>{tap});
    EXPECT_EQ(log.browsed, 0);
    // Ctrl: the browser comes first.
    ASSERT_TRUE(OpenFileByName(c, tap, ModCtrl));
    EXPECT_EQ(log.browsed, 1);
    // The Ctrl open adds one more caption after the browser ran.
    EXPECT_EQ(log.titles.size(), 2u);
}

TEST_F(FileDoor, APlainSaveAlwaysWritesTheContainer) {
    struct Case {
        std::string current;
        std::string written;
        bool warned;
    };
    const std::string d = dir.path.string();
    // A plain save always writes a .zxs beside the current file, replacing only the last
    // extension. The warning shows unless the current name already has a RIFF-family extension; a
    // name with no extension, or an extension only on its folder, gets .zxs appended.
    const Case cases[] = {
        {d + "/game.tap", d + "/game.zxs", true},
        {d + "/game.ZXT", d + "/game.zxs", false},
        {d + "/game.zxsnap", d + "/game.zxs", false},
        {d + "/game", d + "/game.zxs", true},
        {d + "/game.sna", d + "/game.zxs", true},
        {d + "/my.dir/game", d + "/my.dir/game.zxs", true},
    };
    fs::create_directory(dir.path / "my.dir");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.current);
        log.texts.clear();
        recent.clear();
        files.currentFileName = k.current;
        ASSERT_TRUE(SaveFile(c, 0));
        EXPECT_EQ(log.only(), k.warned ? kSaveTypeWarning : "");
        EXPECT_EQ(files.currentFileName, k.written);
        EXPECT_EQ(recent, std::vector<std::string>{k.written});
        EXPECT_EQ(log.titles.back(), k.written);
        const std::vector<uint8_t> file = ReadFile(k.written);
        ASSERT_GE(file.size(), 12u);
        EXPECT_EQ(0, std::memcmp(file.data(), "RIFF", 4));
        EXPECT_EQ(0, std::memcmp(file.data() + 8, "SNAP", 4));
        // Fails only if the save wrote to, or left a file at, a name other than the one it
        // reports.
        EXPECT_FALSE(fs::exists(k.current) && k.current != k.written);
    }

    // Warning switched off: the same save, silent.
    settings.bWarnOnUnsupportedSave = 0;
    log.texts.clear();
    files.currentFileName = d + "/game.tap";
    EXPECT_TRUE(SaveFile(c, 0));
    EXPECT_EQ(log.only(), "");

    // No current file: nothing to save to, the menu runs Save As.
    files.currentFileName.clear();
    EXPECT_FALSE(SaveFile(c, 0));
    EXPECT_EQ(log.only(), "");
}

TEST_F(FileDoor, SaveAsWritesTheFormatOfTheExtension) {
    const std::string d = dir.path.string();
    files.currentFileName = "/previous/game.zxs";

    ASSERT_TRUE(SaveFileAs(c, d + "/game.sna", 0));
    // 49179 bytes is the 27-byte SNA header plus 49152 bytes of 48K RAM.
    EXPECT_EQ(fs::file_size(d + "/game.sna"), 49179u);
    EXPECT_EQ(files.currentFileName, d + "/game.sna");

    // An .SLT name, in any case, writes a .z80 snapshot.
    for (const char* name : {"/game.z80", "/game.SLT"}) {
        ASSERT_TRUE(SaveFileAs(c, d + name, 0));
        const std::vector<uint8_t> z80 = ReadFile(d + name);
        ASSERT_GT(z80.size(), 55u);
        EXPECT_EQ(z80[6] | z80[7] << 8, 0);    // version 2 or 3
        EXPECT_EQ(z80[30] | z80[31] << 8, 23); // version 2
    }

    ASSERT_TRUE(SaveFileAs(c, d + "/game.zxt", 0));
    EXPECT_TRUE(fs::exists(d + "/game.zxt"));
    EXPECT_EQ(files.currentFileName, d + "/game.zxt");
    EXPECT_EQ(log.only(), "");

    // A screen is written, but it is no file to continue with.
    recent.clear();
    // A pattern unlike the start-up screen, so the file written below is known to come from the
    // current screen.
    for (int i = 0; i < 6912; ++i) m.displayedScreen()[i] = uint8_t(i * 7);
    // Save As to .scr writes the screen but returns false, keeping the current name and recent
    // list as they were.
    EXPECT_FALSE(SaveFileAs(c, d + "/pic.scr", 0));
    EXPECT_EQ(log.only(), "");
    const std::vector<uint8_t> scr = ReadFile(d + "/pic.scr");
    ASSERT_EQ(scr.size(), 6912u);
    EXPECT_EQ(0, std::memcmp(scr.data(), m.displayedScreen(), 6912));
    EXPECT_EQ(files.currentFileName, d + "/game.zxt");
    EXPECT_TRUE(recent.empty());
}

TEST_F(FileDoor, SaveAsRefusesWhatItCannotWrite) {
    const std::string d = dir.path.string();
    const std::string previous = d + "/game.zxs";
    files.currentFileName = previous;
    const std::vector<uint8_t> dsk = ReadFile(Software("msnampac_a358e68.dsk"));
    struct Case {
        const char* name;
        const char* notice;
    };
    // At start-up there is no real tape or disk: types the program cannot write get the
    // unsupported-type error, while tape and disk types are refused for lack of data. Every
    // refusal writes no file and keeps the current name.
    const Case atStartUp[] = {
        {"/game.zip", kSaveTypeError}, {"/game.tzx", kSaveTypeError}, {"/game.txt", kSaveTypeError},
        {"/game", kSaveTypeError},     {"/game.tap", kNoTapeData},    {"/game.BLK", kNoTapeData},
        {"/game.dsk", kNoDiskData},    {"/game.cpd", kNoDiskData},
    };
    for (const Case& k : atStartUp) {
        SCOPED_TRACE(k.name);
        log.texts.clear();
        EXPECT_FALSE(SaveFileAs(c, d + k.name, 0));
        EXPECT_EQ(log.only(), k.notice);
        EXPECT_EQ(files.currentFileName, previous);
        EXPECT_FALSE(fs::exists(d + k.name));
    }

    // With an extended DSK image in drive A.
    ASSERT_TRUE(OpenFileByName(c, put("in/disk.dsk", dsk), 0));
    // The open leaves the +3 disk motor on; it is turned off here so the saves below are not
    // checked against a running controller.
    motorOff();
    // The disk open changed the current name; it is put back so each refusal below can be seen to
    // keep it.
    files.currentFileName = previous;
    for (const char* name : {"/disk.p3d", "/disk.cpd"}) {
        SCOPED_TRACE(name);
        log.texts.clear();
        EXPECT_FALSE(SaveFileAs(c, d + name, 0));
        // An extended DSK image can only be saved as .dsk; other disk extensions are refused
        // without writing.
        EXPECT_EQ(log.only(), kWrongDiskFormat);
        EXPECT_FALSE(fs::exists(d + name));
    }
    log.texts.clear();
    // Upper-case .DSK is accepted and writes the image byte for byte.
    ASSERT_TRUE(SaveFileAs(c, d + "/disk.DSK", 0));
    EXPECT_EQ(ReadFile(d + "/disk.DSK"), dsk);

    // A NORM image saves as ".cpd" only.
    std::vector<uint8_t> norm(9 + 5252, 0xE5);
    std::memcpy(norm.data(), "NORM", 4);
    ASSERT_TRUE(OpenFileByName(c, put("in/disk.cpd", norm), 0));
    motorOff();
    log.texts.clear();
    EXPECT_FALSE(SaveFileAs(c, d + "/norm.dsk", 0));
    EXPECT_EQ(log.only(), kWrongDiskFormat);
    ASSERT_TRUE(SaveFileAs(c, d + "/norm.cpd", 0));
    EXPECT_EQ(ReadFile(d + "/norm.cpd"), norm);
    log.texts.clear();

    // Once the deck holds a real tape, it saves.
    const std::vector<uint8_t> tap = ReadFile(Software("hello_tap_00.tap"));
    // Once a real tape is opened the deck is no longer the default tape, so Save As .tap writes it
    // unchanged.
    ASSERT_TRUE(OpenFileByName(c, put("in/hello.tap", tap), 0));
    ASSERT_TRUE(SaveFileAs(c, d + "/copy.tap", 0));
    EXPECT_EQ(ReadFile(d + "/copy.tap"), tap);
    EXPECT_EQ(log.only(), "");
}

TEST_F(FileDoor, SaveAsDiskTakesTheImageDriveAHolds) {
    const std::vector<uint8_t> dsk = ReadFile(Software("msnampac_a358e68.dsk"));
    const std::string d = dir.path.string();
    ASSERT_TRUE(OpenFileByName(c, put("in/disk.dsk", dsk), 0));
    motorOff();

    // The controller writes into the opened image in place.
    files.diskImage.bytes[0x400] ^= 0xFF;
    ASSERT_TRUE(SaveFileAs(c, d + "/written.dsk", 0));
    std::vector<uint8_t> expected = dsk;
    expected[0x400] ^= 0xFF;
    EXPECT_EQ(ReadFile(d + "/written.dsk"), expected);

    // A disk file inserted into drive A is the disk to save, not the image
    // opened before it.
    std::vector<uint8_t> other = dsk;
    other[0x500] ^= 0x5A;
    // Inserting a file into drive A replaces the opened image as the disk to save.
    ASSERT_TRUE(AttachImageFile(m.diskState, 0, put("in/other.dsk", other)));
    ASSERT_TRUE(SaveFileAs(c, d + "/inserted.dsk", 0));
    EXPECT_EQ(ReadFile(d + "/inserted.dsk"), other);

    // An empty drive leaves the opened image to speak for itself.
    EjectDisk(m.diskState, 0);
    ASSERT_TRUE(SaveFileAs(c, d + "/ejected.dsk", 0));
    EXPECT_EQ(ReadFile(d + "/ejected.dsk"), expected);
    EXPECT_EQ(log.only(), "");
}

// A game that runs from disk never turns the motor off: it is saved with the
// machine. Only a controller caught in the middle of a command stops a save.
TEST_F(FileDoor, OnlyACommandHalfwayStopsASave) {
    const std::string d = dir.path.string();
    files.currentFileName = d + "/game.zxs";
    // Disk motor on and the controller partway into a command: both kinds of save refuse with the
    // not-ready notice.
    m.ports.pagingPlus3 |= 0x08;
    m.diskState.fdc.phase = FdcParameterPhase;
    EXPECT_FALSE(SaveFile(c, 0));
    EXPECT_EQ(log.only(), kFdcNotReady);
    log.texts.clear();
    EXPECT_FALSE(SaveFileAs(c, d + "/game.sna", 0));
    EXPECT_EQ(log.only(), kFdcNotReady);
    // Nothing was written, not even a partial file.
    EXPECT_TRUE(fs::is_empty(dir.path));
    EXPECT_EQ(files.currentFileName, d + "/game.zxs");

    // On a +3 running from disk the container keeps the motor running.
    ChangeModel(m, ModelPlus3, true);
    m.diskState.fdc.phase = FdcCommandPhase;
    PortWrite(m, 0x1FFD, 0x0C); // motor on, 48 BASIC ROM half
    log.texts.clear();
    ASSERT_TRUE(SaveFileAs(c, d + "/disk.zxs", 0));
    EXPECT_TRUE(SaveFileAs(c, d + "/disk.z80", 0));
    EXPECT_EQ(log.only(), "");
    for (const char* name : {"/disk.zxs", "/disk.z80"}) {
        // The paging port is cleared before each open, so reading back 0x0C proves the file
        // restored it.
        PortWrite(m, 0x1FFD, 0x00);
        ASSERT_TRUE(OpenFileByName(c, d + name, 0));
        EXPECT_EQ(m.ports.pagingPlus3, 0x0C) << name;
    }
}

TEST_F(FileDoor, AFailedSaveLeavesTheOldFileWhole) {
    const std::string d = dir.path.string();
    files.currentFileName = d + "/game.zxs";

    log.texts.clear();
    // A folder that does not exist: the file cannot be created.
    EXPECT_FALSE(SaveFileAs(c, d + "/no/such/folder/game.sna", 0));
    EXPECT_EQ(log.only(), kCreateFailed);
    EXPECT_FALSE(SaveFileAs(c, d + "/no/such/folder/game.zxs", 0));
    files.currentFileName = d + "/no/such/folder/game.tap";
    log.texts.clear();
    EXPECT_FALSE(SaveFile(c, 0));
    // A plain save of a .tap name first warns that it will write .zxs, then fails to create it;
    // the name stays as it was.
    EXPECT_EQ(log.only(), std::string(kSaveTypeWarning) + " | " + kCreateFailed);
    EXPECT_EQ(files.currentFileName, d + "/no/such/folder/game.tap");
    files.currentFileName = d + "/game.zxs";

    // The write breaks off half way: the file it would replace stays.
    const std::vector<uint8_t> old(100, 0x42);
    const std::string target = put("old.sna", old);
    {
        // The current file size limit is kept so it can be restored right after the save.
        rlimit limit{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // test process.
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = limit;
        // 4096 bytes is below the size of a 48K snapshot, so the write breaks off part way.
        small.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        log.texts.clear();
        const bool saved = SaveFileAs(c, target, 0);
        // Limit and signal handler are restored before any check, so a failed expectation cannot
        // leave them changed for later tests.
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, handler);
        EXPECT_FALSE(saved);
        EXPECT_EQ(log.only(), kCreateFailed);
    }
    // The old file under the same name is still whole after the broken write.
    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(files.currentFileName, d + "/game.zxs");

    if (geteuid() != 0) { // root writes into read-only folders anyway
        // Read and execute only: the folder can be listed but no file can be created in it.
        fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
        log.texts.clear();
        EXPECT_FALSE(SaveFileAs(c, target, 0));
        EXPECT_EQ(log.only(), kCreateFailed);
        fs::permissions(dir.path, fs::perms::owner_all);
        EXPECT_EQ(ReadFile(target), old);
    }
    // Only old.sna is left in the scratch folder: the failed saves created no folders and left no
    // partial or temporary files behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST_F(FileDoor, ANewMachineForgetsTheFileButKeepsTheTapeAndDisk) {
    ASSERT_TRUE(OpenFileByName(c, copyOf("msnampac_a358e68.dsk"), 0));
    const std::vector<uint8_t> tap = ReadFile(Software("hello_tap_00.tap"));
    InsertTapFile(m, tap);
    InsertTzxFile(m, ReadFile(Software("hello_tzx_00.tzx")));
    m.tape.tapeLoaded = true;
    m.tape.tapeBusy = true;
    someDetails();

    // Clears the name, flags and details and ejects the TZX, but keeps the TAP data and the disk
    // buffer's contents.
    ForgetCurrentFile(c);
    EXPECT_EQ(files.currentFileName, "");
    EXPECT_FALSE(m.tape.tapeLoaded);
    EXPECT_FALSE(m.tape.tapeBusy);
    EXPECT_FALSE(files.diskLoaded);
    EXPECT_EQ(files.details, FileDetails{});
    EXPECT_EQ(m.tape.tzx.length(), kEmptyTzxLength);
    EXPECT_TRUE(std::ranges::equal(m.tape.tap.data(), tap));
    // The extended DSK bytes are still in the buffer even though the disk flag is down.
    EXPECT_EQ(DiskImageKind(files.diskImage.image()), DiskFormat::ExtendedDsk);

    // Start-up: the default tape, no disk, empty buffers.
    InitFileBuffers(c);
    EXPECT_TRUE(IsDefaultTape(m.tape.tap));
    // The disk buffer shrinks to 64 bytes that no disk format recognises, and drive A sees
    // nothing.
    EXPECT_EQ(files.diskImage.bytes.size(), 64u);
    EXPECT_EQ(DiskImageKind(files.diskImage.image()), DiskFormat::None);
    EXPECT_TRUE(DiskImageBytes(m.diskState, 0).empty());
    EXPECT_EQ(files.workBuffer.size(), 0u);
}

} // namespace
} // namespace quib
