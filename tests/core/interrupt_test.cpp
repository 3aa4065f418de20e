// The frame interrupt: a pulse at the start of each frame, taken at the first
// instruction boundary inside it where interrupts are enabled.
#include <gtest/gtest.h>

#include "tests/core/core_fixture.h"

namespace quib {
namespace {

using test::Bare;

constexpr uint32_t kFrame = 1000;
constexpr uint32_t kPulse = 32;

// A machine whose memory is all NOPs, interrupts disabled, PC at 0x8000.
struct Frames : Bare {
    Frames() : Bare(kFrame, kPulse) {
        cpu.PC = 0x8000;
        cpu.SP = 0x9000;
        cpu.IM = 1;
    }
    uint16_t stackTop() const { return peek16(cpu.SP); }
};

TEST(Interrupt, HaltAtTheFrameEndResumesAfterTheHalt) {
    Frames f;
    f.poke(0x8000, {0xFB, 0x76}); // EI; HALT
    RunFrame(*f.m);
    EXPECT_EQ(f.cpu.PC, 0x0038);
    EXPECT_EQ(f.stackTop(), 0x8002);
    EXPECT_EQ(f.cpu.halted, 0);
    EXPECT_EQ(f.cpu.IFF1, 0);
    EXPECT_EQ(f.cpu.tstate, 13u); // the HALT ended exactly on the frame boundary
    // EI, the first HALT, 248 repeats while halted, and the acknowledge: one R each.
    EXPECT_EQ(f.cpu.R, (1 + 1 + 248 + 1) & 0x7F);
    EXPECT_EQ(f.cpu.WZ, 0x0038);
}

TEST(Interrupt, ModesTwoAndZero) {
    struct {
        uint8_t im, i;
        uint16_t vectorAt, target;
        uint32_t cost;
    } cases[] = {
        {2, 0xFE, 0xFEFF, 0x1234, 19},
        {2, 0xFF, 0xFFFF, 0x1234, 19}, // the vector's high byte wraps to 0x0000
        {0, 0x00, 0, 0x0038, 13},      // the idle bus holds 0xFF: RST 38
    };
    for (auto& c : cases) {
        Frames f;
        f.cpu.IM = c.im, f.cpu.I = c.i, f.cpu.IFF1 = f.cpu.IFF2 = 1;
        if (c.im == 2) f.poke(c.vectorAt, {0x34}), f.poke(uint16_t(c.vectorAt + 1), {0x12});
        RunFrame(*f.m);
        EXPECT_EQ(f.cpu.PC, c.target) << int(c.im) << " " << int(c.i);
        EXPECT_EQ(f.cpu.tstate, c.cost);
    }
}

TEST(Interrupt, StackWrapsBelowZero) {
    Frames f;
    f.cpu.SP = 0x0000, f.cpu.IFF1 = 1;
    RunFrame(*f.m);
    EXPECT_EQ(f.cpu.SP, 0xFFFE);
    EXPECT_EQ(f.peek16(0xFFFE), 0x8000 + kFrame / 4);
}

// The frame ends with interrupts disabled, so the pulse reaches into the next
// frame; what happens there decides whether the interrupt is taken.
struct PulseCase {
    const char* name;
    std::vector<uint8_t> code; // at 0x8000, where the second frame starts
    int acceptedAfter;         // return address - 0x8000, or -1 when not taken in the pulse
};

TEST(Interrupt, WhatHappensInsideThePulse) {
    const PulseCase cases[] = {
        {"EI inside the pulse: taken after the next instruction", {0x00, 0x00, 0xFB, 0x00}, 4},
        {"EI after the pulse: lost", {0, 0, 0, 0, 0, 0, 0, 0, 0xFB}, -1},
        {"a run of EIs postpones", {0xFB, 0xFB, 0xFB, 0x00}, 4},
        {"prefixes shorter than the pulse", {0xFB, 0xDD, 0xDD, 0xDD, 0x00}, 5},
        {"a prefix chain longer than the pulse: lost",
         {0xFB, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0x00},
         -1},
        {"DI right after EI", {0xFB, 0xF3}, -1},
    };
    for (const auto& c : cases) {
        Frames f;
        f.cpu.PC = uint16_t(0x8000 - kFrame / 4); // NOPs up to the frame end, DI state
        RunFrame(*f.m);
        ASSERT_EQ(f.cpu.PC, 0x8000);
        ASSERT_EQ(f.cpu.tstate, 0u);
        uint16_t a = 0x8000;
        for (uint8_t b : c.code) f.poke(a++, {b});
        f.cpu.SP = 0x9000;
        RunFrame(*f.m);
        if (c.acceptedAfter >= 0) {
            // Taken early: the handler's NOPs ran with interrupts off to the frame end.
            EXPECT_EQ(f.peek16(0x8FFE), 0x8000 + c.acceptedAfter) << c.name;
            EXPECT_NE(f.cpu.PC, 0x0038) << c.name;
        } else if (c.code.back() == 0xF3) {
            EXPECT_EQ(f.cpu.SP, 0x9000) << c.name; // never taken
        } else {
            // Not taken in the pulse, so only at the end of this frame.
            EXPECT_EQ(f.cpu.PC, 0x0038) << c.name;
        }
    }
}

// Accepting the interrupt does not end the pulse: a routine that enables
// interrupts and returns while INT is still held is entered again.
TEST(Interrupt, AShortRoutineIsEnteredAgainWhileThePulseLasts) {
    const struct {
        std::vector<uint8_t> routine; // at 0x0038, before EI; RET
        int entries;
    } cases[] = {
        {{0x3C}, 2},       // INC A: back at T 13+4+4+10 = 31, inside the pulse
        {{0x00, 0x3C}, 1}, // one NOP more: back at T 35, after it
    };
    for (const auto& c : cases) {
        Frames f;
        f.cpu.IFF1 = f.cpu.IFF2 = 1;
        uint16_t a = 0x0038;
        for (uint8_t b : c.routine) f.poke(a++, {b});
        f.poke(a, {0xFB, 0xC9});
        f.poke(0x8000 + kFrame / 4, {0xF3, 0x18, 0xFE}); // DI; JR $ after the return
        // The first frame ends by taking the interrupt; the routine runs in the second.
        RunFrame(*f.m);
        RunFrame(*f.m);
        EXPECT_EQ(f.cpu.A(), c.entries) << c.routine.size();
    }
}

TEST(Interrupt, EiAsTheFramesLastInstructionDelaysByOneInstruction) {
    Frames f;
    const uint16_t ei = uint16_t(0x8000 + kFrame / 4 - 1); // ends exactly at the frame end
    f.poke(ei, {0xFB});
    RunFrame(*f.m);
    EXPECT_EQ(f.cpu.PC, 0x0038);
    EXPECT_EQ(f.stackTop(), ei + 2); // the NOP after the EI ran first
    EXPECT_EQ(f.cpu.tstate, 4u + 13u);
}

TEST(Interrupt, LdAIReadsParityZeroWhenTheInterruptFollows) {
    for (bool atBoundary : {true, false}) {
        Frames f;
        f.cpu.IFF1 = f.cpu.IFF2 = 1;
        // LD A,I (9 T) either ends on the frame boundary or well before it.
        const uint16_t at = uint16_t(0x8000 + (atBoundary ? 2 + (kFrame - 7 - 9) / 4 : 10));
        f.cpu.PC = 0x8000;
        f.poke(0x8000, {0x00});
        f.poke(at, {0xED, 0x57});
        if (atBoundary) f.poke(0x8000, {0x3E, 0x00}); // LD A,0 (7 T) aligns the boundary
        RunFrame(*f.m);
        if (atBoundary) {
            EXPECT_EQ(f.stackTop(), at + 2);
            EXPECT_EQ(f.cpu.F() & FlagP, 0);
        } else {
            // The flags were set long before the interrupt: P/V = IFF2.
            EXPECT_EQ(f.cpu.F() & FlagP, FlagP);
        }
    }
}

TEST(Interrupt, DiThenHaltStaysHaltedAcrossFrames) {
    Frames f;
    f.poke(0x8000, {0xF3, 0x76});
    RunFrame(*f.m);
    const uint8_t r = f.cpu.R;
    for (int i = 0; i < 3; ++i) RunFrame(*f.m);
    EXPECT_EQ(f.cpu.halted, 1);
    EXPECT_EQ(f.cpu.PC, 0x8001); // PC stays on the HALT
    EXPECT_EQ(f.cpu.R, uint8_t((r + 3 * kFrame / 4) & 0x7F));
}

TEST(Interrupt, FrameAlreadyOverOnEntryRunsNothing) {
    Frames f;
    f.cpu.IFF1 = f.cpu.IFF2 = 1;
    f.cpu.tstate = kFrame + 10; // inside the pulse of the next frame
    RunFrame(*f.m);
    EXPECT_EQ(f.stackTop(), 0x8000);
    EXPECT_EQ(f.cpu.tstate, 10u + 13u);

    Frames g;
    g.cpu.IFF1 = g.cpu.IFF2 = 1;
    g.cpu.tstate = kFrame + 500; // the pulse is long over
    RunFrame(*g.m);
    EXPECT_EQ(g.cpu.PC, 0x8000);
    EXPECT_EQ(g.cpu.tstate, 500u);
}

TEST(Interrupt, RBit7SurvivesCounting) {
    Frames f;
    f.poke(0x8000, {0x3E, 0x80, 0xED, 0x4F}); // LD A,0x80; LD R,A
    for (int i = 0; i < 3; ++i) RunFrame(*f.m);
    EXPECT_EQ(f.cpu.R & 0x80, 0x80);
}

} // namespace
} // namespace quib
