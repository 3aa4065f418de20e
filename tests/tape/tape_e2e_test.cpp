// The sample software loads: TAP files through the ROM traps, TZX files
// through the EAR signal with the traps out of the ROM.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "machine/ports.h"
#include "tests/tape/tape_fixture.h"

namespace quib::test {
namespace {

constexpr size_t kScreenBlockLength = 6912 + 2; // flag, screen, checksum

std::string modelName(MachineModel model) {
    return ModelName(model);
}

// ---- TAP files through the traps -------------------------------------------

struct TapCase {
    const char* file;
    MachineModel model;
    const char* text; // a line the loaded program shows, or null
};

// Where the loading screen's block ends in the TAP bytes; 0 without one.
uint32_t screenBlockEnd(const TapeImage& tape, Bytes& screen) {
    for (const TapBlock& b : TapBlocks(tape)) {
        if (b.length != kScreenBlockLength || b.held != b.length) continue;
        const std::span<const uint8_t> bytes = TapBlockBytes(tape, b);
        if (bytes[0] != 0xFF) continue;
        screen.assign(bytes.begin() + 1, bytes.begin() + 1 + kScreenBytes);
        return b.offset + 2 + b.length;
    }
    return 0;
}

TEST(TapeE2e, TapSoftwareLoadsThroughTheTraps) {
    const TapCase cases[] = {
        {"software/dogmole.tap", Model48K, nullptr},
        {"software/helmet_en.tap", Model48K, nullptr},
        {"software/jetpaco.tap", Model48K, nullptr},
        {"software/impossamal48-RC2.tap", Model48K, nullptr},
        {"software/impossamal128-RC2.tap", Model128, nullptr},
        {"software/zxgimmick-es.tap", Model128, nullptr},
        {"software/bm1_demo.tap", Model48K, " BeepModular-1 Demo"},
        {"software/hello_tap_00.tap", Model48K, "HELLO WORLD"},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " on the " + modelName(c.model));
        Spectrum s(c.model, Rig::Booted);
        ASSERT_TRUE(OpenCorpus(s, c.file));
        Bytes loadingScreen;
        const uint32_t screenEnd = screenBlockEnd(s.m->tape.tap, loadingScreen);

        // Frame by frame until the last block is in: the tape then stands
        // rewound after having moved.
        bool moved = false, screenSeen = false;
        int frame = 0;
        for (; frame < 3000; ++frame) {
            s.frame();
            const uint32_t pos = s.m->tape.tap.position;
            if (screenEnd && !screenSeen && (pos >= screenEnd || (moved && pos == 0))) {
                EXPECT_EQ(s.screenBytes(), loadingScreen) << "the loading screen, frame " << frame;
                screenSeen = true;
            }
            moved |= pos != 0;
            if (moved && pos == 0 && s.m->tape.tap.remaining == 0) break;
        }
        EXPECT_LT(frame, 3000) << "the tape never ran to its end\n" << s.screen();
        EXPECT_EQ(screenSeen, screenEnd != 0);
        s.frames(100);
        EXPECT_FALSE(s.shows("Tape loading error")) << s.screen();
        if (c.text) {
            EXPECT_TRUE(s.shows(c.text)) << s.screen();
        } else {
            EXPECT_GE(s.m->cpu.PC, 0x4000) << "the game runs\n" << s.screen();
        }
    }
}

// ---- TZX files through the signal -------------------------------------------

// Opens the tape, which starts it, and plays it to its end and on for another
// two seconds. `onFrame` looks at the machine after every frame.
template <class F> int playToTheEnd(Spectrum& s, const char* file, F onFrame) {
    EXPECT_TRUE(OpenCorpus(s, file));
    EXPECT_FALSE(RomTrapsInstalled(*s.m));
    int frame = 0;
    for (; frame < 40000 && s.m->tape.player.playing; ++frame) {
        s.frame();
        onFrame();
    }
    s.frames(100);
    return frame;
}

Bytes slice(const Bytes& b, size_t from, size_t n) {
    return Bytes(b.begin() + from, b.begin() + from + n);
}

TEST(TapeE2e, TzxProgramsLoadThroughTheSignalWithTheTrapsOut) {
    Spectrum s(Model48K, Rig::Booted);
    const int frames = playToTheEnd(s, "software/hello_tzx_00.tzx", [] {});
    EXPECT_LT(frames, 40000);
    EXPECT_TRUE(s.shows("\nHELLO WORLD\n")) << s.screen();
    EXPECT_TRUE(s.shows("0 OK, 30:1")) << s.screen();
}

TEST(TapeE2e, TurboLoadersDrawTheirPictureFromTheSignal) {
    // Four loaders of their own (one turbo block, a packed picture, 195 small
    // blocks, 29 blocks under a countdown) end on the same picture.
    std::vector<Bytes> screens;
    for (const char* file : {"software/simple-demo.tzx", "software/rle-demo.tzx",
                             "software/squares-demo.tzx", "software/countdown-demo.tzx"}) {
        SCOPED_TRACE(file);
        Spectrum s(Model48K, Rig::Booted);
        EXPECT_LT(playToTheEnd(s, file, [] {}), 40000);
        EXPECT_FALSE(s.shows("Tape loading error")) << s.screen();
        EXPECT_FALSE(s.shows("BREAK")) << s.screen();
        EXPECT_EQ(BorderColour(*s.m), 0);
        screens.push_back(s.screenBytes());
    }
    for (size_t i = 1; i < screens.size(); ++i) EXPECT_EQ(screens[i], screens[0]) << i;
    // A picture in colour bands: many attribute values, few blank cells.
    const Bytes attributes = slice(screens[0], kScreenPixelBytes, 768);
    std::set<uint8_t> colours(attributes.begin(), attributes.end());
    EXPECT_GE(colours.size(), 5u);
    EXPECT_GT(std::count_if(screens[0].begin(), screens[0].begin() + kScreenPixelBytes,
                            [](uint8_t b) { return b != 0; }),
              1000);
}

TEST(TapeE2e, A128GameLoadsFromTheSignalOfItsTzx) {
    // The tape release packs its loading screen; the TAP release of the same
    // game carries the picture as it is.
    TapeImage tap;
    SetTapeBytes(tap, readCorpus("software/zxgimmick-es.tap"));
    Bytes loadingScreen;
    ASSERT_NE(screenBlockEnd(tap, loadingScreen), 0u);

    TzxImage tzx;
    SetTzxBytes(tzx, readCorpus("software/zxgimmick-es.tzx"));
    const std::vector<TzxBlock> blocks = TzxBlocks(tzx);
    ASSERT_EQ(blocks.size(), 11u);
    // The picture stands once its block and the next are in.
    const uint32_t afterScreen = blocks[5].position;
    bool screenSeen = false;
    Spectrum s(Model128, Rig::Booted);
    const int frames = playToTheEnd(s, "software/zxgimmick-es.tzx", [&] {
        if (!screenSeen && s.m->tape.tzx.position > afterScreen) {
            EXPECT_EQ(s.screenBytes(), loadingScreen);
            screenSeen = true;
        }
    });
    EXPECT_TRUE(screenSeen);
    EXPECT_LT(frames, 40000);
    EXPECT_FALSE(s.shows("Tape loading error")) << s.screen();
    EXPECT_GE(s.m->cpu.PC, 0x4000); // the game runs
}

// ---- Test programs through the traps ---------------------------------------

TEST(TapeE2e, BlockInstructionFlagsTestShowsEveryCellPassing) {
    Spectrum s(Model48K, Rig::Booted);
    InsertTapFile(*s.m, readCorpus("cpu/z80bltst.tap"));
    s.startLoad();
    s.frames(1500);
    int cells = 0;
    for (const std::string& line : ScreenText(*s.m)) {
        if (line.find(" F: ") == std::string::npos) continue;
        // Each cell shows the flags read, "=", and the flags expected.
        for (size_t eq = line.find('='); eq != std::string::npos; eq = line.find('=', eq + 1)) {
            ASSERT_GE(eq, 2u);
            EXPECT_EQ(line.substr(eq - 2, 2), line.substr(eq + 1, 2)) << line;
            ++cells;
        }
    }
    EXPECT_EQ(cells, 15 * 4) << s.screen();
    EXPECT_FALSE(s.shows("unexpected IN")) << s.screen();
    EXPECT_FALSE(s.shows("failed delay calibration")) << s.screen();
}

TEST(TapeE2e, CcfScfStabilityTestPaintsNoRedSquare) {
    Spectrum s(Model48K, Rig::Booted);
    InsertTapFile(*s.m, readCorpus("cpu/ccffrm.tap"));
    s.startLoad();
    s.frames(1500);
    ASSERT_TRUE(s.shows("SCF outcome stability per frame")) << s.screen();
    const uint8_t* attributes = s.m->displayedScreen() + kScreenPixelBytes;
    int red = 0;
    for (uint32_t i = 0; i < kScreenBytes - kScreenPixelBytes; ++i)
        red += ((attributes[i] >> 3) & 7) == 2;
    EXPECT_EQ(red, 0);
}

// The interrupt test counts the interrupts taken while one block of two-byte
// instructions runs 87 times over 10240 bytes, about 3.57 million T-states:
// 51 frames of the 48K, 50 of the 128. Prefix and EI blocks leave no
// boundary where INT is held; its own routine (EI, NOP) is entered twice per
// pulse; LD A,I and LD A,R read P/V = 0 when the interrupt follows, as NMOS
// parts do.
TEST(TapeE2e, InterruptSkipTestGivesTheNmosCounts) {
    const struct {
        MachineModel model;
        const char* frameCount; // of the NOP and SCF+CCF blocks
    } cases[] = {{Model48K, "51"}, {Model128, "50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(modelName(c.model));
        Spectrum s(c.model, Rig::Booted);
        InsertTapFile(*s.m, readCorpus("timing/int_skip.tap"));
        s.startLoad();
        for (int frame = 0; frame < 3000 && !s.shows("\nDI      |"); frame += 25) s.frames(25);
        s.frames(25);
        const std::string n = c.frameCount;
        for (const std::string& line : {
                 std::string("ISR entries per /INT signal:  2"),
                 std::string("LD A,I IFF2 reading: CPU bug"),
                 std::string("LD A,R IFF2 reading: CPU bug"),
                 "NOP     |  " + n + " |   |benchmark",
                 std::string("DD      |   0 |OK |inhibits ISR"),
                 std::string("FD      |   0 |OK |inhibits ISR"),
                 std::string("DDFD    |   0 |OK |inhibits ISR"),
                 "SCF+CCF |  " + n + " |OK |allows ISR",
                 std::string("EI      |   0 |OK |inhibits ISR"),
                 std::string("DI      |   0 |OK |inhibits ISR"),
             })
            EXPECT_TRUE(s.shows("\n" + line + "\n")) << line << "\n" << s.screen();
    }
}

// The RAM tester prints in a font of its own, six pixels to a character (42
// columns), plain or bold (each glyph ORed with itself one pixel to the
// left), in normal or inverse video. The font lies in the program at 0x7C00,
// space first.
std::string ramTesterScreen(const MachineState& m) {
    constexpr uint16_t kFont = 0x7C00;
    const uint8_t* screen = m.displayedScreen();
    const auto sixPixels = [&](unsigned line, unsigned x) {
        const uint8_t* row = screen + LineOffsetTable[line];
        const unsigned pair = row[x / 8] << 8 | (x / 8 + 1 < 32 ? row[x / 8 + 1] : 0);
        return uint8_t((pair >> (10 - x % 8)) & 0x3F);
    };
    std::string all;
    for (unsigned row = 0; row < 24; ++row) {
        std::string text;
        for (unsigned column = 0; column < 42; ++column) {
            uint8_t cell[8];
            for (unsigned y = 0; y < 8; ++y) cell[y] = sixPixels(row * 8 + y, column * 6);
            char found = '?';
            for (unsigned code = 0x20; code < 0x80 && found == '?'; ++code) {
                bool plain = true, bold = true, plainInverse = true, boldInverse = true;
                for (unsigned y = 0; y < 8; ++y) {
                    const uint8_t g =
                        m.memory.map.readByte(uint16_t(kFont + (code - 0x20) * 8 + y));
                    const uint8_t p = uint8_t(g >> 2 & 0x3F), b = uint8_t((g | g << 1) >> 2 & 0x3F);
                    plain &= cell[y] == p, plainInverse &= cell[y] == (p ^ 0x3F);
                    bold &= cell[y] == b, boldInverse &= cell[y] == (b ^ 0x3F);
                }
                if (plain || bold || plainInverse || boldInverse) found = char(code);
            }
            text += found;
        }
        text.erase(text.find_last_not_of(' ') + 1);
        all += text + "\n";
    }
    return all;
}

TEST(TapeE2e, RamTesterPassesAndNamesTheRomOfEveryModel) {
    const std::vector<std::string> lowerRam = {
        "Diagnostics integrity check...        PASS",
        "Lower 16K RAM tests (partial test)... PASS",
    };
    const std::vector<std::string> upperRam48 = {
        "Upper RAM Walk test...                PASS",
        "Upper RAM Inversion test...           PASS",
        "Upper RAM March test...               PASS",
        "Upper RAM Random test...              PASS",
        "           48K RAM Tests Passed",
    };
    // Bank 5 holds the program and the screen.
    const std::vector<std::string> banks128 = {
        "Testing RAM bank  0 1 2 3 4 6 7",
        "Testing paging    0 1 2 3 4 6 7",
        "          128K RAM Tests Passed",
    };
    const struct {
        MachineModel model;
        const char* rom;
        const std::vector<std::string>& results;
    } cases[] = {
        {Model48K, "Spectrum 16/48K ROM...                PASS", upperRam48},
        {Model128, "Spectrum 128K ROM...                  PASS", banks128},
        {ModelPlus2, "Spectrum +2 (Grey) ROM...             PASS", banks128},
        // The +2A runs the +3's v4.0 ROMs here, and the tester says so.
        {ModelPlus2A, "Spectrum +3 (v4.0) ROM...             PASS", banks128},
        {ModelPlus3, "Spectrum +3 (v4.0) ROM...             PASS", banks128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(modelName(c.model));
        Spectrum s(c.model, Rig::Booted);
        InsertTapFile(*s.m, readCorpus("timing/testram.tap"));
        s.startLoad();
        const auto runUntil = [&](const char* text) {
            for (int frame = 0; frame < 10000; frame += 25) {
                if (ramTesterScreen(*s.m).find(text) != std::string::npos) return true;
                s.frames(25);
            }
            return false;
        };
        ASSERT_TRUE(runUntil("Run in soak test mode? (Press Y or N)")) << ramTesterScreen(*s.m);
        s.type("n");
        ASSERT_TRUE(runUntil("*** Testing Completed ***")) << ramTesterScreen(*s.m);
        const std::string screen = ramTesterScreen(*s.m);
        std::vector<std::string> lines = lowerRam;
        lines.push_back(c.rom);
        lines.insert(lines.end(), c.results.begin(), c.results.end());
        for (const std::string& line : lines)
            EXPECT_NE(screen.find("\n" + line + "\n"), std::string::npos) << line << "\n" << screen;
        for (const char* fault : {"FAIL", "Fail", "Unknown", "corrupt"})
            EXPECT_EQ(screen.find(fault), std::string::npos) << screen;
    }
}

} // namespace
} // namespace quib::test
