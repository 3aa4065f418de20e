// Single instructions whose results are easy to get wrong.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "tests/core/core_fixture.h"

namespace quib {
namespace {

using test::Bare;

// One table row: `code` is poked at 0x8000 before `setup` runs, so `setup` can overwrite bytes or
// move PC (the wrap case has no code and sets PC itself). `check` runs after `Bare::run(tstates)`.
struct Case {
    const char* name;
    std::vector<uint8_t> code; // placed at 0x8000
    std::function<void(Bare&)> setup;
    // `Bare::run` executes whole instructions until at least this many T-states have passed, so 1
    // stops after the first instruction. Larger values are chosen to just exceed the cost of every
    // instruction but the last, which makes that one run as well.
    uint32_t tstates; // run at least this long (1 = one instruction)
    std::function<void(Bare&)> check;
};

// Port reads return the high byte of the port address, so what an IN instruction stores shows
// which value reached the high address lines.
uint8_t highByteOfPort(MachineState&, uint16_t port) {
    return uint8_t(port >> 8);
}

// Built once on first call and shared by both handler-set passes of the table test.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"ADD A,n copies bits 5 and 3 of the result",
         {0xC6, 0x28},
         [](Bare& b) { b.cpu.AF = 0x0000; },
         1,
         [](Bare& b) { EXPECT_EQ(b.cpu.F(), 0x28); }},
        // The chip sets bits 5 and 3 from the result for ADC as for ADD.
        {"ADC A,n copies bits 5 and 3 of the result",
         {0xCE, 0x28},
         [](Bare& b) { b.cpu.AF = 0x0000; },
         1,
         [](Bare& b) { EXPECT_EQ(b.cpu.F(), 0x28); }},
        {"SCF after a flag-setting instruction takes bits 5 and 3 from A",
         {0xAF, 0x37},
         [](Bare& b) { b.cpu.AF = 0xFF00; },
         5,
         [](Bare& b) { EXPECT_EQ(b.cpu.F(), 0x45); }},
        {"SCF after POP AF keeps bits 5 and 3 already in F",
         {0xF1, 0x37},
         [](Bare& b) {
             // POP AF takes F from the lower address: F = 0xFF, A = 0x00. SCF clears H and N and
             // sets C, giving 0xFF without 0x12, which is 0xED. Bits 5 and 3 survive even though A
             // has neither; POP 10 is less than 11, so SCF runs too.
             b.cpu.SP = 0x9000, b.poke(0x9000, {0xFF, 0x00});
         },
         11,
         [](Bare& b) { EXPECT_EQ(b.cpu.F(), 0xED); }},
        {"ADD HL,DE carries out of bit 11 only",
         {0x19},
         [](Bare& b) { b.cpu.HL = 0x0FFF, b.cpu.DE = 0x0001, b.cpu.setF(0xC4); },
         1,
         [](Bare& b) {
             // 0x0FFF + 1 carries out of bit 11 only, setting H. S, Z and P/V from 0xC4 are
             // untouched, and 0x10 gives no bits 5 or 3. WZ ends as the old HL plus one.
             EXPECT_EQ(b.cpu.HL, 0x1000);
             EXPECT_EQ(b.cpu.F(), 0xC4 | FlagH);
             EXPECT_EQ(b.cpu.WZ, 0x1000);
         }},
        {"SBC HL,DE overflows from 0x8000",
         {0xED, 0x52},
         [](Bare& b) { b.cpu.HL = 0x8000, b.cpu.DE = 0x0001, b.cpu.setF(0); },
         1,
         [](Bare& b) {
             // 0x8000 - 1: negative minus positive gives positive, so P/V is set, and the borrow
             // from bit 12 sets H. Bits 5 and 3 come from the high byte 0x7F; there is no carry,
             // sign or zero.
             EXPECT_EQ(b.cpu.HL, 0x7FFF);
             EXPECT_EQ(b.cpu.F(), FlagY | FlagH | FlagX | FlagP | FlagN);
         }},
        {"BIT 7,A with the bit set",
         {0xCB, 0x7F},
         [](Bare& b) { b.cpu.AF = 0x0080; },
         1,
         [](Bare& b) { EXPECT_EQ(b.cpu.F(), FlagS | FlagH); }},
        {"BIT 7,A with the bit clear",
         {0xCB, 0x7F},
         [](Bare& b) { b.cpu.AF = 0x0000; },
         1,
         [](Bare& b) { EXPECT_EQ(b.cpu.F(), FlagZ | FlagH | FlagP); }},
        {"BIT n,(HL) takes bits 5 and 3 from MEMPTR",
         {0x3A, 0xFF, 0x27, 0xCB, 0x46},
         [](Bare& b) { b.cpu.HL = 0x9000, b.poke(0x9000, {0x01}); },
         14,
         [](Bare& b) {
             // LD A,(0x27FF) leaves WZ at the address plus one. BIT 0 finds the bit set, so Z is
             // clear, and bits 5 and 3 follow 0x28. The load's 13 T-states are under 14, so BIT
             // also runs.
             EXPECT_EQ(b.cpu.WZ, 0x2800);
             EXPECT_EQ(b.cpu.F(), FlagY | FlagH | FlagX);
         }},
        {"SLL shifts a 1 into bit 0",
         {0xCB, 0x30},
         [](Bare& b) { b.cpu.BC = 0x8000, b.cpu.AF = 0; },
         1,
         [](Bare& b) {
             // B = 0x80 shifts bit 7 into carry and a 1 into bit 0, giving 0x01. Odd parity leaves
             // P/V clear, so only C remains.
             EXPECT_EQ(b.cpu.BC, 0x0100);
             EXPECT_EQ(b.cpu.F(), FlagC);
         }},
        {"DAA after ADD corrects the low digit",
         {0xC6, 0x15, 0x27},
         [](Bare& b) { b.cpu.AF = 0x0027; },
         8,
         [](Bare& b) {
             // 0x27 + 0x15 = 0x3C. Its low digit exceeds 9, so DAA adds 6 to give 0x42 with a half
             // carry; ADD is 7 T-states, so 8 also runs DAA.
             EXPECT_EQ(b.cpu.A(), 0x42);
             EXPECT_TRUE(b.cpu.F() & FlagH);
             EXPECT_FALSE(b.cpu.F() & FlagC);
         }},
        {"NEG of 0x80 overflows",
         {0xED, 0x44},
         [](Bare& b) { b.cpu.AF = 0x0080; },
         1,
         [](Bare& b) {
             // 0 - 0x80 wraps back to 0x80, which is signed overflow; any nonzero operand sets
             // carry.
             EXPECT_EQ(b.cpu.A(), 0x80);
             EXPECT_EQ(b.cpu.F() & (FlagP | FlagC), FlagP | FlagC);
         }},
        {"NEG of 0 gives zero without carry",
         {0xED, 0x44},
         [](Bare& b) { b.cpu.AF = 0x0000; },
         1,
         [](Bare& b) { EXPECT_EQ(b.cpu.F() & (FlagZ | FlagC), FlagZ); }},
        {"LDIR with BC = 0 copies 65536 bytes",
         {0xED, 0xB0},
         [](Bare& b) { b.cpu.HL = 0x0000, b.cpu.DE = 0x0000, b.cpu.BC = 0; },
         65536 * 21 - 5,
         [](Bare& b) {
             // BC = 0 wraps to 0xFFFF on the first decrement. The 65535 repeating passes cost 21
             // T-states each and the last costs 16: 65535*21 + 16 = 65536*21 - 5. HL = DE = 0
             // copies memory onto itself.
             EXPECT_EQ(b.cpu.BC, 0);
             EXPECT_EQ(b.cpu.PC, 0x8002);
             EXPECT_FALSE(b.cpu.F() & FlagP);
         }},
        {"CPIR that matches as BC reaches 0 stops with Z set and P/V clear",
         {0xED, 0xB1},
         [](Bare& b) {
             // One pass decrements BC to 0 and finds the match. Z comes from the compare, P/V from
             // BC being zero, and the instruction does not repeat.
             b.cpu.AF = 0x0055, b.cpu.HL = 0x9000, b.cpu.BC = 1, b.poke(0x9000, {0x55});
         },
         1,
         [](Bare& b) {
             EXPECT_EQ(b.cpu.F() & (FlagZ | FlagP), FlagZ);
             EXPECT_EQ(b.cpu.PC, 0x8002);
         }},
        {"INIR with B = 1 transfers once",
         {0xED, 0xB2},
         [](Bare& b) { b.cpu.BC = 0x0110, b.cpu.HL = 0x9000; },
         1,
         [](Bare& b) {
             // Reading port 0x0110 through the hook yields 0x01, stored at HL. B drops to 0, so Z
             // is set and INIR stops.
             EXPECT_EQ(b.cpu.BC, 0x0010);
             EXPECT_TRUE(b.cpu.F() & FlagZ);
             EXPECT_EQ(b.cpu.PC, 0x8002);
             EXPECT_EQ(b.peek(0x9000), 0x01);
         }},
        {"ED 00 then NOP: 12 T-states and R + 3",
         {0xED, 0x00, 0x00},
         [](Bare& b) {},
         9,
         [](Bare& b) {
             // ED 00 costs 8 T-states and two R increments; its 8 is under 9, so the following NOP
             // runs: 8 + 4 = 12 T-states, R = 3.
             EXPECT_EQ(b.cpu.PC, 0x8003);
             EXPECT_EQ(b.cpu.R, 3);
             EXPECT_EQ(b.cpu.tstate, 12u);
         }},
        {"IN A,(n) puts A on the high address lines",
         {0xDB, 0xFE},
         [](Bare& b) { b.cpu.AF = 0x007F; },
         1,
         [](Bare& b) {
             // A = 0x7F and n = 0xFE form port 0x7FFE. The hook returns its high byte, and WZ
             // becomes the port plus one.
             EXPECT_EQ(b.cpu.A(), 0x7F);
             EXPECT_EQ(b.cpu.WZ, 0x7FFF);
         }},
        {"RETI leaves interrupts disabled when IFF2 is clear",
         {0xED, 0x4D},
         [](Bare& b) {
             // The return address is popped low byte first. IFF2 is left as the fresh state holds
             // it.
             b.cpu.SP = 0x9000, b.poke(0x9000, {0x34, 0x12});
         },
         1,
         [](Bare& b) {
             EXPECT_EQ(b.cpu.PC, 0x1234);
             EXPECT_EQ(b.cpu.IFF1, 0);
         }},
        {"RETN copies IFF2 into IFF1",
         {0xED, 0x45},
         [](Bare& b) { b.cpu.SP = 0x9000, b.cpu.IFF2 = 1; },
         1,
         [](Bare& b) { EXPECT_EQ(b.cpu.IFF1, 1); }},
        {"INC IXH",
         {0xDD, 0x21, 0x34, 0x12, 0xDD, 0x24},
         [](Bare& b) { b.cpu.AF = 0; },
         15,
         [](Bare& b) {
             // LD IX,nn (14) then INC IXH (8). 0x12 + 1 = 0x13 sets no flag, and carry stays clear
             // from AF = 0.
             EXPECT_EQ(b.cpu.IX, 0x1334);
             EXPECT_EQ(b.cpu.F(), 0x00);
         }},
        {"(IX+d) wraps around the address space",
         {0xDD, 0x7E, 0xFF},
         [](Bare& b) { b.cpu.IX = 0, b.poke(0xFFFF, {0x5A}); },
         1,
         [](Bare& b) { EXPECT_EQ(b.cpu.A(), 0x5A); }},
        {"FD CB d op advances PC by 4 and R by 2",
         {0xFD, 0xCB, 0x02, 0x06},
         [](Bare& b) { b.cpu.IY = 0x9000; },
         1,
         [](Bare& b) {
             // Only the two prefix fetches count toward R; the displacement and the final opcode
             // byte are read as operands.
             EXPECT_EQ(b.cpu.PC, 0x8004);
             EXPECT_EQ(b.cpu.R, 2);
         }},
        {"RLC (IX+0),B writes memory and B",
         {0xDD, 0xCB, 0x00, 0x00},
         [](Bare& b) { b.cpu.IX = 0x9000, b.poke(0x9000, {0x81}); },
         1,
         [](Bare& b) {
             // 0x81 rotates to 0x03 with bit 7 going to carry; the same result is also written to
             // B.
             EXPECT_EQ(b.peek(0x9000), 0x03);
             EXPECT_EQ(b.cpu.BC >> 8, 0x03);
             EXPECT_TRUE(b.cpu.F() & FlagC);
         }},
        {"DD CB BIT with a register field changes no register",
         {0xDD, 0xCB, 0x00, 0x40},
         [](Bare& b) { b.cpu.IX = 0x9000, b.cpu.BC = 0x1234, b.poke(0x9000, {0x00}); },
         1,
         [](Bare& b) {
             // Bit 0 of 0x00 is clear, so Z is set, and B and C keep 0x12 and 0x34.
             EXPECT_EQ(b.cpu.BC, 0x1234);
             EXPECT_TRUE(b.cpu.F() & FlagZ);
             EXPECT_EQ(b.cpu.F() & (FlagY | FlagX),
                       0x90 & (FlagY | FlagX)); // from IX+d's high byte
         }},
        {"DD before NOP costs 4 more and one more R",
         {0xDD, 0x00},
         [](Bare& b) {},
         1,
         [](Bare& b) {
             // The DD prefix acts as a 4 T-state fetch with its own R increment, followed by the 4
             // T-state NOP.
             EXPECT_EQ(b.cpu.tstate, 8u);
             EXPECT_EQ(b.cpu.R, 2);
             EXPECT_EQ(b.cpu.PC, 0x8002);
         }},
        {"in a chain of prefixes the last decides",
         {0xDD, 0xFD, 0x21, 0x00, 0x40},
         [](Bare& b) { b.cpu.IX = 0x1111; },
         1,
         [](Bare& b) {
             // DD costs 4 T-states and is dropped; FD then governs LD IY,nn at 14, totalling 18,
             // and IX is untouched.
             EXPECT_EQ(b.cpu.IY, 0x4000);
             EXPECT_EQ(b.cpu.IX, 0x1111);
             EXPECT_EQ(b.cpu.tstate, 18u);
         }},
        {"LD H,(IX+d) loads the real H",
         {0xDD, 0x66, 0x05},
         [](Bare& b) { b.cpu.IX = 0x9000, b.poke(0x9005, {0xAB}); },
         1,
         [](Bare& b) {
             // When the memory operand is indexed, the register field means H itself, not the high
             // half of IX.
             EXPECT_EQ(b.cpu.HL >> 8, 0xAB);
             EXPECT_EQ(b.cpu.IX, 0x9000);
         }},
        {"PC wraps from 0xFFFF and operands straddle it",
         {},
         [](Bare& b) {
             // The opcode LD BC,nn sits at 0xFFFF and its operand bytes are fetched from 0x0000
             // and 0x0001.
             b.cpu.PC = 0xFFFF, b.poke(0xFFFF, {0x01}), b.poke(0x0000, {0x34, 0x12});
         },
         1,
         [](Bare& b) {
             EXPECT_EQ(b.cpu.BC, 0x1234);
             EXPECT_EQ(b.cpu.PC, 0x0002);
         }},
        {"LD R,A sets bit 7 for good",
         {0xED, 0x4F, 0x00, 0x00, 0xED, 0x5F},
         [](Bare& b) { b.cpu.AF = 0x00FF; },
         25,
         [](Bare& b) {
             // Run 25 covers LD R,A (9), NOP, NOP (8) and LD A,R (9), since 17 is under 25.
             EXPECT_EQ(b.cpu.A(), 0x83); // 0x7F + 4 fetches, bit 7 kept
             EXPECT_EQ(b.cpu.R & 0x80, 0x80);
         }},
    };
    return all;
}

// Every case runs once per handler set, each in a fresh machine so no state carries over.
TEST(InstructionEdgeCases, Table) {
    for (bool contended : {false, true}) {
        for (const Case& c : cases()) {
            SCOPED_TRACE(std::string(c.name) + (contended ? " (contended set)" : ""));
            Bare b;
            SelectHandlerSet(*b.m, contended);
            b.m->hooks.portRead = highByteOfPort;
            b.cpu.PC = 0x8000;
            uint16_t a = 0x8000;
            for (uint8_t byte : c.code) b.poke(a++, {byte});
            c.setup(b);
            b.run(c.tstates);
            c.check(b);
        }
    }
}

// With a ROM page in slot 0, writes go to the sink, but read-modify-write
// instructions still compute from the ROM byte.
TEST(InstructionEdgeCases, RomInSlotZeroIsWriteProtected) {
    Bare b;
    MapPage(b.m->memory, 0, kBasicRomPage);
    // Written straight into the page store, because writes through the map to slot 0 now go to the
    // sink.
    b.m->memory.store.page(kBasicRomPage)[0x10] = 0x81;
    b.poke(0x8000, {0x3E, 0x55, 0x32, 0x10, 0x00, // LD A,0x55; LD (0x0010),A
                    0x21, 0x10, 0x00, 0x34,       // LD HL,0x0010; INC (HL)
                    0xDD, 0x21, 0x10, 0x00,       // LD IX,0x0010
                    0xDD, 0xCB, 0x00, 0x00});     // RLC (IX+0),B
    b.cpu.PC = 0x8000;
    // LD A,n 7, LD (nn),A 13, LD HL,nn 10 and INC (HL) 11: the run stops right after INC.
    b.run(7 + 13 + 10 + 11);
    EXPECT_EQ(b.peek(0x0010), 0x81);
    // INC read 0x81 from the ROM page: 0x82 sets S, with neither overflow nor zero.
    EXPECT_EQ(b.cpu.F() & (FlagS | FlagP), FlagS); // INC of 0x81 gives 0x82
    // LD IX,nn 14 then RLC (IX+0),B 23; 0x81 rotates to 0x03.
    b.run(14 + 23);
    EXPECT_EQ(b.peek(0x0010), 0x81);
    EXPECT_EQ(b.cpu.BC >> 8, 0x03); // the register copy still gets the result
}

// The same page in two slots shows the same bytes.
TEST(InstructionEdgeCases, PagesMappedTwiceShareTheirBytes) {
    Bare b;
    // Slot 3 is mapped before slot 2 and both show page 2, so a write at 0x8000 is visible at
    // 0xC000.
    MapPage(b.m->memory, 3, 2);
    MapPage(b.m->memory, 2, 2);
    b.poke(0x8000, {0x77});
    EXPECT_EQ(b.peek(0xC000), 0x77);
}

TEST(InstructionEdgeCases, MappingOutOfRangeChangesNothing) {
    Bare b;
    const PageMap before = b.m->memory.map;
    // Page 12 and slot 4 are both expected to leave the whole map unchanged, compared byte for
    // byte.
    MapPage(b.m->memory, 0, 12);
    MapPage(b.m->memory, 4, 0);
    EXPECT_EQ(std::memcmp(&before, &b.m->memory.map, sizeof before), 0);
}

} // namespace
} // namespace quib
