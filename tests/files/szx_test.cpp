// SZX snapshots: round trips on every model, files built by hand as other
// programs write them, and the blocks that lie.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "files/file_bytes.h"
#include "files/rzx_recorder.h"
#include "files/szx.h"
#include "files/zlib_stream.h"
#include "tape/tape_deck.h"
#include "tests/files/notice_log.h"
#include "tests/files/snapshot_fixture.h"
#include "tests/scratch_dir.h"

namespace quib::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Compares two machines field by field and tags each failure with what. It checks more than a
// plain register dump: WZ, Q, the halted flag and the exact T-state must all survive. RAM is
// compared bank by bank, and for models below Model128 only banks 0, 2 and 5 are compared.
void expectSameMachine(const MachineState& a, const MachineState& b, const std::string& what) {
    const Z80State &x = a.cpu, &y = b.cpu;
    EXPECT_EQ(a.model, b.model) << what;
    EXPECT_EQ(x.AF, y.AF) << what;
    EXPECT_EQ(x.BC, y.BC) << what;
    EXPECT_EQ(x.DE, y.DE) << what;
    EXPECT_EQ(x.HL, y.HL) << what;
    EXPECT_EQ(x.AF_, y.AF_) << what;
    EXPECT_EQ(x.BC_, y.BC_) << what;
    EXPECT_EQ(x.DE_, y.DE_) << what;
    EXPECT_EQ(x.HL_, y.HL_) << what;
    EXPECT_EQ(x.IX, y.IX) << what;
    EXPECT_EQ(x.IY, y.IY) << what;
    EXPECT_EQ(x.SP, y.SP) << what;
    EXPECT_EQ(x.PC, y.PC) << what;
    EXPECT_EQ(x.I, y.I) << what;
    EXPECT_EQ(x.R, y.R) << what;
    EXPECT_EQ(x.IFF1, y.IFF1) << what;
    EXPECT_EQ(x.IFF2, y.IFF2) << what;
    EXPECT_EQ(x.IM, y.IM) << what;
    EXPECT_EQ(x.WZ, y.WZ) << what;
    EXPECT_EQ(x.Q, y.Q) << what;
    EXPECT_EQ(x.halted, y.halted) << what;
    EXPECT_EQ(x.tstate, y.tstate) << what;
    // A pulse flag left over past the pulse's end means nothing.
    auto pending = [](const MachineState& m) {
        // A pending flag counts only while tstate is below intLength. The halted round trip sets
        // tstate 3 so that its pending flag falls inside the pulse and must be kept.
        return m.events.intPending && m.cpu.tstate < m.timing.intLength;
    };
    EXPECT_EQ(pending(a), pending(b)) << what;
    EXPECT_EQ(a.ports.ula, b.ports.ula) << what;
    EXPECT_EQ(a.ports.paging128, b.ports.paging128) << what;
    EXPECT_EQ(a.ports.pagingPlus3, b.ports.pagingPlus3) << what;
    EXPECT_EQ(a.screenOffset, b.screenOffset) << what;
    // The four slot entries of the memory map must match, not only the bytes they show.
    for (unsigned slot = 0; slot < 4; ++slot)
        EXPECT_EQ(a.memory.map.page[slot], b.memory.map.page[slot]) << what << " slot " << slot;
    // Sound chip latches are compared only on 128-type models.
    if (a.model >= Model128) {
        EXPECT_EQ(a.ports.aySelect, b.ports.aySelect) << what;
        EXPECT_EQ(a.ports.ay, b.ports.ay) << what;
    }
    for (int bank = 0; bank < 8; ++bank) {
        // On models below Model128, banks 5, 2 and 0 are the RAM seen at 0x4000, 0x8000 and
        // 0xC000, as ReadsAFileOfAnotherProgram shows. The other five banks are skipped.
        if (a.model < Model128 && bank != 0 && bank != 2 && bank != 5) continue;
        EXPECT_EQ(0, std::memcmp(a.memory.store.page(bank), b.memory.store.page(bank), kPageSize))
            << what << " bank " << bank;
    }
}

TEST(Szx, RoundTripsEveryModel) {
    // The seed advances once per machine, so all fourteen machines (seven models, each run and
    // halted) get different random states.
    uint32_t seed = 1;
    for (MachineModel model : kAllModels) {
        for (bool halted : {false, true}) {
            const std::string what = std::string(ModelName(model)) + (halted ? " halted" : "");
            auto m = Booted(model);
            Scramble(*m, seed++);
            // The seed has already been advanced by the Scramble call above. The first machine,
            // scrambled with 1, gets tstate 17 + 2 × 1000 = 2017.
            m->cpu.tstate = 17 + seed * 1000;
            m->cpu.WZ = 0xBEEF;
            // Q is set from the scrambled flags, so the value it must bring back is not zero.
            m->cpu.Q = m->cpu.F();
            if (halted) {
                m->cpu.PC = 0x8000;
                // Opcode 0x76 is HALT. Putting it at PC makes the halted state one the CPU could
                // really be in.
                m->memory.map.writeByte(0x8000, 0x76);
                m->cpu.halted = 1;
                m->cpu.tstate = 3; // inside the INT pulse, not yet taken
                m->events.intPending = 1;
                // IFF1 is cleared, so the pending flag comes back only if the file carries it.
                m->cpu.IFF1 = 0;
            }
            const Bytes file = BuildSzx(*m);
            // Opened on a machine configured otherwise: the file names the model.
            auto back = PoweredOn(model == ModelPlus ? ModelPlus : Model128);
            // Only the Plus file opens on a Plus with its configuration unchanged. The 48K file
            // opens on a 128. Every other model's file opens on a 128 whose configured model is
            // set to 48K.
            if (model != ModelPlus && model != Model48K) back->iZXModel = Model48K;
            SzxOpened opened;
            ASSERT_TRUE(LoadSzx(*back, file, opened)) << what;
            // Files this program writes name it as their creator.
            EXPECT_EQ(opened.creator.rfind("quib ", 0), 0u) << what;
            EXPECT_TRUE(opened.warnings.empty()) << what;
            expectSameMachine(*m, *back, what);
            // Written again, the file is the same.
            EXPECT_EQ(BuildSzx(*back), file) << what;
        }
    }
}

// ---- files as other programs write them ------------------------------------

struct SzxBuilder {
    // Starts with the 8-byte header: the magic ZXST, major version 1, the given minor version, the
    // machine id and a zero flags byte. Each block is a 4-character name, a 32-bit little-endian
    // length and the body. A 37-byte body gets the length bytes 25 00 00 00.
    Bytes f;
    SzxBuilder(uint8_t id, uint8_t minor = 5) : f{'Z', 'X', 'S', 'T', 1, minor, id, 0} {}
    SzxBuilder& block(const char (&name)[5], const Bytes& body) {
        f.insert(f.end(), name, name + 4);
        const uint32_t n = uint32_t(body.size());
        f.insert(f.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
        f.insert(f.end(), body.begin(), body.end());
        return *this;
    }
    // Each page becomes a RAMP block. Its body is a flags word (1 when compressed), the page
    // number, then either 16384 raw bytes or their zlib form.
    SzxBuilder& page(uint8_t n, uint8_t fill, bool compressed = false) {
        Bytes data(kPageSize, fill);
        Bytes body = {uint8_t(compressed ? 1 : 0), 0, n};
        if (compressed) data = DeflateZlib(data);
        body.insert(body.end(), data.begin(), data.end());
        return block("RAMP", body);
    }
};

// Builds a 37-byte processor block with a few distinguishable values. The flags byte at offset 34
// is the one the halted test sets to 2. The T-state 10000 is 0x2710, stored low byte first.
Bytes z80rBody(uint8_t flags = 0) {
    Bytes r(37, 0);
    r[0] = 0x42, r[1] = 0x02;   // F, A
    PutWord(&r[2], 0x1234);     // BC
    PutWord(&r[20], 0x7F00);    // SP
    PutWord(&r[22], 0x8001);    // PC
    r[25] = 0x85;               // R, bit 7 kept
    r[26] = 1, r[27] = 1;       // IFF1, IFF2
    r[28] = 1;                  // IM
    r[29] = 0x10, r[30] = 0x27; // T-state 10000
    r[34] = flags;
    PutWord(&r[35], 0x5A5A); // MEMPTR
    return r;
}

Bytes spcrBody(uint8_t border, uint8_t p7ffd = 0, uint8_t p1ffd = 0) {
    // The fourth byte repeats the border with bit 3 set. The last four bytes stay zero.
    return {border, p7ffd, p1ffd, uint8_t(0x08 | border), 0, 0, 0, 0};
}

// Builds a complete 48K file (machine id 1), as another program would write it. The pages come out
// of order and mix compressed and raw forms. Its CRTR block holds "Other" in the name field and
// the numbers 2 and 7 at offsets 32 and 34, which the reader shows as "Other 2.7".
SzxBuilder whole48K(uint8_t z80rFlags = 0) {
    SzxBuilder b(1);
    b.block("CRTR", [] {
        Bytes c(36, 0);
        std::memcpy(c.data(), "Other", 5);
        c[32] = 2, c[34] = 7;
        return c;
    }());
    b.block("Z80R", z80rBody(z80rFlags)).block("SPCR", spcrBody(3));
    b.block("JUNK", {1, 2, 3}); // unknown: skipped
    b.page(0, 0xC0, true).page(5, 0x50).page(2, 0x76, true);
    return b;
}

TEST(Szx, ReadsAFileOfAnotherProgram) {
    // The machine starts as a 128, so the 48K model can only come from the file's machine id.
    auto m = PoweredOn(Model128);
    SzxOpened opened;
    ASSERT_TRUE(LoadSzx(*m, whole48K().f, opened));
    EXPECT_EQ(opened.creator, "Other 2.7");
    EXPECT_EQ(m->model, Model48K);
    const Z80State& c = m->cpu;
    EXPECT_EQ(c.A(), 0x02) << "F comes first in the file";
    EXPECT_EQ(c.F(), 0x42);
    EXPECT_EQ(c.BC, 0x1234);
    EXPECT_EQ(c.PC, 0x8001);
    EXPECT_EQ(c.halted, 0) << "flags 0: not halted, whatever follows the block";
    EXPECT_EQ(c.R, 0x85);
    EXPECT_EQ(c.IM, 1);
    EXPECT_EQ(c.tstate, 10000u);
    EXPECT_EQ(c.WZ, 0x5A5A);
    EXPECT_EQ(BorderColour(*m), 3);
    // Each address shows the fill of its page: 0x50 is page 5, 0x76 is page 2 and 0xC0 is page 0.
    EXPECT_EQ(m->memory.map.readByte(0x4000), 0x50);
    EXPECT_EQ(m->memory.map.readByte(0x8000), 0x76);
    EXPECT_EQ(m->memory.map.readByte(0xC000), 0xC0);
}

TEST(Szx, HaltedPcPointsPastTheHalt) {
    auto m = PoweredOn(Model48K);
    SzxOpened opened;
    // Flags value 2 marks the CPU as halted. The file's PC of 0x8001 comes back one lower.
    ASSERT_TRUE(LoadSzx(*m, whole48K(2).f, opened));
    EXPECT_EQ(m->cpu.halted, 1);
    EXPECT_EQ(m->cpu.PC, 0x8000) << "this core keeps PC on the HALT";
}

TEST(Szx, OlderVersionsAndOddValues) {
    // Version 1.3: bytes 35-36 are no MEMPTR.
    SzxBuilder old(2, 3);
    Bytes r = z80rBody();
    // 0xFFFFFF is far past any frame, so the loader must bring the T-state back below frameLength.
    r[29] = 0xFF, r[30] = 0xFF, r[31] = 0xFF; // T-state far beyond the frame
    old.block("Z80R", r).block("SPCR", spcrBody(1, 0x13));
    // Pages are written out of order, each filled with its own number, so a misplaced page shows
    // up.
    for (uint8_t p : {5, 2, 0, 1, 3, 4, 6, 7}) old.page(p, p);
    Bytes ay(18, 0xFF);
    // Byte 1 selects register 16, which no valid register has. Every register byte from 2 onwards
    // is 0xFF, so the masks show in the values read back.
    ay[0] = 0, ay[1] = 16; // no valid register selected
    old.block("AY\0\0", ay);
    auto m = PoweredOn(Model48K);
    SzxOpened opened;
    ASSERT_TRUE(LoadSzx(*m, old.f, opened));
    EXPECT_EQ(m->model, Model128);
    EXPECT_EQ(m->cpu.WZ, 0);
    EXPECT_LT(m->cpu.tstate, m->timing.frameLength);
    EXPECT_FALSE(opened.warnings.empty());
    // 0x13 has 3 in its low three bits, so bank 3 lands in slot 3.
    EXPECT_EQ(m->memory.map.page[3], 3) << "0x7FFD applied as a port write";
    EXPECT_EQ(m->ports.ay[1], 0x0F) << "registers masked to their width";
    EXPECT_EQ(m->ports.ay[8], 0x1F);
    EXPECT_EQ(m->ports.ay[0], 0xFF);
}

// Every lie refuses the whole file and leaves the machine as it was.
TEST(Szx, RefusesBlocksThatLie) {
    const Bytes good = whole48K().f;
    // Overwrites bytes in place, so the file keeps its length and only the named field changes.
    auto replace = [&](size_t at, const Bytes& with) {
        Bytes f = good;
        std::copy(with.begin(), with.end(), f.begin() + long(at));
        return f;
    };
    // Offsets of the first three blocks. The header is 8 bytes, so CRTR starts at 8, Z80R at 8 + 8
    // + 36 = 52 and SPCR at 52 + 8 + 37 = 97. The SPCR case rewrites the length field at 101.
    const size_t crtr = 8, z80r = crtr + 8 + 36, spcr = z80r + 8 + 37;
    struct Case {
        const char* what;
        Bytes file;
    };
    const std::vector<Case> cases = {
        {"no file", {}},
        {"another magic", replace(0, {'Z', 'X', 'S', 'X'})},
        {"major version 2", replace(4, {2})},
        {"a machine this program does not have", replace(6, {10})},
        {"a block running past the end", replace(spcr + 4, {0xFF, 0xFF, 0, 0})},
        {"a block header cut short",
         [&] {
             Bytes f = good;
             // Three trailing bytes cannot make the 8-byte header of another block.
             f.insert(f.end(), {'A', 'Y', 0});
             return f;
         }()},
        {"a processor block shorter than its registers", SzxBuilder(1)
                                                             .block("Z80R", Bytes(36, 0))
                                                             .block("SPCR", spcrBody(0))
                                                             .page(5, 0)
                                                             .page(2, 0)
                                                             .page(0, 0)
                                                             .f},
        {"a creator block shorter than its name",
         [&] {
             SzxBuilder b(1);
             b.block("CRTR", Bytes(20, 0)).block("Z80R", z80rBody()).block("SPCR", spcrBody(0));
             return b.page(5, 0).page(2, 0).page(0, 0).f;
         }()},
        {"an uncompressed page one byte short",
         [&] {
             SzxBuilder b(1);
             b.block("Z80R", z80rBody()).block("SPCR", spcrBody(0)).page(5, 0).page(2, 0);
             // The page number is 0 here and the data is one byte short: 3 + 16383 bytes of body.
             return b.block("RAMP", Bytes(3 + kPageSize - 1, 0)).f;
         }()},
        {"a compressed page that is no zlib stream",
         [&] {
             SzxBuilder b(1);
             b.block("Z80R", z80rBody()).block("SPCR", spcrBody(0)).page(5, 0).page(2, 0);
             // Begins like a zlib stream but carries no valid data after the header.
             Bytes body = {1, 0, 0, 0x78, 0xDA, 1, 2, 3, 4, 5};
             return b.block("RAMP", body).f;
         }()},
        {"a compressed page that inflates short",
         [&] {
             SzxBuilder b(1);
             b.block("Z80R", z80rBody()).block("SPCR", spcrBody(0)).page(5, 0).page(2, 0);
             Bytes body = {1, 0, 0};
             // The data is a valid zlib stream, but it inflates to 16383 bytes, one short of a
             // page.
             const Bytes packed = DeflateZlib(Bytes(kPageSize - 1, 9));
             body.insert(body.end(), packed.begin(), packed.end());
             return b.block("RAMP", body).f;
         }()},
        {"no processor block",
         SzxBuilder(1).block("SPCR", spcrBody(0)).page(5, 0).page(2, 0).page(0, 0).f},
        {"no ULA block",
         SzxBuilder(1).block("Z80R", z80rBody()).page(5, 0).page(2, 0).page(0, 0).f},
        {"a RAM page missing", SzxBuilder(1)
                                   .block("Z80R", z80rBody())
                                   .block("SPCR", spcrBody(0))
                                   .page(5, 0)
                                   .page(2, 0)
                                   .f},
        {"a 128 without page 7",
         [&] {
             // Machine id 2 is a 128, which needs all eight pages. Pages 0 to 6 are present and
             // page 7 is not.
             SzxBuilder b(2);
             b.block("Z80R", z80rBody()).block("SPCR", spcrBody(0));
             for (uint8_t p = 0; p < 7; ++p) b.page(p, p);
             return b.f;
         }()},
        {"a tape block whose data runs past it",
         [&] {
             SzxBuilder b = whole48K();
             Bytes t(28, 0);
             // The block claims 100 data bytes, but the body holds only its 28-byte header.
             t[8] = 100; // 100 bytes of data, none there
             return b.block("TAPE", t).f;
         }()},
        {"a tape that does not inflate",
         [&] {
             SzxBuilder b = whole48K();
             Bytes t(28, 0);
             t[2] = 3, t[4] = 50, t[8] = 4;
             // The four data bytes the length field claims are present, but they do not inflate.
             t.insert(t.end(), {0x78, 0xDA, 0xFF, 0xFF});
             return b.block("TAPE", t).f;
         }()},
        {"a disk name running past its block",
         [&] {
             SzxBuilder b = whole48K();
             return b.block("DSK\0", {0, 0, 0, 200, 0, 0, 0, 'a'}).f;
         }()},
    };
    for (const Case& c : cases) {
        auto m = Booted(Model128);
        Scramble(*m, 99);
        // A copy of the whole store before loading, so that any partial write by a refused file
        // shows up.
        const auto memory = m->memory.store.bytes;
        const uint16_t pc = m->cpu.PC;
        SzxOpened opened;
        // Each case starts from a scrambled, booted 128, so a load that changes anything is seen
        // in model, PC or RAM.
        EXPECT_FALSE(LoadSzx(*m, c.file, opened)) << c.what;
        EXPECT_EQ(m->model, Model128) << c.what;
        EXPECT_EQ(m->cpu.PC, pc) << c.what;
        EXPECT_TRUE(m->memory.store.bytes == memory) << c.what;
    }
    auto m = PoweredOn(Model48K);
    SzxOpened opened;
    // The unchanged file must load, so each refusal above comes from its own change.
    EXPECT_TRUE(LoadSzx(*m, good, opened)) << "the file the cases were made from is whole";
}

TEST(Szx, TapeAndPositionTravelWithTheSnapshot) {
    auto m = Booted(Model48K);
    Bytes tap;
    for (uint8_t block = 0; block < 4; ++block) {
        // Each TAP block is 5 bytes: a length of 3, flag 0xFF, one data byte and its checksum 0xFF
        // ^ block. The blocks start at offsets 0, 5, 10 and 15.
        tap.insert(tap.end(), {3, 0, 0xFF, block, uint8_t(0xFF ^ block)});
    }
    ASSERT_TRUE(InsertTapFile(*m, std::span<const uint8_t>(tap)));
    m->tape.tapeLoaded = true;
    m->tape.tap.position = 10; // the third block's length field
    const Bytes file = BuildSzx(*m);
    auto back = PoweredOn(Model48K);
    SzxOpened opened;
    ASSERT_TRUE(LoadSzx(*back, file, opened));
    EXPECT_TRUE(opened.tapeInserted);
    EXPECT_TRUE(back->tape.tapeLoaded);
    EXPECT_EQ(Bytes(back->tape.tap.data().begin(), back->tape.tap.data().end()), tap);
    EXPECT_EQ(back->tape.tap.position, 10u);
}

TEST(Szx, Plus3DisksTravelWithTheSnapshot) {
    auto m = Booted(ModelPlus3);
    const Bytes disk = ReadBytes(CorpusPath("software/msnampac_a358e68.dsk"));
    // The comparison below uses disk, which this call never touches.
    Bytes image = disk;
    AttachMemoryImage(m->diskState, 1, image);
    m->diskState.bTwoDrives = true;
    // Bit 3 of 0x1FFD is the one checked again on the loaded machine.
    PortWrite(*m, 0x1FFD, 0x08); // motor on
    const Bytes file = BuildSzx(*m);
    auto back = PoweredOn(ModelPlus3);
    SzxOpened opened;
    ASSERT_TRUE(LoadSzx(*back, file, opened));
    EXPECT_TRUE(opened.plus3Block);
    EXPECT_EQ(opened.driveCount, 2);
    // The image was attached to drive 1, so drive 0 is reported empty and drive 1 carries it
    // embedded.
    EXPECT_FALSE(opened.disks[0].present);
    ASSERT_TRUE(opened.disks[1].embedded);
    EXPECT_EQ(Bytes(opened.disks[1].image.span().begin(), opened.disks[1].image.span().end()),
              disk);
    EXPECT_EQ(back->ports.pagingPlus3 & 0x08, 0x08);
}

// Through the file door: the creator for Properties, the open-failure notice
// for a lying file, one clear notice for a recording that cannot be played,
// and Save As by extension.
TEST(SzxDoor, OpensSavesAndRefuses) {
    // Saves and reopens through the file door, with every host notice captured. Any notice after a
    // clean save and open counts as a failure.
    ScratchDir dir;
    Spectrum s(Model128, Rig::Booted);
    NoticeLog notices;
    s.host = notices.host();
    FileContext c{*s.m, s.host, s.settings, s.files, {}};
    const std::string saved = (dir.path / "state.szx").string();
    ASSERT_TRUE(SaveFileAs(c, saved, 0)) << notices.only();
    ASSERT_TRUE(OpenFileByName(c, saved, 0)) << notices.only();
    EXPECT_EQ(s.files.details.creator.rfind("quib ", 0), 0u);
    EXPECT_EQ(notices.only(), "");

    Bytes lying = ReadBytes(saved);
    // Dropping the last byte leaves a page cut short. Opening must fail, post a notice and keep
    // the machine's memory as it was.
    lying.resize(lying.size() - 1);
    ASSERT_TRUE(WriteFileAtomically(dir.path / "lying.szx", std::span<const uint8_t>(lying)));
    const auto memory = s.m->memory.store.bytes;
    EXPECT_FALSE(OpenFileByName(c, (dir.path / "lying.szx").string(), 0));
    EXPECT_NE(notices.only().find("Unable to open file"), std::string::npos);
    EXPECT_TRUE(s.m->memory.store.bytes == memory);

    // Cleared so that the count below covers only the recording's notices.
    notices.texts.clear();
    const Bytes external = {'R', 'Z', 'X', '!', 0, 13,  0,   0,   0,   0,   0x30, 27, 0,
                            0,   0,   1,   0,   0, 0,   's', 'z', 'x', 0,   10,   0,  0,
                            0,   1,   2,   3,   4, 'a', '.', 's', 'z', 'x', 0};
    ASSERT_TRUE(WriteFileAtomically(dir.path / "ext.rzx", std::span<const uint8_t>(external)));
    // The recording names a snapshot kept outside it. Opening fails with exactly one notice that
    // says so.
    EXPECT_FALSE(OpenFileByName(c, (dir.path / "ext.rzx").string(), 0));
    ASSERT_EQ(notices.texts.size(), 1u) << notices.only();
    EXPECT_NE(notices.only().find("snapshot in a file of its own"), std::string::npos);
}

} // namespace
} // namespace quib::test
