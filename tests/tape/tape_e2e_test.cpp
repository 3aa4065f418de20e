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
        Spectrum s(c.model);
        InsertTapFile(*s.m, readCorpus(c.file));
        Bytes loadingScreen;
        const uint32_t screenEnd = screenBlockEnd(s.m->tape.tap, loadingScreen);
        s.startLoad();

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

// Plays the tape to its end and on for another two seconds. `onFrame` looks
// at the machine after every frame.
template <class F> int playToTheEnd(Spectrum& s, F onFrame) {
    s.startLoad();
    TzxPlayerStart(*s.m, true); // as an auto-load starts it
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
    Spectrum s(Model48K, false);
    ASSERT_FALSE(RomTrapsInstalled(*s.m));
    InsertTzxFile(*s.m, readCorpus("software/hello_tzx_00.tzx"));
    const int frames = playToTheEnd(s, [] {});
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
        Spectrum s(Model48K, false);
        InsertTzxFile(*s.m, readCorpus(file));
        EXPECT_LT(playToTheEnd(s, [] {}), 40000);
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

    Spectrum s(Model128, false);
    InsertTzxFile(*s.m, readCorpus("software/zxgimmick-es.tzx"));
    const std::vector<TzxBlock> blocks = TzxBlocks(s.m->tape.tzx);
    ASSERT_EQ(blocks.size(), 11u);
    // The picture stands once its block and the next are in.
    const uint32_t afterScreen = blocks[5].position;
    bool screenSeen = false;
    const int frames = playToTheEnd(s, [&] {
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
    Spectrum s(Model48K);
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
    Spectrum s(Model48K);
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

} // namespace
} // namespace quib::test
