// The ROM traps: where they sit, what each does to the registers and the
// tape, and BASIC's LOAD and SAVE running through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "files/slt.h"
#include "machine/rom_images.h"
#include "machine/roms.h"
#include "run/start_machine.h"
#include "tape/rom_traps.h"
#include "tests/tape/tape_fixture.h"

namespace quib::test {
namespace {

constexpr uint16_t kTrapSites[] = {0x04C6, 0x055A, 0x0579, 0x05C8, 0x05E7};

// The trap opcodes as the processor fetches them, with page 11 in slot 0.
Bytes fetchedRom(MachineState& m) {
    MapPage(m.memory, 0, kBasicRomPage);
    Bytes out(kRomImageSize);
    for (uint16_t a = 0; a < kRomImageSize; ++a) out[a] = m.memory.map.fetchByte(a);
    return out;
}

TEST(RomTraps, EveryModelFetchesThemFromItsBasicRomAfterAReset) {
    for (MachineModel model :
         {Model48K, ModelPlus, Model128, ModelPentagon, ModelPlus2, ModelPlus2A, ModelPlus3}) {
        MachineState m;
        m.iZXModel = model;
        StartMachine(m);
        EXPECT_TRUE(RomTrapsInstalled(m)) << ModelName(model);
        const Bytes fetched = fetchedRom(m);
        const uint8_t* rom = m.memory.store.page(kBasicRomPage);
        for (uint32_t a = 0; a < kRomImageSize; ++a) {
            const bool site =
                std::find(std::begin(kTrapSites), std::end(kTrapSites), a) != std::end(kTrapSites);
            const bool second = std::find(std::begin(kTrapSites), std::end(kTrapSites), a - 1) !=
                                std::end(kTrapSites);
            const uint8_t want = site ? 0xED : second ? 0xFC : rom[a];
            ASSERT_EQ(fetched[a], want) << ModelName(model) << " at " << a;
            // Data reads see the ROM's own bytes everywhere.
            ASSERT_EQ(m.memory.map.readByte(uint16_t(a)), rom[a]) << ModelName(model);
        }
        EXPECT_EQ(m.hooks.trapService, &TrapService);
    }
}

TEST(RomTraps, TheRomPageItselfNeverChanges) {
    MachineState m;
    m.iZXModel = Model48K;
    StartMachine(m);
    const Bytes rom(m.memory.store.page(kBasicRomPage),
                    m.memory.store.page(kBasicRomPage) + kRomImageSize);
    const uint8_t* builtin = BuiltinRomImage("ROM0480");
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(std::memcmp(rom.data(), builtin, kRomImageSize), 0);
    EXPECT_NE(fetchedRom(m), rom);
    SetRomTraps(m, false);
    EXPECT_FALSE(RomTrapsInstalled(m));
    EXPECT_EQ(fetchedRom(m), rom);
    SetRomTraps(m, true);
    EXPECT_TRUE(RomTrapsInstalled(m));
    EXPECT_NE(fetchedRom(m), rom);

    // With the traps switched off, a reset keeps them away.
    m.tape.bRomTraps = false;
    ResetCommand(m);
    EXPECT_FALSE(RomTrapsInstalled(m));
    EXPECT_EQ(fetchedRom(m), rom);
}

TEST(RomTraps, AnotherRomIsLeftAlone) {
    MachineState m;
    m.model = Model48K;
    std::memset(m.memory.store.page(kBasicRomPage), 0xC9, kRomImageSize);
    SetRomTraps(m, true);
    EXPECT_FALSE(RomTrapsInstalled(m));
    EXPECT_EQ(fetchedRom(m), Bytes(kRomImageSize, 0xC9));
}

// A program that copies, pops or checksums the ROM finds the ROM's own bytes
// at the trap sites, while a call into a site still reaches the trap.
TEST(RomTraps, OnlyOpcodeFetchesSeeTheTraps) {
    Spectrum s(Model48K, Rig::Booted);
    MachineState& m = *s.m;
    struct Call {
        uint16_t pc;
        uint8_t code;
    };
    std::vector<Call> calls;
    m.hooks.user = &calls;
    m.hooks.trapService = [](MachineState& mm, uint8_t code) { // records, then returns
        static_cast<std::vector<Call>*>(mm.hooks.user)->push_back({mm.cpu.PC, code});
        mm.cpu.PC = uint16_t(mm.memory.map.readByte(mm.cpu.SP) |
                             mm.memory.map.readByte(uint16_t(mm.cpu.SP + 1)) << 8);
        mm.cpu.SP = uint16_t(mm.cpu.SP + 2);
    };
    const Bytes program = {
        0xF3,             // DI
        0x21, 0x00, 0x00, // LD HL,0x0000
        0x11, 0x00, 0x90, // LD DE,0x9000
        0x01, 0x00, 0x40, // LD BC,0x4000
        0xED, 0xB0,       // LDIR
        0x31, 0xC6, 0x04, // LD SP,0x04C6
        0xE1,             // POP HL
        0x3A, 0x5A, 0x05, // LD A,(0x055A)
        0x31, 0x00, 0xFF, // LD SP,0xFF00
        0xCD, 0xE7, 0x05, // CALL 0x05E7
        0x18, 0xFE,       // JR $
    };
    for (size_t i = 0; i < program.size(); ++i)
        m.memory.map.writeByte(uint16_t(0x8000 + i), program[i]);
    m.cpu.PC = 0x8000;
    s.frames(10);

    const uint8_t* rom = m.memory.store.page(kBasicRomPage);
    for (uint16_t a = 0; a < kRomImageSize; ++a)
        ASSERT_EQ(m.memory.map.readByte(uint16_t(0x9000 + a)), rom[a]) << a;
    EXPECT_EQ(m.cpu.HL, 0x8021); // LD HL,0x1F80 starts there
    EXPECT_EQ(m.cpu.A(), 0x3E);  // LD A,0x0F starts there
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].pc, 0x05E9);
    EXPECT_EQ(calls[0].code, 0xFC);
    EXPECT_EQ(m.cpu.PC, 0x8000 + program.size() - 2);
}

// A machine with RAM everywhere for calling the service by hand.
struct Bare {
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();
    Bare() {
        m->iZXModel = m->model = Model128;
        ResetMachine(*m);
        MapPage(m->memory, 0, 0); // RAM in slot 0 too
        m->cpu.SP = 0xFF00;
    }
    Z80State& cpu() { return m->cpu; }
    void poke(uint16_t a, const Bytes& bytes) {
        for (uint8_t b : bytes) m->memory.map.writeByte(a++, b);
    }
    void trap(uint16_t pc, uint8_t code = 0xFC) {
        m->cpu.PC = pc;
        TrapService(*m, code);
    }
};

TEST(RomTraps, LoadStartKeepsTheBorderColour) {
    Bare b;
    b.m->ports.ula = 0x12; // border 2, beeper bit set
    b.trap(0x055C);
    EXPECT_EQ(b.cpu().A(), 0x0A);
    EXPECT_EQ(b.cpu().PC, 0x055C);
}

TEST(RomTraps, TheWaitBeforeABlockIsShortenedByTheByteTimeSetting) {
    const struct {
        uint32_t ticks;
        uint16_t hl;
        uint16_t hlAfter;
        uint16_t pc;
    } cases[] = {
        {200, 0x0414, 0x0404, 0x0574},  // 16 more per pass
        {0, 0x0414, 0x0400, 0x0574},    // 20 more
        {1000, 0x0414, 0x0414, 0x0574}, // the ROM's own pace
        {1000, 0x0000, 0x0000, 0x0574}, // still not negative: one more pass
        {200, 0x000F, 0x0000, 0x057B},  // the wait is over
        {1000, 0xFFFF, 0x0000, 0x057B},
    };
    for (const auto& c : cases) {
        Bare b;
        b.m->tape.dwTapeByteTicks = c.ticks;
        b.cpu().HL = c.hl;
        b.trap(0x057B);
        EXPECT_EQ(b.cpu().HL, c.hlAfter) << c.ticks << " " << c.hl;
        EXPECT_EQ(b.cpu().PC, c.pc) << c.ticks << " " << c.hl;
    }
}

TEST(RomTraps, TheEndOfTheWaitBringsTheNextBlockAndMarksAMatchingOneBusy) {
    Bare b;
    Bytes tap = tapBlock(0x00, {1, 2});
    append(tap, tapBlock(0xFF, {3}));
    InsertTapFile(*b.m, tap);
    b.cpu().AF_ = 0x0100 | 0xFF; // the ROM looks for flag 0xFF
    b.cpu().HL = 0;
    b.trap(0x057B);
    EXPECT_EQ(b.m->tape.tap.position, 2u);
    EXPECT_EQ(b.m->tape.tap.remaining, 4u);
    EXPECT_FALSE(b.m->tape.tapeBusy);
    b.cpu().HL = 0;
    b.trap(0x057B); // the rest of the header is skipped
    EXPECT_EQ(b.m->tape.tap.position, 8u);
    EXPECT_EQ(b.m->tape.tap.remaining, 3u);
    EXPECT_TRUE(b.m->tape.tapeBusy);
}

TEST(RomTraps, EdgesAreFoundAtOnceWithTheTimingCounterTheRomWants) {
    const struct {
        uint8_t b;
        uint16_t returnAddress;
        uint8_t bAfter;
    } cases[] = {
        {0x9C, 0x05E6, 0xB2}, {0xB2, 0x0000, 0xC8}, {0xC9, 0x05E6, 0xD3},
        {0xB0, 0x05E6, 0xD2}, {0xB0, 0x05CD, 0xBA}, {0xF0, 0x05E6, 0x12},
    };
    for (const auto& c : cases) {
        Bare b;
        b.poke(0xFF00, {uint8_t(c.returnAddress), uint8_t(c.returnAddress >> 8)});
        b.cpu().BC = uint16_t(c.b << 8 | 0x22);
        const uint32_t t = b.cpu().tstate;
        b.trap(0x05E9);
        EXPECT_EQ(b.cpu().BC, c.bAfter << 8 | 0x22) << std::hex << int(c.b);
        EXPECT_EQ(b.cpu().PC, 0x0603);
        EXPECT_EQ(b.cpu().tstate, t);
    }
}

TEST(RomTraps, EachByteGoesIntoLAndCostsTheByteTime) {
    for (uint32_t ticks : {0u, 200u, 1000u}) {
        Bare b;
        InsertTapFile(*b.m, tapBlock(0xFF, {0x42, 0x43}));
        AdvanceToNextBlock(b.m->tape.tap);
        b.m->tape.tapeBusy = true;
        b.m->tape.dwTapeByteTicks = ticks;
        b.cpu().tstate = 1000;
        b.cpu().DE = 5;
        b.trap(0x05CA);
        EXPECT_EQ(b.cpu().HL & 0xFF, 0xFF);
        EXPECT_EQ(b.cpu().BC >> 8, 0xB0);
        EXPECT_EQ(b.cpu().PC, 0x05D8);
        EXPECT_EQ(b.cpu().tstate, 1000 + ticks);
        EXPECT_TRUE(b.m->tape.tapeBusy);
        // The loader's last byte: the rest of the block is skipped.
        b.cpu().DE = 0;
        b.trap(0x05CA);
        EXPECT_EQ(b.cpu().HL & 0xFF, 0x42);
        EXPECT_FALSE(b.m->tape.tapeBusy);
        EXPECT_EQ(b.m->tape.tap.remaining, 0u);
        EXPECT_EQ(b.m->tape.tap.position, 0u); // that was the end of the tape
    }
}

TEST(RomTraps, AskingForMoreThanTheBlockHoldsFailsAsARealTapeWould) {
    Bare b;
    Bytes tap = tapBlock(0xFF, {0x42});
    append(tap, tapBlock(0xFF, {0x99}));
    InsertTapFile(*b.m, tap);
    AdvanceToNextBlock(b.m->tape.tap);
    b.cpu().DE = 9;
    for (uint8_t expected : {0xFF, 0x42, 0xBD}) {
        b.trap(0x05CA);
        EXPECT_EQ(b.cpu().HL & 0xFF, expected);
        EXPECT_EQ(b.cpu().PC, 0x05D8);
    }
    // No edge comes: the ROM's read loop returns with carry clear (a loading
    // error), and the tape stays at the next block.
    b.cpu().setF(0xFF);
    b.trap(0x05CA);
    EXPECT_EQ(b.cpu().PC, 0x05CD);
    EXPECT_EQ(b.cpu().F() & FlagC, 0);
    EXPECT_EQ(b.m->tape.tap.position, 5u);
    EXPECT_FALSE(b.m->tape.tapeBusy);
}

TEST(RomTraps, AMovedLdLOneIsCarriedOutAndItsCostGivenBack) {
    Bare b;
    b.poke(0x8002, {0xCD, 0xE3});
    b.cpu().HL = 0x1234, b.cpu().R = 0x80, b.cpu().tstate = 500;
    b.trap(0x8002);
    EXPECT_EQ(b.cpu().HL, 0x1201);
    EXPECT_EQ(b.cpu().R, 0xFF); // bit 7 stays
    EXPECT_EQ(b.cpu().tstate, 499u);

    b.poke(0x9002, {0xCD, 0xE4});
    b.cpu().HL = 0x1234;
    b.trap(0x9002);
    EXPECT_EQ(b.cpu().HL, 0x1234);
    // Another trap opcode there does nothing either.
    b.trap(0x8002, 0xFD);
    EXPECT_EQ(b.cpu().HL, 0x1234);
}

TEST(RomTraps, SavingABlockAppendsItAndReturnsFromTheRoutine) {
    Bare b;
    b.poke(0x8000, {1, 2, 3});
    b.poke(0xFF00, {0x3F, 0x05});
    b.cpu().setA(0xFF);
    b.cpu().IX = 0x8000, b.cpu().DE = 3;
    b.cpu().setF(0);
    b.trap(0x04C8);
    EXPECT_EQ(Bytes(b.m->tape.tap.data().begin(), b.m->tape.tap.data().end()),
              tapBlock(0xFF, {1, 2, 3}));
    EXPECT_TRUE(b.m->tape.tapeLoaded);
    EXPECT_EQ(b.cpu().PC, 0x053F);
    EXPECT_EQ(b.cpu().SP, 0xFF02);
    EXPECT_EQ(b.cpu().F() & FlagC, FlagC);
    EXPECT_EQ(b.cpu().IX, 0x8002);
    EXPECT_EQ(b.cpu().DE, 0);
    EXPECT_EQ(b.cpu().IFF1, 1);
    EXPECT_EQ(b.cpu().IFF2, 1);

    // A trap at the routine's entry saves the same way, addresses wrapping at 0xFFFF.
    b.poke(0xFFFF, {7});
    b.poke(0x0000, {8});
    b.cpu().SP = 0xFF00;
    b.cpu().setA(0x00);
    b.cpu().IX = 0xFFFF, b.cpu().DE = 2;
    b.trap(0x04C4);
    Bytes expected = tapBlock(0xFF, {1, 2, 3});
    append(expected, tapBlock(0x00, {7, 8}));
    EXPECT_EQ(Bytes(b.m->tape.tap.data().begin(), b.m->tape.tap.data().end()), expected);
}

TEST(RomTraps, TheSltTrapDecodesTheAskedLevelAtHl) {
    // An SLT table: level 3 (6 bytes) and level 5 (2 bytes), then the data.
    Bytes file = {1, 0, 3, 0, 6, 0, 0, 0, 1, 0, 5, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    append(file, {0xED, 0xED, 4, 0x55, 0xED, 0x01});
    append(file, {0x77, 0x66});
    Bare b;
    b.m->sltLevels = ReadSltTable(file, 0);
    b.cpu().setA(3), b.cpu().HL = 0x8000;
    b.trap(0x1234, 0xFB);
    Bytes got(7);
    for (uint16_t i = 0; i < 7; ++i) got[i] = b.m->memory.map.readByte(uint16_t(0x8000 + i));
    EXPECT_EQ(got, (Bytes{0x55, 0x55, 0x55, 0x55, 0xED, 0x01, 0x00}));
    EXPECT_EQ(b.cpu().HL, 0x8000);
    EXPECT_EQ(b.cpu().A(), 3);

    // No level 4: memory stays as it was.
    b.cpu().setA(4), b.cpu().HL = 0x9000;
    b.trap(0x1234, 0xFB);
    for (uint16_t i = 0; i < 16; ++i) EXPECT_EQ(b.m->memory.map.readByte(uint16_t(0x9000 + i)), 0);
    // Without a table nothing happens.
    b.m->sltLevels = {};
    b.cpu().setA(5), b.cpu().HL = 0xA000;
    b.trap(0x1234, 0xFB);
    EXPECT_EQ(b.m->memory.map.readByte(0xA000), 0);
}

// ---- BASIC through the traps ---------------------------------------------

std::vector<Bytes> tapeBlocks(const MachineState& m) {
    std::vector<Bytes> out;
    for (const TapBlock& block : TapBlocks(m.tape.tap)) {
        const std::span<const uint8_t> bytes = TapBlockBytes(m.tape.tap, block);
        out.emplace_back(bytes.begin(), bytes.end());
    }
    return out;
}

TEST(RomTrapsBasic, LoadWithTheDefaultTapeSaysNoTapeIsLoaded) {
    Spectrum s(Model48K, Rig::Booted);
    s.startLoad();
    s.frames(100);
    EXPECT_TRUE(s.shows("Program: DEFAULT")) << s.screen();
    EXPECT_TRUE(s.shows("DISK CAN'T BOOT / NO TAPE LOADED")) << s.screen();
    EXPECT_TRUE(s.shows("0 OK, 10:1")) << s.screen();
}

TEST(RomTrapsBasic, SavingOntoTheDefaultTapeGivesJustTheTwoBlocksTheRomWrites) {
    Spectrum s(Model48K, Rig::Booted);
    s.type("s\"x\"{CS+SS}i0,10\n"); // SAVE "x" CODE 0,10
    s.frames(20);
    EXPECT_TRUE(s.shows("Start tape, then press any key.")) << s.screen();
    s.type("\n");
    s.frames(100);
    EXPECT_TRUE(s.shows("0 OK, 0:1")) << s.screen();
    EXPECT_TRUE(s.m->tape.tapeLoaded);
    EXPECT_FALSE(IsDefaultTape(s.m->tape.tap));

    const Bytes rom(BuiltinRomImage("ROM0480"), BuiltinRomImage("ROM0480") + 10);
    Bytes header = tapHeader(3, "x", 10, 0, 0x8000);
    header.erase(header.begin(), header.begin() + 2);
    std::vector<Bytes> blocks = tapeBlocks(*s.m);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(TapBlocks(s.m->tape.tap)[0].length, 19);
    EXPECT_EQ(TapBlocks(s.m->tape.tap)[1].length, 12);
    // The ROM's own header: type 3, name, length 10, start 0, and what it
    // leaves in the last field.
    EXPECT_EQ(Bytes(blocks[0].begin(), blocks[0].begin() + 16),
              Bytes(header.begin(), header.begin() + 16));
    Bytes data = tapBlock(0xFF, rom);
    EXPECT_EQ(blocks[1], Bytes(data.begin() + 2, data.end()));

    // A second SAVE appends two more.
    s.type("s\"y\"{CS+SS}i0,3\n");
    s.frames(20);
    s.type("\n");
    s.frames(100);
    blocks = tapeBlocks(*s.m);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[2][2], 'y');
    EXPECT_EQ(blocks[3].size(), 5u);

    // And what was saved loads back.
    RewindTapes(*s.m);
    s.type("j\"\"{CS+SS}i32768\n"); // LOAD "" CODE 32768
    s.frames(100);
    EXPECT_TRUE(s.shows("Bytes: x")) << s.screen();
    for (uint16_t i = 0; i < 10; ++i)
        EXPECT_EQ(s.m->memory.map.readByte(uint16_t(0x8000 + i)), rom[i]) << i;
}

TEST(RomTrapsBasic, LoadSkipsABlockOfTheWrongKindAndKeepsTheBorder) {
    // A headerless block first, then a program that sets a variable.
    // 10 LET a=7, with the number's hidden five-byte form.
    const Bytes program = {0x00, 0x0A, 0x0B, 0x00, 0xF1, 'a',  '=', '7',
                           0x0E, 0x00, 0x00, 0x07, 0x00, 0x00, 0x0D};
    Bytes tap = tapBlock(0xFF, {1, 2, 3});
    append(tap, tapHeader(0, "prog", uint16_t(program.size()), 0x8000, uint16_t(program.size())));
    append(tap, tapBlock(0xFF, program));
    Spectrum s(Model48K, Rig::Booted);
    InsertTapFile(*s.m, tap);
    s.type("b2\n"); // BORDER 2
    s.frames(10);
    ASSERT_EQ(s.m->ports.ula & 7, 2);
    s.startLoad();
    bool borderKept = true;
    for (int i = 0; i < 100; ++i) {
        s.frame();
        borderKept &= (s.m->ports.ula & 7) == 2;
    }
    EXPECT_TRUE(borderKept);
    EXPECT_TRUE(s.shows("Program: prog")) << s.screen();
    EXPECT_TRUE(s.shows("0 OK, 0:1")) << s.screen();
    EXPECT_FALSE(s.m->tape.tapeBusy);
}

TEST(RomTrapsBasic, LoadingCodeIntoTheRomLeavesItUnchanged) {
    Bytes tap = tapHeader(3, "rom", 10, 0x0000, 0x8000);
    append(tap, tapBlock(0xFF, Bytes(10, 0xAA)));
    Spectrum s(Model48K, Rig::Booted);
    InsertTapFile(*s.m, tap);
    Bytes before(s.m->memory.store.page(kBasicRomPage), s.m->memory.store.page(kBasicRomPage) + 10);
    s.type("j\"\"{CS+SS}i\n"); // LOAD "" CODE
    s.frames(100);
    EXPECT_TRUE(s.shows("Bytes: rom")) << s.screen();
    EXPECT_TRUE(s.shows("0 OK, 0:1")) << s.screen();
    EXPECT_EQ(
        Bytes(s.m->memory.store.page(kBasicRomPage), s.m->memory.store.page(kBasicRomPage) + 10),
        before);
}

TEST(RomTrapsBasic, ABlockShorterThanItsHeaderSaysGivesALoadingError) {
    Bytes tap = tapHeader(3, "short", 100, 0x8000, 0x8000);
    append(tap, tapBlock(0xFF, Bytes(20, 0x11)));
    append(tap, tapHeader(3, "next", 1, 0x9000, 0x8000));
    append(tap, tapBlock(0xFF, {0x5A}));
    Spectrum s(Model48K, Rig::Booted);
    InsertTapFile(*s.m, tap);
    s.type("j\"\"{CS+SS}i\n");
    s.frames(100);
    EXPECT_TRUE(s.shows("R Tape loading error, 0:1")) << s.screen();
    // The tape stands at the next header, which loads.
    s.type("j\"\"{CS+SS}i\n");
    s.frames(100);
    EXPECT_TRUE(s.shows("Bytes: next")) << s.screen();
    EXPECT_EQ(s.m->memory.map.readByte(0x9000), 0x5A);
}

} // namespace
} // namespace quib::test
