// Frame timing, the contention table and the idle bus.
#include <gtest/gtest.h>

#include "tests/machine/machine_fixture.h"

namespace quib::test {
namespace {

TEST(Timing, EachModelGetsItsTimingClass) {
    struct Case {
        MachineModel model;
        uint32_t frame, line, first, last, intLength, outside;
    } cases[] = {
        {Model48K, 69888, 224, 14392, 57400, 32, 96},
        {ModelPlus, 69888, 224, 14392, 57400, 32, 96},
        {Model128, 70908, 228, 14420, 58196, 36, 100},
        {ModelPlus2, 70908, 228, 14420, 58196, 36, 100},
        {ModelPlus2A, 70908, 228, 14420, 58196, 36, 100},
        {ModelPlus3, 70908, 228, 14420, 58196, 36, 100},
        {ModelPentagon, 71680, 224, 18084, 61092, 36, 96},
    };
    for (const Case& c : cases) {
        Spectrum s(c.model);
        const FrameTiming& t = s.m->timing;
        EXPECT_EQ(t.frameLength, c.frame) << ModelName(c.model);
        EXPECT_EQ(t.lineLength, c.line) << ModelName(c.model);
        EXPECT_EQ(t.firstLineEvent, c.first) << ModelName(c.model);
        EXPECT_EQ(t.lastLineEvent, c.last) << ModelName(c.model);
        EXPECT_EQ(t.lastLineEvent, t.firstLineEvent + 192 * t.lineLength) << ModelName(c.model);
        EXPECT_EQ(t.intLength, c.intLength) << ModelName(c.model);
        EXPECT_EQ(t.linePhaseA + t.linePhaseB + t.linePhaseC, c.outside) << ModelName(c.model);
        EXPECT_EQ(t.lineLength - 128, c.outside) << ModelName(c.model);
    }
}

TEST(Timing, ContentionTableDelaysUntilTheNextFetchGroup) {
    Spectrum s48(Model48K);
    const ContentionTable& c = s48.m->contention;
    EXPECT_EQ(c[14340], 0);
    EXPECT_EQ(c[14341], 7); // the first delayed T-state of the frame
    for (uint32_t j = 0; j < 8; ++j) EXPECT_EQ(c[14341 + j], (7 - j) % 8) << 14341 + j;
    EXPECT_EQ(c[14347], 1);
    EXPECT_EQ(c[14348], 0);
    EXPECT_EQ(c[14340 + 127], 1); // last T-state of the display period
    EXPECT_EQ(c[14340 + 128], 0);
    EXPECT_EQ(c[14336 + 224 + 5], 7);       // the next line starts over
    EXPECT_EQ(c[14336 + 191 * 224 + 5], 7); // the last screen line
    EXPECT_EQ(c[14336 + 192 * 224 + 5], 0); // the bottom border

    unsigned delayed = 0;
    for (uint8_t d : c) delayed += d != 0;
    EXPECT_EQ(delayed, 192u * 16 * 7);

    Spectrum s128(Model128);
    EXPECT_EQ(s128.m->contention[63 * 228 + 4], 0);
    EXPECT_EQ(s128.m->contention[14369], 7); // 63 x 228 + 5

    Spectrum pentagon(ModelPentagon);
    for (uint8_t d : pentagon.m->contention) ASSERT_EQ(d, 0);
}

TEST(Timing, IdleBusShowsTheBytesTheUlaFetches) {
    Spectrum s(Model48K);
    uint8_t* screen = s.m->displayedScreen();
    for (unsigned c = 0; c < 32; ++c) {
        screen[c] = uint8_t(0x10 + c);          // line 0 pixels
        screen[6144 + c] = uint8_t(0x80 + c);   // row 0 attributes
        screen[0x0100 + c] = uint8_t(0x40 + c); // line 1 pixels
    }
    for (unsigned k = 0; k < 16; ++k) {
        const uint32_t t = 14340 + 8 * k;
        EXPECT_EQ(s.in(0x40FF, t + 4), 0x10 + 2 * k) << k;
        EXPECT_EQ(s.in(0x40FF, t + 5), 0x80 + 2 * k) << k;
        EXPECT_EQ(s.in(0x40FF, t + 6), 0x10 + 2 * k + 1) << k;
        EXPECT_EQ(s.in(0x40FF, t + 7), 0x80 + 2 * k + 1) << k;
        for (uint32_t off : {0u, 1u, 2u, 3u, 8u}) EXPECT_EQ(s.in(0x40FF, t + off), 0xFF) << k;
    }
    EXPECT_EQ(s.in(0x00FF, 14340 + 224 + 4), 0x40); // next line
    EXPECT_EQ(s.in(0x00FF, 100), 0xFF);             // top border
    EXPECT_EQ(s.in(0x7FFD, 14344), 0x10);           // no paging port on the 48K

    // The shadow screen is what the 128's ULA reads once it is displayed.
    Spectrum s128(Model128);
    s128.m->memory.store.page(7)[0] = 0x77;
    s128.m->memory.store.page(5)[0] = 0x55;
    EXPECT_EQ(s128.in(0x00FF, 63 * 228 + 8), 0x55);
    s128.out(0x7FFD, 0x08);
    EXPECT_EQ(s128.in(0x00FF, 63 * 228 + 8), 0x77);

    // A table rebuilt with other columns never reads outside the screen.
    s.m->contention[104] = 3;         // above the screen
    s.m->contention[14336 + 144] = 3; // right of the screen
    EXPECT_EQ(s.in(0x00FF, 104), 0xFF);
    EXPECT_EQ(s.in(0x00FF, 14336 + 144), 0xFF);

    Spectrum pentagon(ModelPentagon);
    pentagon.m->displayedScreen()[0] = 0x12;
    for (uint32_t t = 0; t < 71680; t += 3) ASSERT_EQ(pentagon.in(0x00FF, t), 0xFF) << t;
}

} // namespace
} // namespace quib::test
