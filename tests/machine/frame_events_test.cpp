// The frame's events and the picture the beam takes while a frame runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/frame_events.h"
#include "tests/machine/machine_fixture.h"
#include "video/beam_picture.h"

namespace quib::test {
namespace {

// A 48K without contention running, from T-state 0 with interrupts off, a
// loop that counts in A and stores the count in the first pixel byte and the
// first attribute:
//   8000 INC A (4) / LD (4000),A (13) / LD (5800),A (13) / JP 8000 (10)
struct CountingScreen : Spectrum {
    explicit CountingScreen(bool highColor) : Spectrum(Model48K) {
        poke(0x8000, {0x3C, 0x32, 0x00, 0x40, 0x32, 0x00, 0x58, 0xC3, 0x00, 0x80});
        m->cpu.PC = 0x8000;
        m->cpu.tstate = 0;
        m->bHighColor = highColor;
        SelectHandlerSet(*m, false);
    }

    // What memory holds at T-state `fetch`: pass k (40 T-states from 40k)
    // stores k + 1, reaching memory in the T2 of each write cycle (at 40k + 15
    // and 40k + 28); a store shows when it lands before the fetch.
    struct Counts {
        uint8_t pixel, attribute;
    };
    static Counts countsAt(uint32_t fetch) {
        auto stores = [&](uint32_t lands) {
            uint32_t n = 0;
            while (40 * n + lands < fetch) ++n;
            return uint8_t(n);
        };
        return {stores(15), stores(28)};
    }
    // The 48K fetches the bitmap and attribute of column 0 of pixel line n here.
    static uint32_t bitmapFetch(unsigned n) { return 14338 + 224 * n; }
    static uint32_t attributeFetch(unsigned n) { return bitmapFetch(n) + 1; }
};

TEST(FrameEvents, ALineShowsWhatMemoryHeldWhenTheBeamFetchedIt) {
    CountingScreen s(false);
    RunFrame(*s.m);
    EXPECT_EQ(s.m->snapshot.pixels[0],
              CountingScreen::countsAt(CountingScreen::bitmapFetch(0)).pixel);
    // A row's attributes are those its last pixel line fetched.
    EXPECT_EQ(s.m->snapshot.attributes[0],
              CountingScreen::countsAt(CountingScreen::attributeFetch(7)).attribute);
    // Writes after the fetch stay out of this frame's picture.
    EXPECT_NE(s.m->displayedScreen()[0], s.m->snapshot.pixels[0]);
    // Only the row layout is used.
    for (unsigned i = 32; i < kScreenPixelBytes; ++i) ASSERT_EQ(s.m->snapshot.attributes[i], 0);
}

TEST(FrameEvents, WithPerLineColourEachPixelLineGetsItsOwnAttributes) {
    CountingScreen s(true);
    RunFrame(*s.m);
    std::vector<uint8_t> seen;
    for (unsigned n = 0; n < 8; ++n) {
        const auto expected = CountingScreen::countsAt(CountingScreen::attributeFetch(n));
        EXPECT_EQ(s.m->snapshot.attributes[LineOffsetTable[n]], expected.attribute) << n;
        if (n > 0) {
            EXPECT_EQ(s.m->snapshot.pixels[LineOffsetTable[n]], 0) << "not written";
        }
        seen.push_back(s.m->snapshot.attributes[LineOffsetTable[n]]);
    }
    // The count moves on between lines, so every line of the row differs.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

TEST(FrameEvents, WithoutTheBeamTheSnapshotIsLeftAlone) {
    CountingScreen s(false);
    s.m->bHighVideo = false;
    s.m->snapshot.pixels.fill(0xEE);
    BeginFrameEvents(*s.m);
    EXPECT_EQ(s.m->cpu.nextEventT, 69888u);
    RunFrame(*s.m);
    EXPECT_EQ(s.m->snapshot.pixels[0], 0xEE);
}

TEST(FrameEvents, OnlyTheFrameEndIsAnEvent) {
    Spectrum s(Model48K);
    BeginFrameEvents(*s.m);
    EXPECT_EQ(s.m->cpu.nextEventT, 69888u);
    s.m->cpu.tstate = 20000;
    EXPECT_FALSE(EndOfSliceEvent(*s.m));
    EXPECT_EQ(s.m->cpu.nextEventT, 69888u);
    s.m->cpu.tstate = 69890;
    EXPECT_TRUE(EndOfSliceEvent(*s.m));
}

// The beam takes the fetches due by the time it is asked, byte by byte:
// bitmap, attribute, bitmap, attribute for each pair of columns.
TEST(FrameEvents, CatchingUpTakesTheFetchesDueAndNoMore) {
    Spectrum s(Model48K);
    s.m->bHighColor = true;
    uint8_t* screen = s.m->displayedScreen();
    for (unsigned c = 0; c < 32; ++c) screen[c] = uint8_t(0x80 | c), screen[6144 + c] = uint8_t(c);
    BeginFrameEvents(*s.m);
    CatchUpPicture(*s.m,
                   14338 + 8 + 2); // group 1: its first bitmap and attribute, then the next bitmap
    const auto& px = s.m->snapshot.pixels;
    const auto& at = s.m->snapshot.attributes;
    EXPECT_EQ(px[2], 0x82);
    EXPECT_EQ(at[2], 2);
    EXPECT_EQ(px[3], 0x83);
    EXPECT_EQ(at[3], 0) << "the attribute of column 3 is fetched a T-state later";
    EXPECT_EQ(s.m->video.beam.nextFetchT, 14338u + 8 + 3);
    screen[6144 + 3] = 0x55; // lands before its fetch
    FinishPictureFrame(*s.m);
    EXPECT_EQ(at[3], 0x55);
    EXPECT_EQ(px[31], 0x9F);
    EXPECT_EQ(s.m->video.beam.nextFetchT, PictureBeam::kNever);
}

} // namespace
} // namespace quib::test
