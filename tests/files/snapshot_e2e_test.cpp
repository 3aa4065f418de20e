// The sample snapshots and screens open, show their pictures and run; quibrun
// opens and saves them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "automation/screen_text.h"
#include "files/scr.h"
#include "files/sna.h"
#include "files/z80_snapshot.h"
#include "tests/files/snapshot_fixture.h"
#include "tests/quibrun_command.h"
#include "tests/scratch_dir.h"

namespace quib::test {
namespace {

using Bytes = std::vector<uint8_t>;

// The reference pictures are 512 x 384 RGB PNGs, each Spectrum pixel drawn
// 2 x 2, rows unfiltered. Gives the 256 x 192 pixels as RGB triples.
Bytes ReadReferencePicture(const std::string& path) {
    // The loop walks the PNG chunks after the 8-byte signature. Each chunk is a 4-byte big-endian
    // length, a 4-byte type, the data and a 4-byte CRC, hence the step of 12 + length. A chunk
    // whose header would run past the end stops the walk.
    const Bytes png = ReadBytes(path);
    Bytes idat;
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length =
            size_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        if (type == "IHDR") {
            // IHDR holds width and height as big-endian 4-byte values. Byte 3 is the low byte of
            // the width (512 & 0xFF = 0x00) and byte 7 that of the height (384 & 0xFF = 0x80).
            EXPECT_EQ(png[at + 8 + 3], 0x00);
            EXPECT_EQ(png[at + 8 + 7], 384 & 0xFF);
            EXPECT_EQ(png[at + 8 + 8], 8) << "bit depth";
            EXPECT_EQ(png[at + 8 + 9], 2) << "RGB";
        }
        // The data of all IDAT chunks is joined into one zlib stream before inflating.
        if (type == "IDAT")
            idat.insert(idat.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
        at += 12 + length;
    }
    // Each row is one filter byte followed by 512 pixels of 3 bytes.
    const size_t stride = 1 + 512 * 3;
    Bytes raw(stride * 384);
    uLongf rawSize = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &rawSize, idat.data(), idat.size()), Z_OK) << path;
    EXPECT_EQ(rawSize, raw.size());
    Bytes rgb;
    for (size_t y = 0; y < 192; ++y) {
        // Each Spectrum pixel is a 2 x 2 block, so only even rows are read, and within a row every
        // other pixel, 6 bytes apart.
        const uint8_t* row = raw.data() + 2 * y * stride;
        // Filter type 0 means the row bytes are the pixels themselves.
        EXPECT_EQ(row[0], 0) << "filter of row " << 2 * y;
        for (size_t x = 0; x < 256; ++x) rgb.insert(rgb.end(), row + 1 + 6 * x, row + 4 + 6 * x);
    }
    return rgb;
}

// The 6912 screen bytes drawn as the reference pictures draw them.
Bytes RenderScreen(const uint8_t* screen) {
    // 0xD7 is the normal level and 0xFF the bright one.
    static const uint8_t kLevels[2] = {0xD7, 0xFF};
    Bytes rgb;
    for (unsigned y = 0; y < 192; ++y) {
        for (unsigned x = 0; x < 256; ++x) {
            // The attribute for a pixel is in cell row y / 8 (32 cells per row) after the pixel
            // bytes. LineOffsetTable gives the interleaved start of line y, and bit 7 is the
            // leftmost pixel.
            const uint8_t attr = screen[kScreenPixelBytes + (y / 8) * 32 + x / 8];
            const bool ink = (screen[LineOffsetTable[y] + x / 8] >> (7 - x % 8)) & 1;
            // Ink is in bits 0-2, paper in bits 3-5 and bright in bit 6; bit 7 is not used.
            const unsigned colour = ink ? attr & 7 : (attr >> 3) & 7;
            const uint8_t level = kLevels[(attr >> 6) & 1];
            // Colour bit 2 is red, bit 4 green and bit 1 blue, written in R, G, B order; e.g.
            // colour 6 lights red and green at the chosen level.
            rgb.insert(rgb.end(), {uint8_t(colour & 2 ? level : 0), uint8_t(colour & 4 ? level : 0),
                                   uint8_t(colour & 1 ? level : 0)});
        }
    }
    return rgb;
}

size_t PixelsDiffering(const MachineState& m, const std::string& picture) {
    const Bytes want = ReadReferencePicture(CorpusPath("expected/" + picture));
    const Bytes have = RenderScreen(m.displayedScreen());
    // SIZE_MAX makes a size mismatch fail the test's expectation of zero.
    if (want.size() != have.size()) return SIZE_MAX;
    size_t differing = 0;
    // Pixels are counted, not bytes: each step compares one RGB triple.
    for (size_t i = 0; i < want.size(); i += 3)
        differing += !std::equal(&want[i], &want[i] + 3, &have[i]);
    return differing;
}

std::unique_ptr<MachineState> Opened(const std::string& name, MachineModel configured) {
    auto m = PoweredOn(configured);
    FillStartupScreen(*m);
    const Bytes file = ReadBytes(CorpusPath(name));
    // The extension after the last dot picks the loader and is compared case-sensitively, so any
    // other extension loads nothing and leaves the startup screen.
    const std::string ext = name.substr(name.rfind('.'));
    if (ext == ".sna") LoadSna(*m, file);
    if (ext == ".z80") LoadZ80(*m, file);
    if (ext == ".scr") LoadScr(*m, file);
    return m;
}

void RunFrames(MachineState& m, int frames) {
    for (int i = 0; i < frames; ++i) RunFrame(m);
}

// Each sample's displayed screen must match its reference picture pixel for pixel right after
// opening, before any frame runs.
TEST(SampleSnapshots, ShowTheirPictureWhenOpened) {
    for (const char* name : {"hello_sna_00.sna", "hello_z80_00_v1.z80", "SFX_v2.z80", "noisy.sna",
                             "jetpaco_loading.scr"}) {
        auto m = Opened(std::string("software/") + name, Model48K);
        EXPECT_EQ(PixelsDiffering(*m, std::string(name) + ".png"), 0u) << name;
    }
}

// Both hello programs are run for 50 frames on every model in kAllModels. Row 0 must show the
// program's output and row 23, the bottom line, the report.
TEST(SampleSnapshots, HelloProgramsPrintOnEveryConfiguredModel) {
    for (const char* name : {"software/hello_sna_00.sna", "software/hello_z80_00_v1.z80"}) {
        for (MachineModel model : kAllModels) {
            auto m = Opened(name, model);
            RunFrames(*m, 50);
            const std::vector<std::string> text = ScreenText(*m);
            EXPECT_EQ(text[0], "HELLO WORLD") << name << " on " << ModelName(model);
            EXPECT_EQ(text[23], "0 OK, 10:1") << name << " on " << ModelName(model);
        }
    }
}

TEST(SampleSnapshots, SavedFromAPentagonRunningA48KProgramTheyRunAgain) {
    // The Pentagon runs 48K snapshots with the 48 BASIC ROM mapped over an
    // unchanged 0x7FFD latch; a save must still name that ROM.
    for (bool asSna : {false, true}) {
        // Each pass saves in one format and loads the result into a fresh Pentagon.
        auto a = Opened("software/hello_z80_00_v1.z80", ModelPentagon);
        ASSERT_EQ(a->model, ModelPentagon);
        const Bytes saved = asSna ? BuildSna(*a) : BuildZ80(*a);
        auto b = PoweredOn(ModelPentagon);
        asSna ? LoadSna(*b, saved) : LoadZ80(*b, saved);
        EXPECT_EQ(b->memory.map.page[0], kBasicRomPage) << (asSna ? "SNA" : "Z80");
        RunFrames(*b, 50);
        EXPECT_EQ(ScreenText(*b)[0], "HELLO WORLD") << (asSna ? "SNA" : "Z80");
    }
}

TEST(SampleSnapshots, SoundTesterWaitsWithItsNumbers) {
    // The model is chosen from the file rather than the configured 128, so this file runs as a
    // 48K.
    auto m = Opened("software/SFX_v2.z80", Model128);
    EXPECT_EQ(m->model, Model48K);
    RunFrames(*m, 100);
    EXPECT_EQ(ScreenText(*m)[0], "32836           68");
}

TEST(SampleSnapshots, The128KGameKeepsPlaying) {
    // Configured as 48K, this snapshot runs as a 128.
    auto m = Opened("software/noisy.sna", Model48K);
    EXPECT_EQ(m->model, Model128);
    const Bytes start(m->displayedScreen(), m->displayedScreen() + kScreenBytes);
    RunFrames(*m, 500);
    const uint8_t* now = m->displayedScreen();
    // The status line stays; the ghosts and the player move over a maze that
    // stays put. A machine that lost the program shows a frozen screen.
    for (unsigned line = 0; line < 8; ++line)
        for (unsigned x = 0; x < 32; ++x)
            EXPECT_EQ(now[LineOffsetTable[line] + x], start[LineOffsetTable[line] + x]);
    // Of the 6912 bytes, more than 5875 (85%) must be unchanged, because the maze stays. At least
    // 50 must differ, because something moved.
    size_t same = 0;
    for (size_t i = 0; i < kScreenBytes; ++i) same += now[i] == start[i];
    EXPECT_GT(same, kScreenBytes * 85 / 100);
    EXPECT_LT(same, kScreenBytes - 50);
}

TEST(SampleSnapshots, MinimalVersion3FileLoads) {
    // Configured as a +2, this file runs as a Plus with PC 0x1234; the five frames only have to
    // run.
    auto m = Opened("robustness/empty.z80", ModelPlus2);
    EXPECT_EQ(m->model, ModelPlus);
    EXPECT_EQ(m->cpu.PC, 0x1234);
    RunFrames(*m, 5);
}

TEST(SampleSnapshots, StackInRomPopsPcFromRom) {
    const Bytes packed = ReadBytes(CorpusPath("robustness/sp-2000.sna.gz"));
    // The buffer is one byte larger than kSnaSize, so a stream that inflates to too much fails the
    // size check below rather than fitting exactly.
    Bytes sna(kSnaSize + 1);
    z_stream z{};
    // Adding 16 to MAX_WBITS tells zlib to expect a gzip header.
    ASSERT_EQ(inflateInit2(&z, 16 + MAX_WBITS), Z_OK);
    z.next_in = const_cast<Bytef*>(packed.data()), z.avail_in = uInt(packed.size());
    z.next_out = sna.data(), z.avail_out = uInt(sna.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    sna.resize(z.total_out);
    inflateEnd(&z);
    ASSERT_EQ(sna.size(), kSnaSize);

    auto m = PoweredOn(Model48K);
    const uint8_t* rom = m->memory.store.page(kBasicRomPage);
    const Bytes before(rom, rom + kPageSize);
    LoadSna(*m, sna);
    // With the stack in ROM, PC is read from ROM at 0x2000. The popped bytes cannot be cleared
    // there, so the ROM stays equal to its copy.
    EXPECT_EQ(m->cpu.PC, rom[0x2000] | rom[0x2001] << 8);
    EXPECT_EQ(m->cpu.SP, 0x2002);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), rom)) << "the ROM is not written";
}

// quibrun from the command line.
using Result = test::QuibrunResult;
Result quibrun(const std::string& arguments) {
    return test::RunQuibrun(arguments);
}

TEST(QuibrunSnapshots, OpensRunsSavesAndReopens) {
    ScratchDir dir;
    const std::string hello = CorpusPath("software/hello_z80_00_v1.z80");
    // Each format is saved from the default machine after 50 frames and reopened on a 128. The
    // upper-case .SNA name expects the extension to be matched without regard to case.
    for (const char* saved : {"again.z80", "again.SNA", "again.slt"}) {
        const std::string file = (dir.path / saved).string();
        const Result first = quibrun("--open " + hello + " --frames 50 --save " + file);
        ASSERT_EQ(first.status, 0) << first.out;
        const Result second = quibrun("--model 128 --open " + file + " --screen-text");
        EXPECT_EQ(second.status, 0) << second.out;
        // rfind with start position 0 returns 0 only when the output begins with that text.
        EXPECT_EQ(second.out.rfind("HELLO WORLD\n", 0), 0u) << saved << ":\n" << second.out;
        EXPECT_NE(second.out.find("\n0 OK, 10:1\n"), std::string::npos) << saved;
    }
    // Only the file itself is left in the folder: no temporary files.
    size_t files = 0;
    // Exactly the three saved files must remain in the folder; any other file would raise the
    // count.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        files += !entry.is_directory();
    EXPECT_EQ(files, 3u);
}

TEST(QuibrunSnapshots, ScreenFilesGoBothWays) {
    ScratchDir dir;
    const std::string picture = CorpusPath("software/jetpaco_loading.scr");
    const std::string copy = (dir.path / "copy.scr").string();
    const Result r = quibrun("--open " + picture + " --save " + copy);
    ASSERT_EQ(r.status, 0) << r.out;
    // Opening and saving a screen must give back the same bytes.
    EXPECT_EQ(ReadBytes(copy), ReadBytes(picture));
}

TEST(QuibrunSnapshots, RefusesUnknownKindsAndUnwritablePlaces) {
    ScratchDir dir;
    // Each failure must exit nonzero and print its own message. A refused .tap save must leave no
    // file behind.
    const Result unknown = quibrun("--open " + CorpusPath("software/hello_tap_00.tap.nope"));
    EXPECT_NE(unknown.status, 0);
    EXPECT_NE(unknown.out.find("cannot open"), std::string::npos) << unknown.out;
    const Result missing = quibrun("--open " + (dir.path / "none.sna").string());
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.out.find("ERROR: Unable to open file."), std::string::npos) << missing.out;
    const Result badSave = quibrun("--save " + (dir.path / "no-such-folder" / "x.z80").string());
    EXPECT_NE(badSave.status, 0);
    EXPECT_NE(badSave.out.find("ERROR: Unable to create file."), std::string::npos) << badSave.out;
    const Result badKind = quibrun("--save " + (dir.path / "x.tap").string());
    EXPECT_NE(badKind.status, 0);
    EXPECT_NE(badKind.out.find("ERROR: No tape data."), std::string::npos) << badKind.out;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "x.tap"));
}

} // namespace
} // namespace quib::test
