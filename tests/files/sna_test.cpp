// SNA snapshots: fields, the PC on the stack, the 128K form and round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "files/file_bytes.h"
#include "files/sna.h"
#include "tests/files/snapshot_fixture.h"

namespace quib::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A 48K SNA whose RAM holds `fill`, with SP and PC on its stack.
Bytes sna48(uint16_t sp, uint16_t pc, uint8_t fill = 0x00) {
    // The header bytes 0 to 26 also take `fill`, so every field not set later reads as `fill`.
    Bytes f(kSnaSize, fill);
    PutWord(&f[23], sp);
    // The RAM image starts at offset 27 for address 0x4000, so SP 0x8000 puts PC at offset 27 +
    // 0x4000. Below 0x4000 the stack is ROM and has no place in the file. At 0xFFFF the high byte
    // would fall one past the last byte, which maps to 0xFFFF.
    if (sp >= 0x4000 && sp != 0xFFFF) PutWord(&f[27 + sp - 0x4000], pc);
    return f;
}

// Header offset 25 holds the interrupt mode and 26 the border. PC comes from the stack at 0x8000,
// so after the load SP is 0x8002 and the two popped bytes read as zero.
TEST(Sna, LoadsEveryHeaderField) {
    Bytes f = sna48(0x8000, 0x1234);
    f[0] = 0x3F;
    PutWord(&f[1], 0x1122), PutWord(&f[3], 0x3344), PutWord(&f[5], 0x5566);
    f[7] = 0x77, f[8] = 0x88; // F', A'
    PutWord(&f[9], 0x99AA), PutWord(&f[11], 0xBBCC), PutWord(&f[13], 0xDDEE);
    PutWord(&f[15], 0x1357), PutWord(&f[17], 0x2468);
    // 0x04 sets bit 2 of the IFF byte, which gives 1 in both IFF1 and IFF2.
    f[19] = 0x04, f[20] = 0xC5, f[21] = 0x21, f[22] = 0x43; // IFF, R, F, A
    f[25] = 1, f[26] = 0xFD;
    // Offset 27 maps to 0x4000, 27 + 0x7FFF to 0xBFFF and the last byte to 0xFFFF.
    f[27] = 0xAB, f[27 + 0x7FFF] = 0xCD, f[kSnaSize - 1] = 0xEF;
    auto m = PoweredOn(Model48K);
    Scramble(*m, 1);
    LoadSna(*m, f);
    const Z80State& s = m->cpu;
    EXPECT_EQ(s.I, 0x3F);
    EXPECT_EQ(s.HL_, 0x1122);
    EXPECT_EQ(s.DE_, 0x3344);
    EXPECT_EQ(s.BC_, 0x5566);
    EXPECT_EQ(s.AF_, 0x7788) << "A' in the low byte, F' in the high byte";
    EXPECT_EQ(s.HL, 0x99AA);
    EXPECT_EQ(s.DE, 0xBBCC);
    EXPECT_EQ(s.BC, 0xDDEE);
    EXPECT_EQ(s.IY, 0x1357);
    EXPECT_EQ(s.IX, 0x2468);
    EXPECT_EQ(s.IFF1, 1);
    EXPECT_EQ(s.IFF2, 1);
    EXPECT_EQ(s.R, 0xC5);
    EXPECT_EQ(s.A(), 0x43);
    EXPECT_EQ(s.F(), 0x21);
    EXPECT_EQ(s.IM, 1);
    EXPECT_EQ(s.PC, 0x1234);
    EXPECT_EQ(s.SP, 0x8002);
    // Border 5 is 0b101; with bit 3 added it is 0x05 | 0x08 = 0x0D.
    EXPECT_EQ(m->ports.ula, 0x0D) << "border 5 with the MIC bit";
    const PageMap& map = m->memory.map;
    EXPECT_EQ(map.readByte(0x4000), 0xAB);
    EXPECT_EQ(map.readByte(0xBFFF), 0xCD);
    EXPECT_EQ(map.readByte(0xFFFF), 0xEF);
    EXPECT_EQ(map.readByte(0x8000), 0x00) << "where PC was stored";
    EXPECT_EQ(map.readByte(0x8001), 0x00);
}

// Only bit 2 of the IFF byte counts: 0xFB has it clear and gives 0, while 0xFF and 0x04 give 1.
// Modes above 2 (3 and 0xFF) become 2.
TEST(Sna, InterruptStateAndModeAreNormalised) {
    const struct {
        uint8_t iff, im;
        uint8_t wantIff, wantIm;
    } cases[] = {
        {0x00, 0, 0, 0}, {0xFB, 1, 0, 1}, {0xFF, 2, 1, 2}, {0x04, 3, 1, 2}, {0x00, 0xFF, 0, 2}};
    for (const auto& c : cases) {
        Bytes f = sna48(0x8000, 0);
        f[19] = c.iff, f[25] = c.im;
        auto m = PoweredOn(Model48K);
        LoadSna(*m, f);
        EXPECT_EQ(m->cpu.IFF1, c.wantIff) << int(c.iff);
        EXPECT_EQ(m->cpu.IFF2, c.wantIff) << int(c.iff);
        EXPECT_EQ(m->cpu.IM, c.wantIm) << int(c.im);
    }
}

// PC is read through the page map, so a stack in ROM yields ROM bytes. The clearing writes of the
// popped bytes must leave the ROM as it was.
TEST(Sna, PopsPcThroughTheMemoryMap) {
    {
        // From ROM: PC is the ROM's first two bytes, the zeros go to the sink.
        auto m = PoweredOn(Model48K);
        Bytes rom(m->memory.store.page(kBasicRomPage), m->memory.store.page(kBasicRomPage) + 16);
        LoadSna(*m, sna48(0x0000, 0));
        EXPECT_EQ(m->cpu.PC, uint16_t(rom[0] | rom[1] << 8));
        EXPECT_EQ(m->cpu.SP, 0x0002);
        EXPECT_EQ(
            Bytes(m->memory.store.page(kBasicRomPage), m->memory.store.page(kBasicRomPage) + 16),
            rom);
    }
    {
        // Across the top of memory: low byte at 0xFFFF, high byte at 0x0000.
        auto m = PoweredOn(Model48K);
        // With SP 0xFFFF, sna48 stores no PC, so the last file byte is set here as PC's low byte.
        // The high byte comes from ROM address 0, and SP wraps round to 0x0001.
        Bytes f = sna48(0xFFFF, 0, 0x11);
        f[kSnaSize - 1] = 0x9A;
        LoadSna(*m, f);
        EXPECT_EQ(m->cpu.PC, uint16_t(0x9A | m->memory.store.page(kBasicRomPage)[0] << 8));
        EXPECT_EQ(m->cpu.SP, 0x0001);
        EXPECT_EQ(m->memory.map.readByte(0xFFFF), 0x00);
    }
}

// Only the three sizes of the two forms are SNA files; anything else is
// refused before the machine is touched.
TEST(Sna, OtherSizesAreRefused) {
    // The three accepted sizes (kSnaSize, kSna128Size, kSna128LongSize) are each approached from
    // one side here, and 1 MiB is included as a far-off size.
    for (size_t size : {size_t(0), size_t(27), size_t(1000), kSnaSize - 1, kSnaSize + 1,
                        kSna128Size - 1, kSna128LongSize + 1, size_t(1) << 20}) {
        // The padding uses the fill value so that a grown file looks like more RAM data.
        Bytes f = sna48(0x4010, 0xBEEF, 0x5A);
        f.resize(size, 0x5A);
        auto m = PoweredOn(Model48K);
        Scramble(*m, 2);
        const auto before = m->memory.store.bytes;
        const Z80State cpu = m->cpu;
        EXPECT_FALSE(LoadSna(*m, f)) << size;
        // The whole store and PC are compared with copies taken before the load.
        EXPECT_TRUE(m->memory.store.bytes == before) << size;
        EXPECT_EQ(m->cpu.PC, cpu.PC) << size;
    }
}

// A 48K SNA picks the running model: a configured 128 runs it as 48K, and +2, +2A and +3 run it as
// Plus. 48K, Plus and Pentagon stay as they are, and iZXModel always keeps the configured model.
TEST(Sna, ConfiguredModelChoosesTheMachine) {
    const struct {
        MachineModel configured, used;
    } cases[] = {{Model48K, Model48K},           {ModelPlus, ModelPlus},  {Model128, Model48K},
                 {ModelPentagon, ModelPentagon}, {ModelPlus2, ModelPlus}, {ModelPlus2A, ModelPlus},
                 {ModelPlus3, ModelPlus}};
    for (const auto& c : cases) {
        auto m = PoweredOn(c.configured);
        LoadSna(*m, sna48(0x8000, 0x1234));
        EXPECT_EQ(m->model, c.used) << ModelName(c.configured);
        EXPECT_EQ(m->iZXModel, c.configured) << "the configured model stays";
        EXPECT_EQ(m->memory.map.page[0], kBasicRomPage) << ModelName(c.configured);
        EXPECT_EQ(m->cpu.PC, 0x1234);
    }
}

// BuildSna pushes PC below SP in the file image only. For SP 0x8000, low byte 0x5A goes to 0x7FFE
// (offset 27 + 0x3FFE) and 0xA5 to 0x7FFF. For SP 0x4001 the low byte lands at 0x3FFF in ROM and
// is dropped. For SP 0x0000 the push wraps to 0xFFFE/0xFFFF. For SP 0x0001 only the low byte fits,
// at 0xFFFF. For SP 0x2000 both bytes fall in ROM.
TEST(Sna, BuildStoresPcBelowSpWhereRamIs) {
    const struct {
        uint16_t sp;
        uint16_t headerSp;
        int lowAt, highAt; // file offsets, -1 where the byte falls into ROM
    } cases[] = {
        {0x8000, 0x7FFE, 27 + 0x3FFE, 27 + 0x3FFF},
        {0x4001, 0x3FFF, -1, 27},
        {0x0000, 0xFFFE, 27 + 0xBFFE, 27 + 0xBFFF},
        {0x0001, 0xFFFF, 27 + 0xBFFF, -1},
        {0x2000, 0x1FFE, -1, -1},
    };
    for (const auto& c : cases) {
        auto m = PoweredOn(Model48K);
        Scramble(*m, 3);
        m->cpu.SP = c.sp;
        m->cpu.PC = 0xA55A;
        const Bytes before(m->memory.store.bytes.begin(), m->memory.store.bytes.end());
        const Bytes f = BuildSna(*m);
        ASSERT_EQ(f.size(), kSnaSize);
        // The header SP is SP - 2 taken modulo 65536, e.g. 0x0001 gives 0xFFFF.
        EXPECT_EQ(f[23] | f[24] << 8, c.headerSp) << c.sp;
        EXPECT_EQ(f[26], BorderColour(*m));
        for (uint32_t a = 0x4000; a <= 0xFFFF; ++a) {
            const size_t at = 27 + a - 0x4000;
            // Apart from the two pushed bytes, each RAM byte in the file must equal what the page
            // map reads at that address.
            const uint8_t want = int(at) == c.lowAt    ? 0x5A
                                 : int(at) == c.highAt ? 0xA5
                                                       : m->memory.map.readByte(uint16_t(a));
            ASSERT_EQ(f[at], want) << "SP " << c.sp << " address " << a;
        }
        // The push happens only in the file, so the machine's SP and store are unchanged.
        EXPECT_EQ(m->cpu.SP, c.sp) << "the machine is not changed";
        EXPECT_TRUE(std::equal(before.begin(), before.end(), m->memory.store.bytes.begin()));
    }
}

// Compares the registers the SNA format carries. The loader sets both IFFs from one bit, so both
// are compared.
void expectSameRegisters(const Z80State& a, const Z80State& b) {
    EXPECT_EQ(a.AF, b.AF);
    EXPECT_EQ(a.BC, b.BC);
    EXPECT_EQ(a.DE, b.DE);
    EXPECT_EQ(a.HL, b.HL);
    EXPECT_EQ(a.AF_, b.AF_);
    EXPECT_EQ(a.BC_, b.BC_);
    EXPECT_EQ(a.DE_, b.DE_);
    EXPECT_EQ(a.HL_, b.HL_);
    EXPECT_EQ(a.IX, b.IX);
    EXPECT_EQ(a.IY, b.IY);
    EXPECT_EQ(a.SP, b.SP);
    EXPECT_EQ(a.PC, b.PC);
    EXPECT_EQ(a.I, b.I);
    EXPECT_EQ(a.R, b.R);
    EXPECT_EQ(a.IM, b.IM);
    EXPECT_EQ(a.IFF1, b.IFF1);
    EXPECT_EQ(a.IFF2, b.IFF2);
}

TEST(Sna, RoundTripOn48K) {
    for (uint32_t seed = 10; seed < 14; ++seed) {
        auto a = PoweredOn(Model48K);
        Scramble(*a, seed);
        a->cpu.IFF2 = a->cpu.IFF1; // the format holds one flag for both
        const Bytes f = BuildSna(*a);
        auto b = PoweredOn(Model48K);
        // The target machine is scrambled with another seed, so any register or byte the load
        // leaves unset shows as a mismatch.
        Scramble(*b, seed + 100);
        LoadSna(*b, f);
        expectSameRegisters(a->cpu, b->cpu);
        EXPECT_EQ(b->model, Model48K);
        EXPECT_EQ(BorderColour(*b), BorderColour(*a));
        // RAM comes back whole but for the two bytes below SP, where PC was
        // carried and which the load clears.
        const uint16_t sp = a->cpu.SP;
        for (uint32_t addr = 0x4000; addr <= 0xFFFF; ++addr) {
            const uint16_t x = uint16_t(addr);
            // The uint16_t casts make SP 0 or 1 wrap round to 0xFFFE/0xFFFF.
            const bool carried = x == uint16_t(sp - 2) || x == uint16_t(sp - 1);
            ASSERT_EQ(b->memory.map.readByte(x), carried ? 0 : a->memory.map.readByte(x))
                << "seed " << seed << " address " << addr;
        }
    }
}

TEST(Sna, RoundTripIn128KFormOn128TypeModels) {
    // A +2A/+3 only as far as the 128K form goes: the program saves them in
    // its container instead.
    for (MachineModel model : {Model128, ModelPentagon, ModelPlus2, ModelPlus2A, ModelPlus3}) {
        for (uint8_t paged : {0, 2, 5, 7}) {
            auto a = PoweredOn(model);
            Scramble(*a, 20 + paged);
            a->cpu.IFF2 = a->cpu.IFF1;
            // 0x18 sets bit 4 (ROM 1) and bit 3 (shadow screen); the low three bits pick the bank
            // at 0xC000.
            PortWrite(*a, 0x7FFD, uint8_t(0x18 | paged)); // ROM 1, shadow screen
            const Bytes f = BuildSna(*a);
            // When bank 2 or 5 is paged, that bank is stored a second time in the paged slot,
            // giving the longer size; bank 0 or 7 gives kSna128Size.
            EXPECT_EQ(f.size(), paged == 2 || paged == 5 ? kSna128LongSize : kSna128Size);
            // The file names no model: a +2 or Pentagon configured keeps
            // its own, everything else runs it on the 128.
            const MachineModel configured = model < ModelPlus2A ? model : Model48K;
            auto b = PoweredOn(configured);
            ASSERT_TRUE(LoadSna(*b, f));
            const std::string what =
                std::string(ModelName(model)) + " bank " + std::to_string(paged);
            EXPECT_EQ(b->model, configured == Model48K ? Model128 : configured) << what;
            expectSameRegisters(a->cpu, b->cpu);
            EXPECT_EQ(b->ports.paging128, a->ports.paging128) << what;
            // After the load, page 0 must hold the BASIC ROM, with the latch restored to the saved
            // value.
            EXPECT_EQ(b->memory.map.page[0], kBasicRomPage) << what;
            EXPECT_EQ(b->memory.map.page[3], paged) << what;
            // The shadow-screen bit in the saved latch brings the shadow screen back on display.
            EXPECT_EQ(b->screenOffset, kShadowScreenOffset) << what;
            EXPECT_EQ(BorderColour(*b), BorderColour(*a)) << what;
            for (int bank = 0; bank < 8; ++bank)
                EXPECT_EQ(
                    std::memcmp(a->memory.store.page(bank), b->memory.store.page(bank), kPageSize),
                    0)
                    << what << ": bank " << bank;
        }
    }
}

// A 128K-form file is built by hand, and each bank is filled with 0xB0 + bank so its landing place
// can be checked. After the first three blocks comes a 4-byte trailer: PC 0x1234 little-endian,
// the latch value (`paged`) and a zero. With paged 5 the order is 5, 2, 5 and then six more banks,
// nine blocks in all; with paged 0 it is eight blocks.
TEST(Sna, The128KFormPutsEachBankInItsPlace) {
    for (uint8_t paged : {0, 5}) {
        // Blocks in file order: 5, 2, the paged bank, then the rest ascending.
        std::vector<uint8_t> order = {5, 2, paged};
        for (uint8_t bank = 0; bank < 8; ++bank)
            if (bank != 5 && bank != 2 && bank != paged) order.push_back(bank);
        Bytes f(27);
        PutWord(&f[23], 0x6000);
        for (size_t i = 0; i < 3; ++i) f.insert(f.end(), kPageSize, uint8_t(0xB0 + order[i]));
        f.insert(f.end(), {0x34, 0x12, paged, 0});
        for (size_t i = 3; i < order.size(); ++i)
            f.insert(f.end(), kPageSize, uint8_t(0xB0 + order[i]));
        ASSERT_EQ(f.size(), paged == 5 ? kSna128LongSize : kSna128Size);
        auto m = PoweredOn(ModelPlus3);
        LoadSna(*m, f);
        EXPECT_EQ(m->cpu.PC, 0x1234);
        // In this form PC is in the trailer, so the header SP is taken as it is.
        EXPECT_EQ(m->cpu.SP, 0x6000) << "PC is not on the stack in this form";
        for (int bank = 0; bank < 8; ++bank) {
            const uint8_t* p = m->memory.store.page(bank);
            EXPECT_EQ(p[0], 0xB0 + bank) << "bank " << bank;
            EXPECT_EQ(p[kPageSize - 1], 0xB0 + bank) << "bank " << bank;
        }
    }
}

} // namespace
} // namespace quib::test
