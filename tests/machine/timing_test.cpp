// Frame timing, the contention table and the idle bus.
#include <gtest/gtest.h>

#include "tests/machine/machine_fixture.h"

namespace quib::test {
namespace {

TEST(Timing, EachModelGetsItsTimingClass) {
    struct Case {
        MachineModel model;
        // outside is the number of T-states in a line beyond its 128 paper T-states.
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
        // The paper ends 192 lines after it starts: on the 48K, 14392 + 192 * 224 = 57400.
        EXPECT_EQ(t.lastLineEvent, t.firstLineEvent + 192 * t.lineLength) << ModelName(c.model);
        EXPECT_EQ(t.intLength, c.intLength) << ModelName(c.model);
        // The three phases split the non-paper part of a line, 224 - 128 = 96 on the 48K.
        EXPECT_EQ(t.linePhaseA + t.linePhaseB + t.linePhaseC, c.outside) << ModelName(c.model);
        EXPECT_EQ(t.lineLength - 128, c.outside) << ModelName(c.model);
    }
}

// One model's contention: the first delayed T-state, the delays of each 8-T-state group and the
// line length, with source printed on any failure.
struct TableCase {
    MachineModel model;
    uint32_t first; // first contended T-state
    uint8_t delays[8];
    uint32_t line;
    const char* source;
};

TEST(Timing, ContentionTableFollowsEachModelsUla) {
    const TableCase cases[] = {
        {Model48K,
         14335,
         {6, 5, 4, 3, 2, 1, 0, 0},
         224,
         "Sinclair Wiki, Contended memory: 6 at 14335 (early ULA, counted from 0); "
         "zxdesign.info, Memory contention revision: six waits per group of 8"},
        {Model128,
         14361,
         {6, 5, 4, 3, 2, 1, 0, 0},
         228,
         "derived: the 48K's 14335 + 26, the shift of the 128's idle bus (Sinclair Wiki, "
         "Floating bus) and border (WoS 128K reference); the 48K pattern (Grokipedia)"},
        {ModelPlus3,
         14365,
         {1, 0, 7, 6, 5, 4, 3, 2},
         228,
         "14365 in common use, 2 before the gate array's first fetch at 14367 (+2A/+3 "
         "Floating Bus Test); pattern: Grokipedia, Contended memory"},
    };
    for (const TableCase& c : cases) {
        Spectrum s(c.model);
        const ContentionTable& table = s.m->contention;
        // The T-state just before the first contended one must carry no delay.
        EXPECT_EQ(table[c.first - 1], 0) << c.source;
        for (uint32_t j = 0; j < 128; ++j)
            ASSERT_EQ(table[c.first + j], c.delays[j % 8]) << c.source << " +" << j;
        EXPECT_EQ(table[c.first + 128], 0) << c.source;
        EXPECT_EQ(table[c.first + c.line + 2], c.delays[2]) << c.source;
        EXPECT_EQ(table[c.first + 191 * c.line + 127], c.delays[7]) << c.source;
        EXPECT_EQ(table[c.first + 192 * c.line], 0) << c.source;
        unsigned waits = 0, delayed = 0;
        for (uint8_t d : c.delays) waits += d != 0;
        for (uint8_t d : table) delayed += d != 0;
        // Each of the 192 lines has 16 groups with `waits` non-zero delays. That gives 192 * 16 *
        // 6 = 18432 delayed T-states on the 48K, and 7 per group on ModelPlus3.
        EXPECT_EQ(delayed, 192u * 16 * waits) << c.source;
    }
    Spectrum pentagon(ModelPentagon);
    // ModelPentagon has no contention anywhere in its table.
    for (uint8_t d : pentagon.m->contention) ASSERT_EQ(d, 0);
}

// Spectrum::in's T-state is the end of the I/O cycle; the ULA's byte is the
// one on the bus in the cycle's last T-state (Sinclair Wiki, Floating bus:
// 14338 on the 48K, 14364 on the 128).
TEST(Timing, IdleBusShowsTheBytesTheUlaFetches) {
    Spectrum s(Model48K);
    uint8_t* screen = s.m->displayedScreen();
    for (unsigned c = 0; c < 32; ++c) {
        screen[c] = uint8_t(0x10 + c);          // line 0 pixels
        screen[6144 + c] = uint8_t(0x80 + c);   // row 0 attributes
        screen[0x0100 + c] = uint8_t(0x40 + c); // line 1 pixels
    }
    for (unsigned k = 0; k < 16; ++k) {
        // Group k covers columns 2k and 2k+1. For example, k = 3 gives end 14363, which reads
        // bitmap byte 0x16.
        const uint32_t end = 14338 + 8 * k + 1;
        EXPECT_EQ(s.in(0x40FF, end), 0x10 + 2 * k) << k;
        EXPECT_EQ(s.in(0x40FF, end + 1), 0x80 + 2 * k) << k;
        EXPECT_EQ(s.in(0x40FF, end + 2), 0x10 + 2 * k + 1) << k;
        EXPECT_EQ(s.in(0x40FF, end + 3), 0x80 + 2 * k + 1) << k;
        // The T-state before each group and the group's last four read 0xFF, since nothing is
        // fetched then.
        for (uint32_t at : {end - 1, end + 4, end + 5, end + 6, end + 7})
            EXPECT_EQ(s.in(0x40FF, at), 0xFF) << k;
    }
    EXPECT_EQ(s.in(0x00FF, 14338 + 224 + 1), 0x40); // next line
    EXPECT_EQ(s.in(0x00FF, 100), 0xFF);             // top border
    // With no paging port, the 48K answers 0x7FFD from the idle bus, here with the first bitmap
    // byte.
    EXPECT_EQ(s.in(0x7FFD, 14339), 0x10);           // no paging port on the 48K
    EXPECT_EQ(s.in(0x00FF, 0), 0xFF);

    // The shadow screen is what the 128's ULA reads once it is displayed.
    Spectrum s128(Model128);
    s128.m->memory.store.page(7)[0] = 0x77;
    s128.m->memory.store.page(5)[0] = 0x55;
    // The 128's normal screen is bank 5 and its shadow screen bank 7, switched by bit 3 of 0x7FFD.
    EXPECT_EQ(s128.in(0x00FF, 14364 + 1), 0x55);
    s128.out(0x7FFD, 0x08);
    EXPECT_EQ(s128.in(0x00FF, 14364 + 1), 0x77);

    Spectrum pentagon(ModelPentagon);
    pentagon.m->displayedScreen()[0] = 0x12;
    // Even with a non-0xFF screen byte, every third T-state of the Pentagon's 71680-T-state frame
    // reads 0xFF.
    for (uint32_t t = 0; t < 71680; t += 3) ASSERT_EQ(pentagon.in(0x00FF, t), 0xFF) << t;
}

} // namespace
} // namespace quib::test
