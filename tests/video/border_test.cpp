// The border change list and the timed full-screen border.
#include <gtest/gtest.h>

#include <memory>

#include "machine/models.h"
#include "machine/ports.h"
#include "machine/reset.h"
#include "tests/video/video_fixture.h"
#include "video/border.h"

namespace quib::test {
namespace {

constexpr uint8_t kBlackIndex = 0;
uint8_t Index(uint8_t colour) {
    return uint8_t(colour + 10);
}

TEST(BorderChangeList, KeepsChangesInOrderAndIgnoresRepeats) {
    BorderChangeList list;
    ResetBorderChangeList(list, 1);
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(list.tstate[0], 0u);
    EXPECT_EQ(list.tstate[1], 1u);
    RestartBorderChangeList(list);
    ASSERT_EQ(list.count, 1u);

    RecordBorderChange(list, 1, 100); // the colour in force: nothing
    EXPECT_EQ(list.count, 1u);
    RecordBorderChange(list, 2, 200);
    RecordBorderChange(list, 2, 300);
    RecordBorderChange(list, 5, 400);
    ASSERT_EQ(list.count, 3u);
    EXPECT_EQ(list.colour[1], Index(2));
    EXPECT_EQ(list.tstate[1], 200u);
    EXPECT_EQ(list.colour[2], Index(5));

    // A new frame starts with the colour the last one ended with.
    RestartBorderChangeList(list);
    EXPECT_EQ(list.count, 1u);
    EXPECT_EQ(list.colour[0], Index(5));
    EXPECT_EQ(list.tstate[0], 0u);
}

TEST(BorderChangeList, AFullListOverwritesItsSpareEntry) {
    BorderChangeList list;
    list.colour[0] = Index(0);
    for (uint32_t i = 1; i < 20000; ++i) RecordBorderChange(list, uint8_t(i & 1), i);
    EXPECT_EQ(list.count, BorderChangeList::kCapacity - 1);
    EXPECT_EQ(list.tstate[list.count - 1], BorderChangeList::kCapacity - 2);
    EXPECT_EQ(list.tstate[BorderChangeList::kCapacity - 1], 19999u);
}

TEST(BorderChangeList, UlaWritesAndTheResetCommandFeedIt) {
    auto m = std::make_unique<MachineState>();
    m->iZXModel = m->model = Model48K;
    ResetMachine(*m);
    RestartBorderChangeList(m->video.border);
    m->cpu.tstate = 1237;        // the end of the OUT's I/O cycle; the port sees it in T2
    PortWrite(*m, 0x00FE, 0x13); // border 3, MIC/EAR bits ignored
    m->cpu.tstate = 2000;
    PortWrite(*m, 0x00FF, 0x06); // odd port: not the ULA
    ASSERT_EQ(m->video.border.count, 2u);
    EXPECT_EQ(m->video.border.colour[1], Index(3));
    EXPECT_EQ(m->video.border.tstate[1], 1234u);

    ResetCommand(*m);
    EXPECT_EQ(m->video.border.count, 2u);
    EXPECT_EQ(m->video.border.colour[0], Index(0));
    EXPECT_EQ(m->video.border.colour[1], Index(0));
}

// The chunk at the paper's top-left corner is latched 2 T-states after its
// screen byte is fetched (48K 14338, 128 14364, +2A/+3 14367, Pentagon 17990);
// the first drawn chunk is 24 lines above it and 16 T-states (32 pixels)
// to its left.
TEST(RenderBorder, FirstUnitFollowsTheModelTiming) {
    EXPECT_EQ(FirstBorderUnitT(TimingFor(TimingClass::Spectrum48)), 14340 - 24 * 224 - 16);
    EXPECT_EQ(FirstBorderUnitT(TimingFor(TimingClass::Spectrum128)), 14366 - 24 * 228 - 16);
    EXPECT_EQ(FirstBorderUnitT(TimingFor(TimingClass::SpectrumPlus3)), 14369 - 24 * 228 - 16);
    EXPECT_EQ(FirstBorderUnitT(TimingFor(TimingClass::Pentagon)), 17992 - 24 * 224 - 16);
    EXPECT_EQ(FirstBorderUnitT(TimingFor(TimingClass::Spectrum48, true)), 14341 - 24 * 224 - 16);
}

// A border drawn on the 48K timing after one change of colour.
struct BorderDrawing {
    Canvas canvas{FrameLayout::FullScreen, PixelFormat8};
    VideoState video;
    FrameTiming timing = TimingFor(TimingClass::Spectrum48);

    void draw(bool lit = false) { RenderBorder(canvas.bitmap, video, timing, lit); }
    static bool InPaper(uint32_t x, uint32_t y) { return y >= 48 && y < 432 && x >= 64 && x < 576; }
    // The first border byte, scanning the drawn rows, that holds `index`.
    std::pair<uint32_t, uint32_t> first(uint8_t index) const {
        for (uint32_t y = 0; y < 480; y += 2)
            for (uint32_t x = 0; x < 640; ++x)
                if (!InPaper(x, y) && canvas.at(x, y) == index) return {x, y};
        return {9999, 9999};
    }
};

TEST(RenderBorder, AChangeShowsFromTheUnitStartingAtOrAfterIt) {
    const int32_t t0 = FirstBorderUnitT(TimingFor(TimingClass::Spectrum48)), line = 224;
    const int32_t paperLine = t0 + 24 * line;
    const struct {
        int32_t t;
        uint32_t x, y; // first host byte showing the new colour
    } cases[] = {
        {t0, 15, 0},               // the first unit (its first 15 bytes are the corner)
        {t0 + 1, 16, 0},           // one T-state later: the next unit
        {t0 + 20, 80, 0},          // at unit 5's first T-state: unit 5
        {t0 + 21, 96, 0},          // one later: unit 6
        {t0 + line, 10, 2},        // the second line's first unit
        {paperLine + 12, 48, 48},  // the last unit left of the paper
        {paperLine + 13, 576, 48}, // too late for it: the first unit right of the paper
        {paperLine + 144, 576, 48},
        {paperLine + 145, 592, 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("change at T-state " + std::to_string(c.t));
        BorderDrawing b;
        b.video.border.colour[0] = Index(1);
        RecordBorderChange(b.video.border, 2, uint32_t(c.t));
        b.draw();
        EXPECT_EQ(b.first(Index(2)), std::make_pair(c.x, c.y));
        // Just before it: the old colour, the corner's black or the paper.
        const uint32_t corner[8] = {15, 10, 7, 5, 4, 2, 1, 1};
        if (c.x != 576) {
            EXPECT_EQ(b.canvas.at(c.x - 1, c.y),
                      c.y < 16 && c.x <= corner[c.y / 2] ? kBlackIndex : Index(1));
        }
    }
}

TEST(RenderBorder, RoundsTheCornersAndLeavesOddRowsAndPaperAlone) {
    BorderDrawing b;
    b.video.border.colour[0] = Index(6);
    b.draw();
    const uint32_t widths[8] = {15, 10, 7, 5, 4, 2, 1, 1};
    for (uint32_t line = 0; line < 8; ++line) {
        for (uint32_t y : {2 * line, 478 - 2 * line}) {
            SCOPED_TRACE("row " + std::to_string(y));
            const uint32_t w = widths[line];
            for (uint32_t x = 0; x < w; ++x) {
                EXPECT_EQ(b.canvas.at(x, y), kBlackIndex);
                EXPECT_EQ(b.canvas.at(639 - x, y), kBlackIndex);
            }
            EXPECT_EQ(b.canvas.at(w, y), Index(6));
            EXPECT_EQ(b.canvas.at(639 - w, y), Index(6));
        }
    }
    for (uint32_t y = 16; y < 464; y += 2) {
        ASSERT_EQ(b.canvas.at(0, y), Index(6)) << y;
        ASSERT_EQ(b.canvas.at(639, y), Index(6)) << y;
    }
    for (uint32_t y = 1; y < 480; y += 2) ASSERT_EQ(b.canvas.at(300, y), 0xEE) << y;
    EXPECT_EQ(b.canvas.at(64, 48), 0xEEu);
    EXPECT_EQ(b.canvas.at(575, 430), 0xEEu);
}

TEST(RenderBorder, SkipsABorderKnownToBeCurrent) {
    BorderDrawing b;
    b.video.border.colour[0] = Index(4);
    b.draw();
    auto poke = [&] { b.canvas.bytes[100] = 0x99; };
    auto redrawn = [&] { return b.canvas.at(100, 0) == Index(4); };

    poke();
    b.draw();
    EXPECT_FALSE(redrawn()) << "one entry, as last time, and the checked bytes agree";

    b.draw(true);
    EXPECT_TRUE(redrawn()) << "the disk or tape light may have covered it";

    poke();
    b.canvas.bytes[16] = Index(5);
    b.draw();
    EXPECT_TRUE(redrawn()) << "the target does not show the colour";

    poke();
    b.canvas.bytes[448 * b.canvas.bitmap.pitch + 576] = 0;
    b.draw();
    EXPECT_TRUE(redrawn()) << "the bytes under the lights do not show the colour";

    poke();
    ResetBorderChangeList(b.video.border, 4);
    b.draw();
    EXPECT_TRUE(redrawn()) << "after a reset the list holds two entries";

    poke();
    RestartBorderChangeList(b.video.border);
    b.draw();
    EXPECT_TRUE(redrawn()) << "the last border drawn had two entries";
    poke();
    b.draw();
    EXPECT_FALSE(redrawn());
}

} // namespace
} // namespace quib::test
