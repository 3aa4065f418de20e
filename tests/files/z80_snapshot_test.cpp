// Z80 snapshots: the three versions, the machine they describe, hostile
// blocks and round trips on every model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/file_bytes.h"
#include "files/sna.h"
#include "files/z80_codec.h"
#include "files/z80_snapshot.h"
#include "tests/files/snapshot_fixture.h"

namespace quib::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A version-2/3 header with the extra header length `extra` and hardware
// `mode`. With a length of 0 PC and mode are still read, and the blocks
// start behind them.
Bytes header(uint16_t extra, uint8_t mode, uint16_t pc = 0x6000) {
    // The buffer is 32 + max(extra, 3) bytes long: the 30-byte main header, the extra-length word,
    // and always room for PC and mode. An extra length of 23 gives 55 bytes and 55 gives 87, so
    // the first block header lands there. The main-header PC at bytes 6-7 stays zero, as BuildZ80
    // also leaves it.
    Bytes f(32 + std::max<uint16_t>(extra, 3), 0);
    PutWord(&f[8], 0x7000); // SP
    PutWord(&f[30], extra);
    PutWord(&f[32], pc);
    f[34] = mode;
    return f;
}

// Appends a three-byte block header (little-endian length, then page number) followed by the data.
// A raw block gets the length word 0xFFFF instead of its size, and callers then pass exactly
// kPageSize bytes.
void addBlock(Bytes& f, uint8_t page, const Bytes& data, bool raw = false) {
    // The header's offset is taken before the insert, because the insert may reallocate and move
    // the bytes that PutWord then writes into.
    const size_t at = f.size();
    f.insert(f.end(), {0, 0, page});
    PutWord(&f[at], raw ? 0xFFFF : uint16_t(data.size()));
    f.insert(f.end(), data.begin(), data.end());
}

// CompressPage appends to `out`, so the result is just the compressed form of one page filled with
// `fill`.
Bytes compressed(uint8_t fill) {
    Bytes page(kPageSize, fill), out;
    CompressPage(page.data(), out);
    return out;
}

// Appends a block header of three zero bytes: length 0, page 0. Some tests end their files with it
// and others leave it off, so loading must not depend on it.
void endBlocks(Bytes& f) {
    f.insert(f.end(), {0, 0, 0});
}

// A version-1 file: the main-header PC is nonzero and bit 5 of byte 12 is clear, so the 48K image
// follows uncompressed from offset 30. Offset 30 maps to 0x4000, and 30 + 0x8000 maps to 0xC000.
TEST(Z80Snapshot, LoadsEveryMainHeaderField) {
    Bytes f(30 + 3 * kPageSize, 0);
    f[0] = 0x12, f[1] = 0x34; // A, F
    PutWord(&f[2], 0x5678), PutWord(&f[4], 0x9ABC), PutWord(&f[6], 0x4321), PutWord(&f[8], 0xDEF0);
    // Byte 12 = 0b1011: bit 0 supplies R bit 7, so R = 0xD5 | 0x80 = 0xD5. Bits 1-3 (101) give
    // border 5.
    f[10] = 0x3F, f[11] = 0xD5, f[12] = 0b1011; // R bit 7 ignored; flags: border 5, R bit 7
    PutWord(&f[13], 0x1111), PutWord(&f[15], 0x2222), PutWord(&f[17], 0x3333),
        PutWord(&f[19], 0x4444);
    f[21] = 0x56, f[22] = 0x78; // A', F'
    PutWord(&f[23], 0x5555), PutWord(&f[25], 0x6666);
    f[27] = 0x80, f[28] = 0, f[29] = 0x42; // IFF1, IFF2, IM 2 in bits 0-1
    f[30] = 0xAA, f[30 + 0x8000] = 0xBB;
    auto m = PoweredOn(Model48K);
    LoadZ80(*m, f);
    const Z80State& s = m->cpu;
    EXPECT_EQ(s.A(), 0x12);
    EXPECT_EQ(s.F(), 0x34);
    EXPECT_EQ(s.BC, 0x5678);
    EXPECT_EQ(s.HL, 0x9ABC);
    EXPECT_EQ(s.PC, 0x4321);
    EXPECT_EQ(s.SP, 0xDEF0);
    EXPECT_EQ(s.I, 0x3F);
    EXPECT_EQ(s.R, 0xD5);
    EXPECT_EQ(s.DE, 0x1111);
    EXPECT_EQ(s.BC_, 0x2222);
    EXPECT_EQ(s.DE_, 0x3333);
    EXPECT_EQ(s.HL_, 0x4444);
    EXPECT_EQ(s.AF_, 0x7856) << "A' in the low byte, F' in the high byte";
    EXPECT_EQ(s.IY, 0x5555);
    EXPECT_EQ(s.IX, 0x6666);
    EXPECT_EQ(s.IFF1, 1);
    EXPECT_EQ(s.IFF2, 0);
    EXPECT_EQ(s.IM, 2);
    EXPECT_EQ(m->ports.ula, 0x05) << "border 5, MIC and EAR clear";
    EXPECT_EQ(m->memory.map.readByte(0x4000), 0xAA);
    EXPECT_EQ(m->memory.map.readByte(0xC000), 0xBB);

    // Flags 0b1010 have bit 0 clear, so R = 0x55 whatever bit 7 of byte 11 would say.
    f[11] = 0x55, f[12] = 0b1010; // R bit 7 comes from the flags only
    LoadZ80(*m, f);
    EXPECT_EQ(m->cpu.R, 0x55);
}

// A flags byte of 0xFF is taken as 1. So R = 0x01 | 0x80 = 0x81, the border is 0, and bit 5
// (compression) reads as clear, so the 0xED fill must be copied raw.
TEST(Z80Snapshot, Version1FlagsFFReadAsOne) {
    Bytes f(30 + 3 * kPageSize, 0xED); // would decode differently if taken as compressed
    std::fill(f.begin(), f.begin() + 30, 0);
    PutWord(&f[6], 0x8000);
    f[11] = 0x01, f[12] = 0xFF;
    auto m = PoweredOn(Model48K);
    LoadZ80(*m, f);
    EXPECT_EQ(m->cpu.R, 0x81);
    EXPECT_EQ(BorderColour(*m), 0);
    // Steps of 0x1001 sample 12 addresses from 0x4000 to 0xF00B across all three pages.
    for (uint32_t a = 0x4000; a <= 0xFFFF; a += 0x1001)
        EXPECT_EQ(m->memory.map.readByte(uint16_t(a)), 0xED);
}

TEST(Z80Snapshot, Version1CompressedStopsAfter48K) {
    Bytes image(3 * kPageSize);
    // One stream for all 48K: a lone ED must not end a page, as it would
    // pair with the next page's first byte.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i % 7 == 0 && i % kPageSize != kPageSize - 1 ? 0xED : i / 1000);
    Bytes f(30, 0);
    PutWord(&f[6], 0x8000);
    // Flags 0x20 set bit 5, so with the nonzero PC this is a compressed version-1 file.
    f[12] = 0x20;
    for (int p = 0; p < 3; ++p) CompressPage(image.data() + p * kPageSize, f);
    // The end marker is not looked for, and nothing after 48K is written.
    f.insert(f.end(), {0x00, 0xED, 0xED, 0x00, 0xED, 0xED, 0xFF, 0x99});
    auto m = PoweredOn(Model48K);
    // The ROM page is copied before loading, to show that the trailing bytes never spill into it.
    const Bytes rom(m->memory.store.page(kBasicRomPage),
                    m->memory.store.page(kBasicRomPage) + kPageSize);
    LoadZ80(*m, f);
    for (uint32_t a = 0x4000; a <= 0xFFFF; ++a)
        ASSERT_EQ(m->memory.map.readByte(uint16_t(a)), image[a - 0x4000]) << a;
    EXPECT_TRUE(std::equal(rom.begin(), rom.end(), m->memory.store.page(kBasicRomPage)));
}

// Extra length 23 is a version-2 header, and 54 or 55 is version 3. Mode 3 means 128 in version 2
// but a 48K-type machine in version 3, while mode 4 is 128 there. iZXModel must stay at the
// configured +3 whatever model the file picks.
TEST(Z80Snapshot, HardwareModeAndHeaderLengthChooseTheMachine) {
    // With +3 configured, a 48K-type file runs on the +; 128-type ones run on
    // the model their code names.
    const struct {
        uint16_t extra;
        uint8_t mode;
        MachineModel want;
    } cases[] = {
        {23, 0, ModelPlus},    {23, 1, ModelPlus},  {23, 3, Model128},    {23, 4, Model128},
        {23, 7, ModelPlus3},   {54, 0, ModelPlus},  {54, 3, ModelPlus},   {55, 3, ModelPlus},
        {54, 4, Model128},     {54, 7, ModelPlus3}, {55, 12, ModelPlus2}, {23, 9, ModelPentagon},
        {55, 13, ModelPlus2A}, {54, 10, Model128},
    };
    for (const auto& c : cases) {
        Bytes f = header(c.extra, c.mode);
        // A single block is enough for the load to succeed and choose the model.
        addBlock(f, 8, compressed(0x3C));
        auto m = PoweredOn(ModelPlus3);
        ASSERT_TRUE(LoadZ80(*m, f));
        EXPECT_EQ(m->model, c.want) << "extra " << c.extra << " mode " << int(c.mode);
        EXPECT_EQ(m->iZXModel, ModelPlus3);
        EXPECT_EQ(m->cpu.PC, 0x6000);
        if (c.want == ModelPlus) {
            EXPECT_EQ(m->memory.map.page[0], kBasicRomPage);
        }
    }
}

// Files whose bytes are no Z80 file are refused before the machine is touched.
TEST(Z80Snapshot, FilesThatAreNoZ80FileAreRefused) {
    Bytes whole = header(23, 3);
    addBlock(whole, 3, compressed(0x11));
    addBlock(whole, 8, Bytes(kPageSize, 0x22), true);
    Bytes v1(30, 0);
    PutWord(&v1[6], 0x8000);
    v1[12] = 0x20;
    const Bytes page(kPageSize, 0x33);
    for (int p = 0; p < 3; ++p) CompressPage(page.data(), v1);
    // Each helper takes its file by value and returns the edited copy via the comma operator, so
    // every case owns its bytes and `whole` and `v1` stay intact.
    const auto cut = [](Bytes f, size_t n) { return f.resize(n), f; };
    const auto withWord = [](Bytes f, size_t at, uint16_t v) { return PutWord(&f[at], v), f; };
    const auto plus = [](Bytes f, size_t n) { return f.insert(f.end(), n, 0x44), f; };
    const struct {
        const char* what;
        Bytes file;
        bool loads;
    } cases[] = {
        {"version 2", whole, true},
        {"version 1", v1, true},
        {"version 1 with its end marker", plus(v1, 4), true},
        {"empty", {}, false},
        {"main header cut", cut(whole, 29), false},
        {"extra header cut", cut(whole, 40), false},
        {"extra header length 0", withWord(whole, 30, 0), false},
        {"extra header length 24", withWord(whole, 30, 24), false},
        {"extra header length 0xFFFF", withWord(whole, 30, 0xFFFF), false},
        {"no blocks", cut(whole, 55), false},
        {"block header cut", cut(whole, 57), false},
        {"compressed block cut", cut(whole, 60), false},
        {"raw block cut", cut(whole, whole.size() - 1), false},
        {"block length past the end", withWord(whole, 55, 0xFFFE), false},
        {"version 1 cut", cut(v1, v1.size() - 1), false},
        {"version 1 raw cut", cut(withWord(Bytes(30 + 3 * kPageSize, 0), 6, 1), 30 + 1000), false},
        {"version 1 with more behind", plus(v1, 1000), false},
    };
    for (const auto& c : cases) {
        auto m = PoweredOn(Model48K);
        // The screen is filled first, so the RAM is not all zero and a partial write before a
        // refusal would show in the comparison.
        FillStartupScreen(*m);
        const auto before = m->memory.store.bytes;
        EXPECT_EQ(LoadZ80(*m, c.file), c.loads) << c.what;
        if (c.loads) continue;
        EXPECT_EQ(m->model, Model48K) << c.what;
        EXPECT_TRUE(m->memory.store.bytes == before) << c.what;
    }
}

TEST(Z80Snapshot, PageNumbersNameBanksByMachineType) {
    // Every page 3-10 once, filled with its own number; 48K-type files map
    // pages 4 and 5 to banks 2 and 0.
    for (bool is128 : {false, true}) {
        Bytes f = header(23, is128 ? 3 : 0);
        // Pages are written in descending order, so page 3 lands after page 5. Both target bank 0
        // in a 48K-type file, so the order decides the winner. The loop ends once page wraps down
        // to 2.
        for (uint8_t page = 10; page >= 3; --page) {
            // Page 6 is stored raw, to cover the 0xFFFF length among compressed blocks.
            if (page == 6) {
                addBlock(f, page, Bytes(kPageSize, page), true);
            } else {
                addBlock(f, page, compressed(page));
            }
        }
        endBlocks(f);
        auto m = PoweredOn(Model48K);
        LoadZ80(*m, f);
        const uint8_t want128[8] = {3, 4, 5, 6, 7, 8, 9, 10};
        const uint8_t want48[8] = {3, 4, 4, 6, 7, 8, 9, 10}; // bank 0 from page 3, loaded after 5
        for (int bank = 0; bank < 8; ++bank) {
            const uint8_t want = is128 ? want128[bank] : want48[bank];
            if (!is128 && (bank == 1 || bank == 2)) continue; // checked below
            EXPECT_EQ(m->memory.store.page(bank)[0], want) << is128 << " bank " << bank;
            EXPECT_EQ(m->memory.store.page(bank)[kPageSize - 1], want) << is128 << " bank " << bank;
        }
        if (!is128) {
            EXPECT_EQ(m->memory.store.page(2)[0], 4) << "page 4 is 0x8000-0xBFFF";
        }
    }
}

TEST(Z80Snapshot, BlocksForOtherPagesAreSkipped) {
    Bytes f = header(23, 3);
    // Each skipped block still has its length consumed. Otherwise the page-4 block behind them
    // would be misread.
    for (uint8_t page : {0, 1, 2, 11, 12, 0xFF}) addBlock(f, page, compressed(0xEE));
    addBlock(f, 12, Bytes(kPageSize, 0xEE), true);
    addBlock(f, 4, compressed(0x44));
    endBlocks(f);
    auto m = PoweredOn(Model128);
    // All kPageCount pages are snapshotted so the check afterwards covers everything except bank
    // 1, the one page 4 fills in a 128-type file.
    const Bytes before(m->memory.store.bytes.begin(), m->memory.store.bytes.end());
    LoadZ80(*m, f);
    EXPECT_EQ(m->memory.store.page(1)[0], 0x44) << "a block after the skipped ones";
    for (int page = 0; page < kPageCount; ++page) {
        if (page == 1) continue;
        EXPECT_TRUE(std::equal(m->memory.store.page(page), m->memory.store.page(page) + kPageSize,
                               before.begin() + page * kPageSize))
            << "page " << page;
    }
}

TEST(Z80Snapshot, BlockNeverWritesOutsideItsBank) {
    for (uint8_t page : {3, 6, 10}) { // banks 0, 3 and 7, at both ends of the RAM
        Bytes f = header(23, 3);
        Bytes flood;
        // Each ED ED FF 77 is a run of 255 bytes of 0x77, so 200 of them decode to 51000 bytes.
        // The loader must cut them off at the bank's end: that bank becomes all 0x77, the others
        // keep 0x5A, and romSink stays zero.
        for (int i = 0; i < 200; ++i) flood.insert(flood.end(), {0xED, 0xED, 0xFF, 0x77});
        addBlock(f, page, flood);
        endBlocks(f);
        auto m = PoweredOn(Model128);
        // The reset before the blocks loads the ROMs but leaves RAM alone.
        for (int p = 0; p < 8; ++p) std::memset(m->memory.store.page(p), 0x5A, kPageSize);
        LoadZ80(*m, f);
        const int bank = page - 3;
        for (int p = 0; p < 8; ++p) {
            const uint8_t want = p == bank ? 0x77 : 0x5A;
            const uint8_t* b = m->memory.store.page(p);
            EXPECT_TRUE(std::all_of(b, b + kPageSize, [&](uint8_t x) { return x == want; }))
                << "page " << int(page) << " touched bank " << p;
        }
        EXPECT_TRUE(std::all_of(m->memory.romSink.begin(), m->memory.romSink.end(),
                                [](uint8_t x) { return x == 0; }));
    }
}

TEST(Z80Snapshot, Restores128PagingAndSoundLatches) {
    Bytes f = header(23, 3);
    // header(23, 3) is already 55 bytes, so the 16 AY bytes at 39-54 are the last of the extra
    // header. The block follows at 55.
    f.resize(55);
    f[35] = 0x3F; // ROM 1, bank 7, shadow screen, locked
    f[38] = 0x0E;
    for (unsigned r = 0; r < 16; ++r) f[39 + r] = uint8_t(0xF0 + r);
    addBlock(f, 3, compressed(0));
    auto m = PoweredOn(Model48K);
    LoadZ80(*m, f);
    EXPECT_EQ(m->model, Model128);
    EXPECT_EQ(m->ports.paging128, 0x3F);
    EXPECT_EQ(m->memory.map.page[0], kBasicRomPage);
    EXPECT_EQ(m->memory.map.page[3], 7);
    EXPECT_EQ(m->screenOffset, kShadowScreenOffset);
    EXPECT_EQ(m->ports.aySelect, 0x0E);
    // The bits each register of the chip has: fine and coarse tone periods,
    // noise period, mixer, three amplitudes, envelope period and shape, ports.
    const uint8_t registerBits[16] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
                                      0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};
    for (unsigned r = 0; r < 16; ++r)
        EXPECT_EQ(m->ports.ay[r], uint8_t((0xF0 + r) & registerBits[r])) << "register " << r;
    EXPECT_EQ(m->sound.ay.regs[7], m->ports.ay[7]) << "the generator follows the registers";
    PortWrite(*m, 0x7FFD, 0x00);
    EXPECT_EQ(m->memory.map.page[3], 7) << "the lock bit holds";

    // Loading again sets the new paging even though the previous load left paging locked, so
    // restoring is not blocked by the lock bit.
    f[35] = 0x02; // ROM 0, bank 2, normal screen
    LoadZ80(*m, f);
    EXPECT_EQ(m->memory.map.page[0], kFirstRomPage);
    EXPECT_EQ(m->memory.map.page[3], 2);
    EXPECT_EQ(m->screenOffset, kNormalScreenOffset);
}

// Compares every register field one by one, labelling each failure with `what`.
void expectSameRegisters(const Z80State& a, const Z80State& b, const std::string& what) {
    EXPECT_EQ(a.AF, b.AF) << what;
    EXPECT_EQ(a.BC, b.BC) << what;
    EXPECT_EQ(a.DE, b.DE) << what;
    EXPECT_EQ(a.HL, b.HL) << what;
    EXPECT_EQ(a.AF_, b.AF_) << what;
    EXPECT_EQ(a.BC_, b.BC_) << what;
    EXPECT_EQ(a.DE_, b.DE_) << what;
    EXPECT_EQ(a.HL_, b.HL_) << what;
    EXPECT_EQ(a.IX, b.IX) << what;
    EXPECT_EQ(a.IY, b.IY) << what;
    EXPECT_EQ(a.SP, b.SP) << what;
    EXPECT_EQ(a.PC, b.PC) << what;
    EXPECT_EQ(a.I, b.I) << what;
    EXPECT_EQ(a.R, b.R) << what;
    EXPECT_EQ(a.IM, b.IM) << what;
    EXPECT_EQ(a.IFF1, b.IFF1) << what;
    EXPECT_EQ(a.IFF2, b.IFF2) << what;
}

TEST(Z80Snapshot, RoundTripOnEveryModel) {
    for (MachineModel model : kAllModels) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            const std::string what =
                std::string(ModelName(model)) + " seed " + std::to_string(seed);
            auto a = PoweredOn(model);
            // The two machines are scrambled with different seeds, so a match can only come from
            // the file. On +2A and later, the 0x1FFD latch gets 0x07, 8 or 12 for seeds 1-3.
            Scramble(*a, seed * 31 + uint32_t(model));
            // The +2A/+3 latch: special paging for one seed, a ROM half for another.
            if (model >= ModelPlus2A) PortWrite(*a, 0x1FFD, uint8_t(seed == 1 ? 0x07 : seed * 4));
            const Bytes f = BuildZ80(*a);
            auto b = PoweredOn(model);
            Scramble(*b, seed + 1000);
            ASSERT_TRUE(LoadZ80(*b, f));

            const bool is48 = model < Model128;
            EXPECT_EQ(b->model, model) << what;
            expectSameRegisters(a->cpu, b->cpu, what);
            EXPECT_EQ(BorderColour(*b), BorderColour(*a)) << what;
            // Banks 5, 2 and 0 are what a 48K-type file holds, so they are compared on every
            // model. All eight banks, paging and sound are compared only from Model128 on.
            for (int bank : {5, 2, 0})
                EXPECT_TRUE(std::equal(a->memory.store.page(bank),
                                       a->memory.store.page(bank) + kPageSize,
                                       b->memory.store.page(bank)))
                    << what << ": bank " << bank;
            EXPECT_FALSE(b->sltLevels.present);
            if (is48) continue;
            for (int bank = 0; bank < 8; ++bank)
                EXPECT_TRUE(std::equal(a->memory.store.page(bank),
                                       a->memory.store.page(bank) + kPageSize,
                                       b->memory.store.page(bank)))
                    << what << ": bank " << bank;
            EXPECT_EQ(b->ports.paging128, a->ports.paging128) << what;
            EXPECT_EQ(b->ports.pagingPlus3, a->ports.pagingPlus3) << what;
            EXPECT_TRUE(std::equal(std::begin(a->memory.map.page), std::end(a->memory.map.page),
                                   std::begin(b->memory.map.page)))
                << what;
            EXPECT_EQ(b->screenOffset, a->screenOffset) << what;
            EXPECT_EQ(b->ports.aySelect, a->ports.aySelect) << what;
            EXPECT_EQ(b->ports.ay, a->ports.ay) << what;
        }
    }
}

// The block list behind the extra header: page numbers, never a raw block,
// ending exactly at the end of the file.
std::vector<int> blockPages(const Bytes& f, size_t at) {
    std::vector<int> pages;
    while (at + 3 <= f.size()) {
        const size_t n = f[at] | f[at + 1] << 8;
        EXPECT_NE(n, 0xFFFFu) << "never raw";
        pages.push_back(f[at + 2]);
        at += 3 + n;
    }
    EXPECT_EQ(at, f.size());
    return pages;
}

TEST(Z80Snapshot, BuildWritesVersion2WithCompressedPages) {
    auto m = PoweredOn(Model128);
    Scramble(*m, 5);
    m->cpu.PC = 0x1234;
    m->cpu.R = 0x9C;
    const Bytes f = BuildZ80(*m);
    EXPECT_EQ(f[6] | f[7] << 8, 0) << "PC lives in the extra header";
    EXPECT_EQ(f[30] | f[31] << 8, 23);
    EXPECT_EQ(f[32] | f[33] << 8, 0x1234);
    EXPECT_EQ(f[34], 3);
    EXPECT_EQ(f[35], m->ports.paging128);
    EXPECT_EQ(f[36], 0);
    EXPECT_EQ(f[37], 1);
    // R = 0x9C is stored as 0x1C, and its bit 7 goes into bit 0 of byte 12 next to the border in
    // bits 1-3.
    EXPECT_EQ(f[11], 0x1C);
    EXPECT_EQ(f[12], BorderColour(*m) << 1 | 1);
    EXPECT_EQ(blockPages(f, 55), (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10}));

    auto small = PoweredOn(ModelPlus);
    const Bytes g = BuildZ80(*small);
    EXPECT_EQ(g[34], 0);
    // Byte 57 is the page number of the first block, so the 48K-type file lists page 4 first.
    EXPECT_EQ(g[57], 4);
}

// Version 2 cannot name these models: version 3 with their own codes, and the
// 0x1FFD latch in the last byte of a 55-byte extra header.
TEST(Z80Snapshot, BuildWritesVersion3ForModelsVersion2CannotName) {
    const struct {
        MachineModel model;
        uint8_t code;
    } cases[] = {{ModelPentagon, 9}, {ModelPlus2, 12}, {ModelPlus2A, 13}, {ModelPlus3, 7}};
    for (const auto& c : cases) {
        auto m = PoweredOn(c.model);
        Scramble(*m, 9);
        if (c.model >= ModelPlus2A) PortWrite(*m, 0x1FFD, 0x0D);
        const Bytes f = BuildZ80(*m);
        EXPECT_EQ(f[30] | f[31] << 8, 55) << ModelName(c.model);
        EXPECT_EQ(f[34], c.code) << ModelName(c.model);
        EXPECT_EQ(f[35], m->ports.paging128) << ModelName(c.model);
        // Byte 86 is the last of the 55-byte extra header (32 + 55 - 1), and the block list starts
        // right behind it at 87.
        EXPECT_EQ(f[86], m->ports.pagingPlus3) << ModelName(c.model);
        EXPECT_EQ(blockPages(f, 87), (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10}));
    }
}

TEST(Z80Snapshot, IncompressiblePagesStillFit) {
    // ED ED x repeated grows by two thirds when compressed.
    auto a = PoweredOn(Model128);
    for (int bank = 0; bank < 8; ++bank)
        for (uint32_t i = 0; i < kPageSize; ++i)
            a->memory.store.page(bank)[i] = i % 3 < 2 ? 0xED : uint8_t(bank);
    const Bytes f = BuildZ80(*a);
    // The file must be larger than 55 header bytes plus eight raw blocks, which shows the
    // compressed pages really grew.
    EXPECT_GT(f.size(), 55 + 8 * (3 + kPageSize));
    auto b = PoweredOn(Model128);
    LoadZ80(*b, f);
    // The eight pages are compared as one range, from page(0) to page(8).
    EXPECT_TRUE(
        std::equal(a->memory.store.page(0), a->memory.store.page(8), b->memory.store.page(0)));
}

} // namespace
} // namespace quib::test
