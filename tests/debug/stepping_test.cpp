// Step into, over and out, run to an address and run a frame, across CALL,
// RST, DJNZ, LDIR, HALT and interrupts, on the assembled stepping program.
#include "tests/debug/debug_rig.h"

namespace quib::test {
namespace {

struct SteppingTest : ::testing::Test {
    DebugRig rig{Model48K};
    debug::Debugger& dbg = *rig.dbg;
    MachineState& m = *rig.m;

    // From power-on (PC 0) to the label, through a breakpoint.
    void runToLabel(const char* name) {
        dbg.runTo(rig.label(name));
        ASSERT_TRUE(rig.run()) << name;
        ASSERT_EQ(m.cpu.PC, rig.label(name));
    }
};

TEST_F(SteppingTest, StepIntoGoesOneInstructionAtATime) {
    dbg.stop(); // at power-on, in front of the first instruction
    EXPECT_TRUE(dbg.stopped());
    dbg.stepInto();
    ASSERT_TRUE(rig.run());
    EXPECT_EQ(m.cpu.PC, 0x0001); // DI ran
    dbg.stepInto();
    ASSERT_TRUE(rig.run());
    EXPECT_EQ(m.cpu.PC, rig.label("start")); // JP ran
    runToLabel("s_call");
    dbg.stepInto();
    ASSERT_TRUE(rig.run());
    EXPECT_EQ(m.cpu.PC, rig.label("short_sub"));
    EXPECT_EQ(m.cpu.SP, 0xFEFE);
}

TEST_F(SteppingTest, StepOverRunsCallsRestartsLoopsAndBlockCopiesWhole) {
    runToLabel("s_call");
    const struct {
        const char* from;
        uint16_t nextAddress;
    } cases[] = {
        {"s_call", uint16_t(rig.label("s_call") + 3)},
        {"s_rst", uint16_t(rig.label("s_rst") + 1)},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(m.cpu.PC, rig.label(c.from));
        dbg.stepOver();
        ASSERT_TRUE(rig.run()) << c.from;
        EXPECT_EQ(m.cpu.PC, c.nextAddress) << c.from;
        EXPECT_EQ(m.cpu.SP, 0xFF00) << c.from;
    }
    EXPECT_EQ(m.cpu.DE & 0xFF, 1); // short_sub ran once
    EXPECT_EQ(m.cpu.DE >> 8, 1);   // and the restart's routine once

    runToLabel("s_djnz");
    dbg.stepOver();
    ASSERT_TRUE(rig.run());
    EXPECT_EQ(m.cpu.PC, rig.label("s_djnz") + 2);
    EXPECT_EQ(m.cpu.BC >> 8, 0);

    runToLabel("s_ldir");
    dbg.stepOver();
    ASSERT_TRUE(rig.run());
    EXPECT_EQ(m.cpu.PC, rig.label("s_ldir") + 2);
    EXPECT_EQ(m.cpu.BC, 0);
    for (unsigned i = 0; i < 0x100; ++i)
        ASSERT_EQ(rig.peek(uint16_t(0xC000 + i)), rig.peek(uint16_t(0x8000 + i)));
}

TEST_F(SteppingTest, StepOverACallRunsTheInterruptsThatStrikeInside) {
    runToLabel("s_long");
    const uint8_t before = rig.peek(rig.label("intcount"));
    dbg.stepOver();
    ASSERT_TRUE(rig.run());
    EXPECT_EQ(m.cpu.PC, rig.label("s_after"));
    EXPECT_EQ(m.cpu.SP, 0xFF00);
    EXPECT_GT(rig.peek(rig.label("intcount")), before); // the handler ran, unseen
}

TEST_F(SteppingTest, StepOverAPlainInstructionSkipsAnInterruptHandler) {
    runToLabel("l_loop");
    // Step over the loop's instructions until an interrupt has struck during one.
    const uint8_t before = rig.peek(rig.label("intcount"));
    for (int i = 0; i < 40000 && rig.peek(rig.label("intcount")) == before; ++i) {
        dbg.stepOver();
        ASSERT_TRUE(rig.run());
        ASSERT_GE(m.cpu.PC, rig.label("l_loop"));
        ASSERT_LE(m.cpu.PC, rig.label("l_ret"));
        ASSERT_EQ(m.cpu.SP, 0xFEFE);
    }
    EXPECT_NE(rig.peek(rig.label("intcount")), before);
}

TEST_F(SteppingTest, StepIntoEntersTheInterrupt) {
    runToLabel("l_loop");
    while (m.cpu.PC != 0x0038) {
        dbg.stepInto();
        ASSERT_TRUE(rig.run());
    }
    EXPECT_EQ(m.cpu.SP, 0xFEFC);
    EXPECT_EQ(m.cpu.IFF1, 0);
}

TEST_F(SteppingTest, StepOutReturnsToTheCallerThroughInterrupts) {
    runToLabel("l_loop");
    const uint8_t before = rig.peek(rig.label("intcount"));
    dbg.stepOut();
    ASSERT_TRUE(rig.run());
    EXPECT_EQ(m.cpu.PC, rig.label("s_after"));
    EXPECT_EQ(m.cpu.SP, 0xFF00);
    EXPECT_GT(rig.peek(rig.label("intcount")), before);

    // Out of the interrupt handler: back where it struck.
    dbg.runTo(0x0038);
    ASSERT_TRUE(rig.run());
    const uint16_t struck = uint16_t(rig.peek(m.cpu.SP) | rig.peek(uint16_t(m.cpu.SP + 1)) << 8);
    dbg.stepOut();
    ASSERT_TRUE(rig.run());
    EXPECT_EQ(m.cpu.PC, struck);
}

TEST_F(SteppingTest, StepOverHaltWaitsForTheInterrupt) {
    runToLabel("s_halt");
    const uint8_t before = rig.peek(rig.label("intcount"));
    dbg.stepOver();
    ASSERT_TRUE(rig.run());
    EXPECT_EQ(m.cpu.PC, rig.label("s_wake"));
    EXPECT_EQ(rig.peek(rig.label("intcount")), uint8_t(before + 1));
    EXPECT_EQ(m.cpu.halted, 0);
}

TEST_F(SteppingTest, RunFrameStopsAtTheNextFramesStart) {
    runToLabel("l_loop");
    dbg.runFrame();
    ASSERT_TRUE(rig.run(2));
    EXPECT_EQ(dbg.lastStop().cause, debug::StopCause::Frame);
    EXPECT_EQ(m.cpu.PC, 0x0038); // the frame's interrupt has just been taken
    EXPECT_LT(m.cpu.tstate, 40u);
}

TEST_F(SteppingTest, AStoppedMachineStaysStillWhateverRunsTheFrames) {
    runToLabel("l_loop");
    const Z80State before = m.cpu;
    for (int i = 0; i < 3; ++i) RunMachineFrame(m);
    EXPECT_EQ(m.cpu.PC, before.PC);
    EXPECT_EQ(m.cpu.tstate, before.tstate);
    EXPECT_EQ(m.cpu.BC, before.BC);
}

TEST_F(SteppingTest, WithNothingToWatchTheMachineRunsUnwatched) {
    runToLabel("l_loop");
    EXPECT_NE(m.busWatch, nullptr);
    dbg.go(); // nothing set: the rest of this frame, then full speed
    rig.run(2);
    EXPECT_EQ(m.busWatch, nullptr);
    EXPECT_FALSE(dbg.stopped());
}

} // namespace
} // namespace quib::test
