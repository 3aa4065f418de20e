// Registers changed by name, as the debugger window and its users do it.
#include "debug/register_edit.h"
#include "tests/debug/debug_rig.h"

namespace quib::test {
namespace {

TEST(RegisterEdit, EveryNameReadsBackWhatWasSetAndTouchesNothingElse) {
    const struct {
        const char* name;
        uint16_t value;
    } cases[] = {{"AF", 0x12C5}, {"AF'", 0x3456},    {"BC", 0x789A},  {"DE", 0xBCDE},
                 {"HL", 0xF012}, {"BC'", 0x1111},    {"DE'", 0x2222}, {"HL'", 0x3333},
                 {"IX", 0x4444}, {"IY", 0x5555},     {"SP", 0x6666},  {"PC", 0x7777},
                 {"I", 0x3F},    {"R", 0x81},        {"IM", 2},       {"IFF1", 1},
                 {"IFF2", 1},    {"MEMPTR", 0xABCD}, {"Q", 0x28},     {"A", 0x9C},
                 {"F", 0xD7}};
    // A, F and AF are one register.
    const auto same = [](std::string_view a, std::string_view b) {
        const auto af = [](std::string_view n) { return n == "A" || n == "F" || n == "AF"; };
        return a == b || (af(a) && af(b));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Z80State cpu;
        ASSERT_TRUE(debug::SetRegister(cpu, c.name, c.value));
        EXPECT_EQ(debug::RegisterValue(cpu, c.name), c.value);
        for (const auto& other : cases) {
            if (!same(c.name, other.name)) {
                EXPECT_EQ(debug::RegisterValue(cpu, other.name), 0) << other.name;
            }
        }
    }
    // Pairs are in the chip's order, and names in any case.
    Z80State cpu;
    debug::SetRegister(cpu, "af", 0x12C5);
    EXPECT_EQ(cpu.A(), 0x12);
    EXPECT_EQ(cpu.F(), 0xC5);
    debug::SetRegister(cpu, "Af'", 0x3456);
    EXPECT_EQ(cpu.AF_, 0x5634); // the record's own layout, F high
}

TEST(RegisterEdit, RefusesUnknownNamesAndValuesTheRegisterCannotHold) {
    Z80State cpu;
    EXPECT_FALSE(debug::SetRegister(cpu, "XY", 1));
    EXPECT_FALSE(debug::SetRegister(cpu, "A", 0x100));
    EXPECT_FALSE(debug::SetRegister(cpu, "IM", 3));
    EXPECT_FALSE(debug::SetRegister(cpu, "IFF1", 2));
    EXPECT_EQ(cpu.A(), 0);
    EXPECT_EQ(cpu.IM, 0);
}

TEST(RegisterEdit, ANewPCIsWhereTheStoppedMachineGoesOn) {
    DebugRig rig(Model48K);
    debug::Debugger& dbg = *rig.dbg;
    MachineState& m = *rig.m;
    // Stopped on the HALT; moved to the loop, which has a breakpoint of its own.
    dbg.runTo(rig.label("s_halt"));
    ASSERT_TRUE(rig.run());
    m.cpu.halted = 1;
    m.cpu.BC = 5;
    m.cpu.IFF1 = m.cpu.IFF2 = 0;
    ASSERT_TRUE(dbg.add([&] {
        debug::Breakpoint bp;
        bp.address = rig.label("l_loop");
        return bp;
    }()));
    ASSERT_TRUE(dbg.setRegister("PC", rig.label("l_loop")));
    EXPECT_EQ(m.cpu.halted, 0);
    // Going on runs the instruction there first, then stops on it next time round.
    dbg.go();
    ASSERT_TRUE(rig.run(1));
    EXPECT_EQ(m.cpu.PC, rig.label("l_loop"));
    EXPECT_EQ(m.cpu.BC, 4);
    EXPECT_FALSE(dbg.setRegister("IM", 7));
}

} // namespace
} // namespace quib::test
