// The per-line screen copies made while a frame runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/frame_events.h"
#include "tests/machine/machine_fixture.h"

namespace quib::test {
namespace {

// A 48K running, from T-state 0 with interrupts off, a loop that counts in A
// and stores the count in the first pixel byte and the first attribute:
//   8000 INC A (4) / LD (4000),A (13) / LD (5800),A (13) / JP 8000 (10)
struct CountingScreen : Spectrum {
    explicit CountingScreen(bool highColor) : Spectrum(Model48K) {
        poke(0x8000, {0x3C, 0x32, 0x00, 0x40, 0x32, 0x00, 0x58, 0xC3, 0x00, 0x80});
        m->cpu.PC = 0x8000;
        m->cpu.tstate = 0;
        m->bHighColor = highColor;
        SelectHandlerSet(*m, false);
    }

    // The counts in memory after the first instruction that ends at or after T-state e.
    struct Counts {
        uint8_t pixel, attribute;
    };
    static Counts countsAt(uint32_t e) {
        const uint32_t ends[] = {4, 17, 30, 40}; // within one 40-T-state pass
        for (uint32_t k = 0;; ++k) {
            for (unsigned i = 0; i < 4; ++i) {
                if (40 * k + ends[i] < e) continue;
                // Passes completed before this one, plus the stores of this one so far.
                return {uint8_t(k + (i >= 1)), uint8_t(k + (i >= 2))};
            }
        }
    }
    static uint32_t lineEvent(unsigned n) { return 14392 + 224 * n; }
};

TEST(FrameEvents, ALineShowsWhatMemoryHeldWhenTheBeamReachedIt) {
    CountingScreen s(false);
    RunFrame(*s.m);
    const auto line0 = CountingScreen::countsAt(CountingScreen::lineEvent(0));
    const auto line7 = CountingScreen::countsAt(CountingScreen::lineEvent(7));
    EXPECT_EQ(s.m->snapshot.pixels[0], line0.pixel);
    // A row's attributes are taken at its last pixel line.
    EXPECT_EQ(s.m->snapshot.attributes[0], line7.attribute);
    // Writes after the line event stay out of this frame's snapshot.
    EXPECT_NE(s.m->displayedScreen()[0], line0.pixel);
    // Only the row layout is used.
    for (unsigned i = 32; i < kScreenPixelBytes; ++i) ASSERT_EQ(s.m->snapshot.attributes[i], 0);
}

TEST(FrameEvents, WithPerLineColourEachPixelLineGetsItsOwnAttributes) {
    CountingScreen s(true);
    RunFrame(*s.m);
    std::vector<uint8_t> seen;
    for (unsigned n = 0; n < 8; ++n) {
        const auto expected = CountingScreen::countsAt(CountingScreen::lineEvent(n));
        EXPECT_EQ(s.m->snapshot.attributes[LineOffsetTable[n]], expected.attribute) << n;
        seen.push_back(s.m->snapshot.attributes[LineOffsetTable[n]]);
    }
    // The count moves on between lines, so every line of the row differs.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

TEST(FrameEvents, WithoutLineEventsTheSnapshotIsLeftAlone) {
    CountingScreen s(false);
    s.m->bHighVideo = false;
    s.m->snapshot.pixels.fill(0xEE);
    BeginFrameEvents(*s.m);
    EXPECT_EQ(s.m->cpu.nextEventT, 69888u);
    RunFrame(*s.m);
    EXPECT_EQ(s.m->snapshot.pixels[0], 0xEE);
    EXPECT_EQ(s.m->events.lineEventIndex, 0);
}

TEST(FrameEvents, LateEventsCatchUpOneLinePerCall) {
    Spectrum s(Model48K);
    for (unsigned n = 0; n < 192; ++n) s.m->displayedScreen()[LineOffsetTable[n]] = uint8_t(n + 1);
    BeginFrameEvents(*s.m);
    s.m->cpu.tstate = CountingScreen::lineEvent(3) + 5; // four lines are due
    for (unsigned n = 0; n < 4; ++n) {
        ASSERT_FALSE(EndOfSliceEvent(*s.m));
        EXPECT_EQ(s.m->snapshot.pixels[LineOffsetTable[n]], n + 1);
        EXPECT_EQ(s.m->cpu.nextEventT, CountingScreen::lineEvent(n + 1));
    }
    EXPECT_EQ(s.m->snapshot.pixels[LineOffsetTable[4]], 0); // not yet due

    s.m->cpu.tstate = 57400; // past the last line: only the frame end is left
    EXPECT_FALSE(EndOfSliceEvent(*s.m));
    EXPECT_EQ(s.m->cpu.nextEventT, 69888u);
    s.m->cpu.tstate = 69890;
    EXPECT_TRUE(EndOfSliceEvent(*s.m));
}

TEST(FrameEvents, AWindowMovedPastTheScreenStopsAtItsLastLine) {
    Spectrum s(Model48K);
    s.m->timing.lastLineEvent = 69000; // more than 192 lines' worth
    BeginFrameEvents(*s.m);
    for (uint32_t t = 14392; t < 69000; t += 224) {
        s.m->cpu.tstate = t;
        ASSERT_FALSE(EndOfSliceEvent(*s.m));
    }
    EXPECT_EQ(s.m->events.lineEventIndex, 192);
    EXPECT_EQ(s.m->cpu.nextEventT, 69888u);
}

} // namespace
} // namespace quib::test
