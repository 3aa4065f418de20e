// T-states and R increments of every opcode of every table, in both handler sets.
#include <gtest/gtest.h>

#include <array>

#include "core/z80.h"

namespace quib {
namespace {

// Unprefixed opcodes; conditional ones with the condition false.
constexpr std::array<uint8_t, 256> kMain = {
    4, 10, 7,  6,  4,  4,  7,  4,  4,  11, 7,  6,  4,  4,  7, 4,  // 00
    8, 10, 7,  6,  4,  4,  7,  4,  12, 11, 7,  6,  4,  4,  7, 4,  // 10
    7, 10, 16, 6,  4,  4,  7,  4,  7,  11, 16, 6,  4,  4,  7, 4,  // 20
    7, 10, 13, 6,  11, 11, 10, 4,  7,  11, 13, 6,  4,  4,  7, 4,  // 30
    4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,  // 40
    4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,  // 50
    4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,  // 60
    7, 7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7, 4,  // 70
    4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,  // 80
    4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,  // 90
    4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,  // A0
    4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,  // B0
    5, 10, 10, 10, 10, 11, 7,  11, 5,  10, 10, 0,  10, 17, 7, 11, // C0
    5, 10, 10, 11, 10, 11, 7,  11, 5,  4,  10, 11, 10, 0,  7, 11, // D0
    5, 10, 10, 19, 10, 11, 7,  11, 5,  4,  10, 4,  10, 0,  7, 11, // E0
    5, 10, 10, 4,  10, 11, 7,  11, 5,  6,  10, 4,  10, 0,  7, 11, // F0
};

// ED opcodes; block instructions on their last iteration.
constexpr std::array<uint8_t, 256> kEd = [] {
    std::array<uint8_t, 256> t{};
    t.fill(8);
    constexpr uint8_t row[8] = {12, 12, 15, 20, 8, 14, 8, 9};
    for (int op = 0x40; op < 0x80; ++op) t[op] = row[op & 7];
    t[0x67] = t[0x6F] = 18; // RRD, RLD
    t[0x77] = t[0x7F] = 8;  // no instruction
    for (int op : {0xA0, 0xA1, 0xA2, 0xA3, 0xA8, 0xA9, 0xAA, 0xAB, 0xB0, 0xB1, 0xB2, 0xB3, 0xB8,
                   0xB9, 0xBA, 0xBB})
        t[op] = 16;
    return t;
}();

// DD/FD opcodes that have an indexed form, with their cost; 0 = no indexed form.
constexpr std::array<uint8_t, 256> kIndexed = [] {
    std::array<uint8_t, 256> t{};
    for (int op : {0x09, 0x19, 0x29, 0x39}) t[op] = 15;
    t[0x21] = 14, t[0x22] = t[0x2A] = 20, t[0x23] = t[0x2B] = 10;
    for (int op : {0x24, 0x25, 0x2C, 0x2D}) t[op] = 8;
    t[0x26] = t[0x2E] = 11, t[0x34] = t[0x35] = 23, t[0x36] = 19;
    for (int op : {0x44, 0x45, 0x4C, 0x4D, 0x54, 0x55, 0x5C, 0x5D, 0x7C, 0x7D}) t[op] = 8;
    for (int op = 0x60; op <= 0x6F; ++op) t[op] = 8;
    for (int op : {0x46, 0x4E, 0x56, 0x5E, 0x66, 0x6E, 0x7E}) t[op] = 19;
    for (int op = 0x70; op <= 0x77; ++op) t[op] = 19;
    t[0x76] = 0;
    for (int op = 0x80; op < 0xC0; op += 8) t[op + 4] = t[op + 5] = 8, t[op + 6] = 19;
    t[0xE1] = 14, t[0xE3] = 23, t[0xE5] = 15, t[0xE9] = 8, t[0xF9] = 10;
    return t;
}();

// Extra T-states when a conditional instruction's condition holds.
int takenExtra(uint8_t op, uint8_t f) {
    static const uint8_t condMask[4] = {FlagZ, FlagC, FlagP, FlagS};
    auto holds = [&](unsigned cc) { return bool(f & condMask[cc >> 1]) == bool(cc & 1); };
    if (op == 0x20 || op == 0x28 || op == 0x30 || op == 0x38) return holds((op >> 3) & 3) ? 5 : 0;
    if ((op & 0xC7) == 0xC0) return holds((op >> 3) & 7) ? 6 : 0; // RET cc
    if ((op & 0xC7) == 0xC4) return holds((op >> 3) & 7) ? 7 : 0; // CALL cc
    return 0;
}

struct Cost {
    uint32_t t;
    unsigned r;
};

// Runs the single instruction made of `bytes` at 0x8000 and returns its cost.
Cost runOne(std::initializer_list<uint8_t> bytes, uint8_t f, bool contendedSet) {
    auto m = std::make_unique<MachineState>();
    for (unsigned slot = 0; slot < 4; ++slot) MapPage(m->memory, slot, slot);
    uint16_t a = 0x8000;
    for (uint8_t b : bytes) m->memory.map.writeByte(a++, b);
    Z80State& s = m->cpu;
    s.PC = 0x8000, s.SP = 0xC000, s.HL = 0x9000, s.DE = 0x9100, s.IX = s.IY = 0x9200;
    s.BC = 0x0101; // B = 1: DJNZ, INIR and OTIR do not repeat
    const uint8_t second = bytes.size() > 1 ? *(bytes.begin() + 1) : 0;
    if (*bytes.begin() == 0xED && (second & 0xF6) == 0xB0) s.BC = 0x0001; // nor do LDIR, CPIR
    s.setF(f);
    s.R = 0;
    m->timing.frameLength = 1; // one instruction
    m->timing.intLength = 0;
    m->contention.fill(6); // no page is contended, so no delay may apply
    SelectHandlerSet(*m, contendedSet);
    RunFrame(*m);
    return {s.tstate + 1, unsigned(s.R & 0x7F)};
}

class InstructionTiming : public ::testing::TestWithParam<bool> {};

TEST_P(InstructionTiming, MainTable) {
    for (int op = 0; op < 256; ++op) {
        if (op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD) continue;
        for (uint8_t f : {0x00, 0xFF}) {
            // IN A,(n) and OUT (n),A get an odd port: the ULA's own port is contended always.
            Cost c = (op == 0xD3 || op == 0xDB) ? runOne({uint8_t(op), 0x01}, f, GetParam())
                                                : runOne({uint8_t(op)}, f, GetParam());
            EXPECT_EQ(c.t, kMain[op] + takenExtra(uint8_t(op), f))
                << std::hex << op << " F=" << int(f);
            EXPECT_EQ(c.r, 1u) << std::hex << op;
        }
    }
}

TEST_P(InstructionTiming, CbTable) {
    for (int op = 0; op < 256; ++op) {
        uint32_t want = (op & 7) != 6 ? 8 : (op & 0xC0) == 0x40 ? 12 : 15;
        Cost c = runOne({0xCB, uint8_t(op)}, 0, GetParam());
        EXPECT_EQ(c.t, want) << "CB " << std::hex << op;
        EXPECT_EQ(c.r, 2u) << "CB " << std::hex << op;
    }
}

TEST_P(InstructionTiming, EdTable) {
    for (int op = 0; op < 256; ++op) {
        Cost c = runOne({0xED, uint8_t(op)}, 0, GetParam());
        EXPECT_EQ(c.t, kEd[op]) << "ED " << std::hex << op;
        if (op != 0x4F) { // LD R,A loads R
            EXPECT_EQ(c.r, 2u) << "ED " << std::hex << op;
        }
    }
}

TEST_P(InstructionTiming, IndexTables) {
    for (uint8_t prefix : {0xDD, 0xFD}) {
        for (int op = 0; op < 256; ++op) {
            if (op == 0xCB) continue;
            for (uint8_t f : {0x00, 0xFF}) {
                Cost c = (op == 0xD3 || op == 0xDB)
                             ? runOne({prefix, uint8_t(op), 0x01}, f, GetParam())
                             : runOne({prefix, uint8_t(op)}, f, GetParam());
                uint32_t want;
                unsigned r;
                if (kIndexed[op]) {
                    want = kIndexed[op], r = 2;
                } else if (op == 0xDD || op == 0xFD) { // a second prefix, then NOP
                    want = 12, r = 3;
                } else if (op == 0xED) { // then ED 00
                    want = 4 + kEd[0], r = 3;
                } else { // the prefix costs 4 and the opcode runs as usual
                    want = 4 + kMain[op] + takenExtra(uint8_t(op), f), r = 2;
                }
                EXPECT_EQ(c.t, want) << std::hex << int(prefix) << " " << op << " F=" << int(f);
                EXPECT_EQ(c.r, r) << std::hex << int(prefix) << " " << op;
            }
        }
    }
}

TEST_P(InstructionTiming, IndexBitTables) {
    for (uint8_t prefix : {0xDD, 0xFD}) {
        for (int op = 0; op < 256; ++op) {
            Cost c = runOne({prefix, 0xCB, 0x05, uint8_t(op)}, 0, GetParam());
            EXPECT_EQ(c.t, (op & 0xC0) == 0x40 ? 20u : 23u)
                << std::hex << int(prefix) << " CB " << op;
            EXPECT_EQ(c.r, 2u) << std::hex << int(prefix) << " CB " << op;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothHandlerSets, InstructionTiming, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Contended" : "Plain"; });

} // namespace
} // namespace quib
