// The ULA's timing measured from inside the machine, as timing test programs
// do: short programs run with contention on from a chosen T-state of the
// frame (counted from the first T-state of the interrupt) and time
// themselves. The expected values are the published measurements of each
// model; where they are derived, the comment says from what.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "tests/machine/machine_fixture.h"

namespace quib::test {
namespace {

// A model running code at `origin`, by default 0x8000 (bank 2, which no model
// contends). The code is followed by ED F8, a trap opcode that here notes the
// T-state and A, and by DI; HALT for the rest of the frame.
struct Probe : Spectrum {
    struct Mark {
        uint32_t time = 0;
        uint8_t a = 0;
    };
    std::unique_ptr<Mark> mark = std::make_unique<Mark>();
    uint16_t origin = 0x8000;

    explicit Probe(MachineModel model) : Spectrum(model) {
        SelectHandlerSet(*m, true);
        m->hooks.user = mark.get();
        m->hooks.trapService = [](MachineState& ms, uint8_t) {
            auto* mark = static_cast<Mark*>(ms.hooks.user);
            mark->time = ms.cpu.tstate - 8; // ED F8 itself takes 8 T-states
            mark->a = ms.cpu.A();
        };
        // A screen without 0xFF, so the idle bus can tell its bytes from nothing.
        for (uint32_t i = 0; i < kScreenBytes; ++i) m->displayedScreen()[i] = uint8_t(i % 251);
    }
    // The T-states `code` takes when started at T-state `start`.
    uint32_t run(uint32_t start, std::vector<uint8_t> code) {
        code.insert(code.end(), {0xED, 0xF8, 0xF3, 0x76});
        for (size_t i = 0; i < code.size(); ++i)
            m->memory.map.writeByte(uint16_t(origin + i), code[i]);
        m->cpu.PC = origin;
        m->cpu.IFF1 = m->cpu.IFF2 = 0;
        m->cpu.halted = 0;
        m->cpu.tstate = start;
        *mark = {};
        RunFrame(*m);
        return mark->time - start;
    }
    uint8_t markA() const { return mark->a; }
    // The delay of a memory read of `address` whose cycle starts at T-state
    // t: LD A,(HL) fetches for 4 T-states from bank 2, then reads for 3.
    uint32_t readDelay(uint16_t address, uint32_t t) {
        m->cpu.HL = address;
        return run(t - 4, {0x7E}) - 7;
    }
    // The screen as the ULA addresses it: the bitmap byte of pixel row y,
    // column c, and the attribute of that cell.
    uint8_t bitmap(unsigned y, unsigned c) const {
        return m->displayedScreen()[((y & 0xC0) << 5) + ((y & 7) << 8) + ((y & 0x38) << 2) + c];
    }
    uint8_t attribute(unsigned y, unsigned c) const {
        return m->displayedScreen()[6144 + 32 * (y >> 3) + c];
    }
};

struct ContentionCase {
    MachineModel model;
    std::optional<uint32_t> first; // the first contended T-state of the frame
    std::array<uint8_t, 8> delays; // from there on, repeating every 8 T-states
    uint32_t lineLength;
    const char* source;
};

constexpr const char* k48KSource =
    "48K: 6 at 14335 on an early ULA counted from 0 (Sinclair Wiki, Contended memory); "
    "delays 0-6 (Grokipedia, Contended memory), six contended T-states per group of 8 "
    "(zxdesign.info, Memory contention revision)";
constexpr const char* k128Source =
    "128: the 48K's 14335 + 26, the shift of every paper event of the 128 (idle bus 14338 to "
    "14364, Sinclair Wiki, Floating bus; border 14339 to 14365, WoS 48K and 128K references); "
    "the 48K's pattern (Grokipedia, Contended memory)";
constexpr const char* kPlus3Source =
    "+2A/+3: 14365, the value in common use, two T-states before the gate array's first "
    "idle-bus byte at 14367 (+2A/+3 Floating Bus Test); pattern 1,0,7..2 (Grokipedia, "
    "Contended memory)";

TEST(UlaTiming, FirstContendedAccessOfTheFrameAndTheDelaysThatFollow) {
    const std::array<uint8_t, 8> ula = {6, 5, 4, 3, 2, 1, 0, 0};
    const std::array<uint8_t, 8> gateArray = {1, 0, 7, 6, 5, 4, 3, 2};
    const ContentionCase cases[] = {
        {Model48K, 14335, ula, 224, k48KSource},
        {ModelPlus, 14335, ula, 224, k48KSource},
        {Model128, 14361, ula, 228, k128Source},
        {ModelPlus2, 14361, ula, 228, k128Source},
        {ModelPlus2A, 14365, gateArray, 228, kPlus3Source},
        {ModelPlus3, 14365, gateArray, 228, kPlus3Source},
        {ModelPentagon, std::nullopt, {}, 224, "Pentagon: no contention (Grokipedia, Pentagon)"},
    };
    for (const ContentionCase& c : cases) {
        SCOPED_TRACE(ModelName(c.model));
        SCOPED_TRACE(c.source);
        Probe p(c.model);
        std::optional<uint32_t> first;
        for (uint32_t t = 14300; t < 14400 && !first; ++t)
            if (p.readDelay(0x4000, t)) first = t;
        ASSERT_EQ(first, c.first);
        if (!first) {
            for (uint32_t t = 100; t < 71000; t += 97) ASSERT_EQ(p.readDelay(0x4000, t), 0u) << t;
            continue;
        }
        for (uint32_t j = 0; j < 16; ++j)
            EXPECT_EQ(p.readDelay(0x4000, *first + j), c.delays[j % 8]) << "+" << j;
        // Only the 128 paper T-states of each of the 192 screen lines wait.
        const uint32_t line = c.lineLength;
        EXPECT_EQ(p.readDelay(0x4000, *first + 121), c.delays[1]); // last group of line 0
        EXPECT_EQ(p.readDelay(0x4000, *first + 128), 0u);          // right border
        EXPECT_EQ(p.readDelay(0x4000, *first + line - 1), 0u);     // left border
        EXPECT_EQ(p.readDelay(0x4000, *first + line + 2), c.delays[2]);
        EXPECT_EQ(p.readDelay(0x4000, *first + 191 * line + 122), c.delays[2]);
        EXPECT_EQ(p.readDelay(0x4000, *first + 192 * line + 2), 0u); // bottom border
        EXPECT_EQ(p.readDelay(0x8000, *first + 2), 0u);              // bank 2 is never contended
    }
}

// Which banks wait, wherever they are mapped: the 128's odd banks (its
// service manual's editor's note: a fault in the PAL's equations), the
// +2A/+3's banks 4-7 (the fault put right; the status of the banks is swapped
// relative to the 128, Lynn's memory and compatibility notes).
TEST(UlaTiming, ContendedBanksFollowTheModel) {
    struct Case {
        MachineModel model;
        uint32_t first;
        uint8_t banks; // bit n: bank n contended
    } cases[] = {
        {Model128, 14361, 0xAA},   {ModelPlus2, 14361, 0xAA},    {ModelPlus2A, 14365, 0xF0},
        {ModelPlus3, 14365, 0xF0}, {ModelPentagon, 14361, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ModelName(c.model));
        Probe p(c.model);
        // Delay 6 on the 128 (group position 0), 7 on the +2A/+3 (position 2).
        const uint32_t t = c.first + (c.banks == 0xF0 ? 2 : 0);
        for (unsigned bank = 0; bank < 8; ++bank) {
            p.out(0x7FFD, uint8_t(bank));
            const bool contended = (c.banks >> bank) & 1;
            EXPECT_EQ(p.readDelay(0xC000, t) != 0, contended) << "bank " << bank;
        }
    }
    // +2A/+3 all-RAM paging: banks 4, 7, 6, 3 in the four slots (the code in
    // bank 3), or banks 0 to 3.
    Probe p(ModelPlus3);
    p.out(0x1FFD, 0x07);
    p.origin = 0xC000;
    EXPECT_EQ(p.readDelay(0x0000, 14367), 7u);
    EXPECT_EQ(p.readDelay(0x4000, 14367), 7u);
    p.out(0x1FFD, 0x01);
    p.origin = 0x8000;
    EXPECT_EQ(p.readDelay(0x0000, 14367), 0u);
    EXPECT_EQ(p.readDelay(0x4000, 14367), 0u);
}

struct TimedCase {
    MachineModel model;
    uint32_t start;
    uint32_t tstates;
};

// LDIR of 3 bytes from 0x8100 (bank 2) to 0x4000 (bank 5). Each step runs
// pc:4, pc+1:4, hl:3, de:3, de:1 x2, and de:1 x5 when it repeats (Sinclair
// Wiki, Contended memory). The Sinclair ULA delays each of those T-states
// whose address is contended; the gate array only the memory cycles
// (Sinclair Wiki, Contended I/O). Totals worked out from the delays above.
TEST(UlaTiming, LdirIntoContendedMemory) {
    const TimedCase cases[] = {
        {Model48K, 1000, 58},     {Model48K, 14325, 122},     {Model48K, 14332, 123},
        {Model48K, 14335, 120},   {Model48K, 14340, 123},     {Model128, 1000, 58},
        {Model128, 14351, 122},   {Model128, 14358, 123},     {Model128, 14361, 120},
        {Model128, 14366, 123},   {ModelPlus3, 1000, 58},     {ModelPlus3, 14355, 64},
        {ModelPlus3, 14362, 65},  {ModelPlus3, 14365, 70},    {ModelPlus3, 14370, 65},
        {ModelPlus2A, 14365, 70}, {ModelPentagon, 14335, 58},
    };
    for (const TimedCase& c : cases) {
        Probe p(c.model);
        p.m->cpu.HL = 0x8100, p.m->cpu.DE = 0x4000, p.m->cpu.BC = 3;
        EXPECT_EQ(p.run(c.start, {0xED, 0xB0}), c.tstates)
            << ModelName(c.model) << " at " << c.start;
        EXPECT_EQ(p.m->cpu.BC, 0);
    }
    // Both ends contended: 2 bytes from 0x4000 to 0x4100.
    for (const TimedCase& c : {TimedCase{Model48K, 14333, 74}, TimedCase{Model128, 14359, 74},
                               TimedCase{ModelPlus3, 14363, 56}}) {
        Probe p(c.model);
        p.m->cpu.HL = 0x4000, p.m->cpu.DE = 0x4100, p.m->cpu.BC = 2;
        EXPECT_EQ(p.run(c.start, {0xED, 0xB0}), c.tstates)
            << ModelName(c.model) << " at " << c.start;
    }
}

// Internal T-states carry an address too: INC HL is pc:4, ir:1 x2, and with I
// = 0x40 the refresh address is contended. The ULA delays them; the gate
// array, seeing no memory request, does not (Sinclair Wiki, Contended I/O).
TEST(UlaTiming, InternalCyclesWaitOnlyOnTheSinclairUla) {
    const TimedCase cases[] = {{Model48K, 14331, 12},
                               {Model128, 14357, 12},
                               {ModelPlus3, 14361, 6},
                               {ModelPlus2A, 14361, 6}};
    for (const TimedCase& c : cases) {
        Probe p(c.model);
        p.m->cpu.I = 0x40;
        EXPECT_EQ(p.run(c.start, {0x23}), c.tstates) << ModelName(c.model);
    }
}

// IN A,(C) is pc:4, pc+1:4 and a 4-T-state I/O cycle. On the 48K and the 128
// the cycle waits by the high byte and bit 0 of the port (Sinclair Wiki,
// Contended I/O): N:4 (neither), N:1 C:3 (ULA port), C:1 C:3 (both),
// C:1 x4 (contended high byte). The +2A/+3 and the Pentagon never wait.
TEST(UlaTiming, InputCyclesWaitByPortAndModel) {
    struct Case {
        MachineModel model;
        uint16_t port;
        uint32_t start;
        uint32_t tstates;
    } cases[] = {
        {Model48K, 0x00FF, 14330, 12},    {Model48K, 0x00FE, 14327, 17},
        {Model48K, 0x00FE, 14330, 14},    {Model48K, 0x00FE, 14334, 18},
        {Model48K, 0x40FE, 14327, 18},    {Model48K, 0x40FE, 14330, 15},
        {Model48K, 0x40FE, 14334, 18},    {Model48K, 0x40FF, 14327, 24},
        {Model48K, 0x40FF, 14330, 21},    {Model48K, 0x40FF, 14334, 24},
        {Model48K, 0x40FF, 1000, 12},     {Model128, 0x00FF, 14356, 12},
        {Model128, 0x00FE, 14353, 17},    {Model128, 0x00FE, 14356, 14},
        {Model128, 0x40FE, 14353, 18},    {Model128, 0x40FE, 14356, 15},
        {Model128, 0x40FF, 14353, 24},    {Model128, 0x40FF, 14356, 21},
        {ModelPlus2, 0x40FF, 14353, 24},  {ModelPlus3, 0x00FE, 14357, 12},
        {ModelPlus3, 0x40FE, 14360, 12},  {ModelPlus3, 0x40FF, 14364, 12},
        {ModelPlus2A, 0x40FF, 14364, 12}, {ModelPentagon, 0x40FE, 14330, 12},
    };
    for (const auto& c : cases) {
        Probe p(c.model);
        p.m->cpu.BC = c.port;
        EXPECT_EQ(p.run(c.start, {0xED, 0x78}), c.tstates)
            << ModelName(c.model) << " port " << std::hex << c.port << std::dec << " at "
            << c.start;
    }
    // The 128's top slot counts when an odd bank is paged there.
    for (unsigned bank : {1u, 4u}) {
        Probe p(Model128);
        p.out(0x7FFD, uint8_t(bank));
        p.m->cpu.BC = 0xC0FF;
        EXPECT_EQ(p.run(14353, {0xED, 0x78}), bank == 1 ? 24u : 12u) << "bank " << bank;
    }
}

// The idle bus on the 48K and the 128: in each 8-T-state group of the paper
// period the ULA's fetches of bitmap, attribute, next bitmap, next attribute,
// then four T-states of 0xFF; 0xFF outside the paper (Sinclair Wiki, Floating
// bus; first byte at 14338 on the 48K, 14364 on the 128, counted at the
// T-state the processor samples the bus, the last of the I/O cycle).
TEST(UlaTiming, IdleBusCarriesTheScreenBytesTheUlaFetches) {
    enum Kind { None, Bitmap, Attribute };
    struct Case {
        uint32_t offset; // sample T-state minus the first byte's
        Kind kind;
        unsigned y, column;
    } cases[] = {
        {0u - 1, None, 0, 0},  {0, Bitmap, 0, 0},       {1, Attribute, 0, 0}, {2, Bitmap, 0, 1},
        {3, Attribute, 0, 1},  {4, None, 0, 0},         {7, None, 0, 0},      {8, Bitmap, 0, 2},
        {11, Attribute, 0, 3}, {123, Attribute, 0, 31}, {124, None, 0, 0},    {127, None, 0, 0},
    };
    struct Model {
        MachineModel model;
        uint32_t first, line;
    } models[] = {{Model48K, 14338, 224}, {Model128, 14364, 228}, {ModelPlus2, 14364, 228}};
    for (const Model& mo : models) {
        SCOPED_TRACE(ModelName(mo.model));
        Probe p(mo.model);
        p.m->cpu.setA(0); // IN A,(0xFF) reads port 0x00FF, which nothing answers
        for (unsigned y : {0u, 1u, 9u, 191u}) {
            for (const Case& c : cases) {
                const uint32_t sample = mo.first + y * mo.line + c.offset;
                p.m->cpu.setA(0);
                p.run(sample - 10, {0xDB, 0xFF}); // pc:4, pc+1:3, then the 4-T-state I/O cycle
                const uint8_t want = c.kind == Bitmap      ? p.bitmap(y, c.column)
                                     : c.kind == Attribute ? p.attribute(y, c.column)
                                                           : 0xFF;
                EXPECT_EQ(p.markA(), want) << "line " << y << " at " << sample;
            }
        }
        p.m->cpu.setA(0);
        p.run(mo.first + 192 * mo.line - 10, {0xDB, 0xFF});
        EXPECT_EQ(p.markA(), 0xFF) << "bottom border";
        // A contended port's I/O cycle waits, and then samples in the second
        // half of a group: an attribute, or nothing.
        p.m->cpu.BC = 0x40FF;
        p.run(mo.first - 4, {0xED, 0x78});
        EXPECT_EQ(p.markA(), p.attribute(0, 5));
        p.run(mo.first - 3, {0xED, 0x78});
        EXPECT_EQ(p.markA(), 0xFF);
    }
    Probe pentagon(ModelPentagon);
    for (uint32_t sample = 100; sample < 71000; sample += 101) {
        pentagon.m->cpu.setA(0);
        pentagon.run(sample - 10, {0xDB, 0xFF});
        ASSERT_EQ(pentagon.markA(), 0xFF) << sample;
    }
}

// The +2A/+3 gate array drives the bus only for the ports decoded like the
// printer port (A15-A12 and A1 low), keeps the last byte it carried (a screen
// byte it fetched from 14367 on, or a byte the processor read or wrote in a
// contended bank), sets bit 0, and gives 0xFF once paging is locked (+2A/+3
// Floating Bus Test; Spectrum +2A floating bus port, sinclairzxworld).
TEST(UlaTiming, GateArrayBusKeepsTheLastByteItCarried) {
    for (MachineModel model : {ModelPlus2A, ModelPlus3}) {
        SCOPED_TRACE(ModelName(model));
        Probe p(model);
        // IN A,(C) samples in its 12th T-state.
        const auto read = [&](uint32_t sample, uint16_t port = 0x0FFD) {
            p.m->cpu.BC = port;
            p.run(sample - 11, {0xED, 0x78});
            return p.markA();
        };
        EXPECT_EQ(read(14367), p.bitmap(0, 0) | 1);
        EXPECT_EQ(read(14368), p.attribute(0, 0) | 1);
        EXPECT_EQ(read(14369), p.bitmap(0, 1) | 1);
        EXPECT_EQ(read(14370), p.attribute(0, 1) | 1);
        for (uint32_t t = 14371; t < 14375; ++t) EXPECT_EQ(read(t), p.attribute(0, 1) | 1) << t;
        EXPECT_EQ(read(14375), p.bitmap(0, 2) | 1);
        EXPECT_EQ(read(14367 + 228 + 121), p.attribute(1, 31) | 1); // after a line's fetches
        // Before the first fetch: the last one of the frame before.
        EXPECT_EQ(read(14366), p.attribute(191, 31) | 1);
        EXPECT_EQ(read(2000, 0x00FD), p.attribute(191, 31) | 1); // another such port

        // The processor's accesses to contended banks reach the latch, others do not.
        p.m->cpu.BC = 0x0FFD, p.m->cpu.HL = 0x4005;
        p.run(1000, {0x7E, 0xED, 0x78}); // LD A,(HL)
        EXPECT_EQ(p.markA(), p.m->displayedScreen()[5] | 1);
        p.m->cpu.BC = 0x0FFD, p.m->cpu.HL = 0x4006, p.m->cpu.setA(0x42);
        p.run(1000, {0x77, 0xED, 0x78}); // LD (HL),A
        EXPECT_EQ(p.markA(), 0x43);
        p.m->cpu.BC = 0x0FFD, p.m->cpu.HL = 0x8100;
        p.run(1000, {0x7E, 0xED, 0x78}); // bank 2; the last frame's fetches came after the write
        EXPECT_EQ(p.markA(), p.attribute(191, 31) | 1);
        p.m->cpu.BC = 0x0FFD, p.m->cpu.HL = 0x4005;
        p.run(14350, {0x7E, 0xED, 0x78}); // the read at 14354, then the fetch at 14368
        EXPECT_EQ(p.markA(), p.attribute(0, 0) | 1);

        // Other unattached ports read 0xFF.
        EXPECT_EQ(read(14367, 0x00FF), 0xFF);
        EXPECT_EQ(read(14367, 0x1FFD), 0xFF);
        EXPECT_EQ(read(14367, 0x7FFD), 0xFF);
        p.out(0x7FFD, 0x20); // locks paging
        EXPECT_EQ(read(14367), 0xFF);
    }
}

// The 128's paging latch is strobed by IORQ with RD or WR and A1 = A15 = 0,
// so a read loads it from the idle bus (service manual, bank register;
// FloatFFD test program). The +2A/+3 do not have the fault.
TEST(UlaTiming, ReadingThe128PagingPortLoadsItFromTheIdleBus) {
    for (MachineModel model : {Model128, ModelPlus2}) {
        SCOPED_TRACE(ModelName(model));
        Probe p(model);
        p.m->displayedScreen()[0] = 0x13; // the bitmap byte fetched at 14364
        p.m->cpu.BC = 0x3FFD;             // an uncontended alias of 0x7FFD
        p.run(14364 - 11, {0xED, 0x78});
        EXPECT_EQ(p.markA(), 0x13);
        EXPECT_EQ(p.m->ports.paging128, 0x13);
        EXPECT_EQ(p.slots(), "11 5 2 3");
        // In the border the bus reads 0xFF: bank 7, the shadow screen, and the lock.
        p.m->cpu.BC = 0x7FFD;
        p.run(1000, {0xED, 0x78});
        EXPECT_EQ(p.markA(), 0xFF);
        EXPECT_EQ(p.m->ports.paging128, 0xFF);
        EXPECT_EQ(p.slots(), "11 5 2 7");
        EXPECT_EQ(p.m->screenOffset, kShadowScreenOffset);
        p.out(0x7FFD, 0x00);
        EXPECT_EQ(p.slots(), "11 5 2 7");
    }
    for (MachineModel model : {ModelPlus2A, ModelPlus3, ModelPentagon}) {
        Probe p(model);
        p.m->displayedScreen()[0] = 0x13;
        p.m->cpu.BC = 0x7FFD;
        p.run(14364 - 11, {0xED, 0x78});
        EXPECT_EQ(p.markA(), 0xFF) << ModelName(model);
        EXPECT_EQ(p.m->ports.paging128, 0x00) << ModelName(model);
    }
}

} // namespace
} // namespace quib::test
