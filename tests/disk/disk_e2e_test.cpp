// A +3 running its own disk routines against the drives: booting a real disk,
// formatting, saving and loading a program, and the runner's --insert-disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "automation/screen_text.h"
#include "automation/typing.h"
#include "core/z80.h"
#include "disk/disk_state.h"
#include "machine/reset.h"
#include "run/start_machine.h"
#include "tests/disk/disk_fixture.h"

namespace quib::test {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpusDisk =
    fs::path(QUIB_TESTDATA_DIR) / "corpus" / "software" / "msnampac_a358e68.dsk";

// Reads a file the way +3DOS lays it out on a disk of its default format
// (one reserved track, nine 512-byte sectors, 1K blocks, two directory
// blocks), without the code under test.
struct Plus3DosDisk {
    const Bytes& image;

    const uint8_t* sector(unsigned track, uint8_t id) const {
        size_t at = 256;
        for (unsigned t = 0; t < track; ++t)
            at += image[0] == 'E' ? image[0x34 + t] * 256u : image[0x32] | image[0x33] << 8;
        for (unsigned p = 0; p < image[at + 0x15]; ++p)
            if (image[at + 0x18 + 8 * p + 2] == id) return &image[at + 256 + 512 * p];
        return nullptr;
    }
    Bytes block(unsigned b) const {
        Bytes bytes;
        for (unsigned s = 2 * b; s < 2 * b + 2; ++s) {
            const uint8_t* data = sector(1 + s / 9, uint8_t(1 + s % 9));
            if (!data) return {};
            bytes.insert(bytes.end(), data, data + 512);
        }
        return bytes;
    }
    // The data of file `name` (8 + 3 characters, padded) after its 128-byte
    // header; empty when there is no such file.
    Bytes file(const std::string& name) const {
        Bytes directory = block(0), second = block(1);
        directory.insert(directory.end(), second.begin(), second.end());
        Bytes contents;
        for (unsigned extent = 0;; ++extent) {
            bool found = false;
            for (size_t e = 0; e + 32 <= directory.size(); e += 32) {
                const uint8_t* entry = &directory[e];
                std::string entryName;
                for (int i = 1; i < 12; ++i) entryName += char(entry[i] & 0x7F);
                if (entry[0] != 0 || entryName != name || entry[12] != extent) continue;
                found = true;
                for (int i = 16; i < 32 && entry[i]; ++i) {
                    const Bytes b = block(entry[i]);
                    contents.insert(contents.end(), b.begin(), b.end());
                }
            }
            if (!found) break;
        }
        if (contents.size() < 128) return {};
        const size_t length = (contents[11] | contents[12] << 8 | contents[13] << 16) - 128;
        if (contents.size() < 128 + length) return {};
        return Bytes(contents.begin() + 128, contents.begin() + 128 + length);
    }
};

// A disk just as +3DOS formats it: every sector filled with 0xE5.
Bytes BlankPlus3Disk() {
    Bytes image = MakeDsk(40, 1);
    for (size_t t = 0; t < 40; ++t) {
        uint8_t* track = image.data() + 256 + t * 0x1300;
        track[0x16] = 0x52, track[0x17] = 0xE5; // the gap and filler FORMAT used
        std::fill_n(track + 256, 4608, 0xE5);
    }
    return image;
}

struct Plus3 {
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();

    Plus3() {
        m->iZXModel = ModelPlus3;
        StartMachine(*m);
        FillStartupScreen(*m);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) RunFrame(*m);
    }
    void type(const char* text) {
        std::vector<KeyChord> chords;
        std::string error;
        ASSERT_TRUE(ParseKeys(text, chords, error)) << error;
        // Held longer than a person needs: the +3 editor misses the odd
        // interrupt while it pages its ROMs.
        TypeKeys(*m, chords, TypingPace{8, 12});
    }
    // Types a command and runs until +3 BASIC reports on it. Then a key that
    // does nothing else takes the report away (the editor swallows the first
    // key after a report), and ENTER leaves the program line the cursor comes
    // back to, as it was. Returns the screen as the report showed it.
    std::string command(const char* text, int maxFrames = 600) {
        type(text);
        for (int i = 0; i < maxFrames && !shows("0 OK, 0:1"); i += 10) frames(10);
        const std::string shown = screen();
        EXPECT_TRUE(shows("0 OK, 0:1")) << text << "\n" << shown;
        frames(50);
        type("{CS+5}");
        frames(20);
        type("\n");
        frames(20);
        return shown;
    }
    void plus3Basic() {
        frames(150);
        type("{CS+6}\n");
        frames(50);
    }
    std::string screen() const { return ScreenTextBlock(*m); }
    bool shows(const std::string& line) const {
        const std::vector<std::string> lines = ScreenText(*m);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    uint16_t word(uint16_t address) const {
        return uint16_t(m->memory.map.readByte(address) | m->memory.map.readByte(address + 1) << 8);
    }
    // The BASIC program, from PROG to VARS.
    Bytes program() const {
        Bytes bytes;
        for (uint16_t a = word(23635); a < word(23627); ++a)
            bytes.push_back(m->memory.map.readByte(a));
        return bytes;
    }
    bool screenEquals(const Bytes& scr) const {
        return std::equal(scr.begin(), scr.end(), m->displayedScreen());
    }
    bool memoryEquals(uint16_t at, const Bytes& bytes) const {
        for (size_t i = 0; i < bytes.size(); ++i)
            if (m->memory.map.readByte(uint16_t(at + i)) != bytes[i]) return false;
        return true;
    }
};

TEST(DiskBoot, TheCorpusDiskLoadsItsScreenAndTheGame) {
    Bytes image = ReadFile(kCorpusDisk);
    ASSERT_EQ(image.size(), 194816u) << kCorpusDisk;
    const Plus3DosDisk disk{image};
    const Bytes scr = disk.file("MSNAMPACSCR"), game = disk.file("MSNAMPACBIN");
    ASSERT_EQ(scr.size(), 6912u);
    ASSERT_EQ(game.size(), 26379u);

    Plus3 p;
    AttachMemoryImage(p.m->diskState, 0, image);
    p.frames(150);
    p.type("\n"); // Loader
    int frame = 0;
    while (frame < 1500 && !p.screenEquals(scr)) p.frames(1), ++frame;
    ASSERT_TRUE(p.screenEquals(scr)) << "the loading screen never appeared";
    while (frame < 1500 && !p.memoryEquals(24500, game)) p.frames(1), ++frame;
    ASSERT_TRUE(p.memoryEquals(24500, game)) << "the game's code never arrived whole";
    p.frames(200);
    // The game's menu: title, the three control choices and the credits, in
    // the game's own colours.
    const uint8_t* attributes = p.m->displayedScreen() + 6144;
    EXPECT_EQ(attributes[4 * 32 + 12], 0x46);
    EXPECT_EQ(attributes[8 * 32 + 12], 0x47);
    EXPECT_EQ(attributes[10 * 32 + 12], 0x47);
    EXPECT_EQ(attributes[19 * 32 + 12], 0x42);
    EXPECT_EQ(attributes[23 * 32 + 12], 0x43);
    EXPECT_EQ(image, ReadFile(kCorpusDisk)) << "reading wrote to the disk";
}

TEST(DiskBoot, CatListsTheCorpusDisk) {
    Bytes image = ReadFile(kCorpusDisk);
    Plus3 p;
    AttachMemoryImage(p.m->diskState, 0, image);
    p.plus3Basic();
    const std::string shown = p.command("cat\n");
    for (const char* line :
         {"DISK    .      1K", "MSNAMPAC.BIN  26K", "MSNAMPAC.SCR   7K", "139K free"})
        EXPECT_NE(shown.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << shown;
}

TEST(DiskBoot, ADiskThatCannotBootEndsOnTheDefaultTape) {
    Bytes blank = BlankPlus3Disk(), junk = MakeDsk(40, 1);
    std::memcpy(junk.data(), "CRUX", 4);
    for (Bytes* image : {&blank, &junk}) {
        Plus3 p;
        AttachMemoryImage(p.m->diskState, 0, *image);
        p.frames(150);
        p.type("\n");
        p.frames(600);
        EXPECT_TRUE(p.shows("DISK CAN'T BOOT / NO TAPE LOADED")) << p.screen();
    }
}

TEST(DiskBoot, ASavedProgramLoadsBackFromAFreshlyFormattedDiskFile) {
    TempFolder folder;
    const fs::path file = folder.path / "work.dsk";
    const Bytes used = MakeDsk(40, 1); // sectors full of old data
    WriteFile(file, used);

    Plus3 p;
    ASSERT_TRUE(AttachImageFile(p.m->diskState, 0, file));
    p.plus3Basic();
    p.type("format \"a:\"\n");
    // +3DOS asks first only about a disk it takes for formatted already.
    const char* asked = "Disk is already formatted.";
    for (int i = 0; i < 6000 && !p.shows("0 OK, 0:1") && !p.shows(asked); i += 10) p.frames(10);
    p.command(p.shows(asked) ? "y" : "", 6000);
    const Bytes blank = BlankPlus3Disk();
    ASSERT_EQ(ReadFile(file), blank) << "FORMAT lays down an empty +3 disk\n" << p.screen();

    p.type("10 print \"quib on disk\"\n");
    p.type("20 goto 10\n");
    p.frames(20);
    const Bytes program = p.program();
    ASSERT_GT(program.size(), 20u) << p.screen();
    p.command("save \"prog\"\n");

    // Only sector data changed: the directory and the file's own sectors.
    const Bytes saved = ReadFile(file);
    const std::vector<size_t> changed = Differences(blank, saved);
    ASSERT_FALSE(changed.empty());
    for (size_t at : changed) ASSERT_GE((at - 256) % 0x1300, 256u) << at;
    const Bytes onDisk = Plus3DosDisk{saved}.file("PROG       ");
    EXPECT_TRUE(std::search(onDisk.begin(), onDisk.end(), program.begin(), program.end()) !=
                onDisk.end());

    p.type("new\n"); // back to the menu
    p.plus3Basic();
    ASSERT_TRUE(p.program().empty()) << p.program().size() << "\n" << p.screen();
    p.command("load \"prog\"\n");
    EXPECT_EQ(p.program(), program) << p.screen();
    EXPECT_EQ(ReadFile(file), saved) << "loading wrote to the disk";
}

TEST(DiskBoot, QuibrunInsertsADiskFile) {
    TempFolder folder;
    const fs::path copy = folder.path / "game.dsk", scr = folder.path / "shown.scr";
    fs::copy_file(kCorpusDisk, copy);
    fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);
    const std::string command =
        std::string(QUIBRUN_PATH) + " --model plus3 --insert-disk A '" + copy.string() +
        "' --frames 150 --type '\\n' --frames 500 --dump-scr '" + scr.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Bytes image = ReadFile(copy);
    EXPECT_EQ(ReadFile(scr), Plus3DosDisk{image}.file("MSNAMPACSCR"));

    const std::string wrong = std::string(QUIBRUN_PATH) + " --model 48k --insert-disk A '" +
                              copy.string() + "' 2>/dev/null";
    EXPECT_NE(std::system(wrong.c_str()), 0);
}

} // namespace
} // namespace quib::test
