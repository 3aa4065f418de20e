/*
 * Round-trip and layout checks for the RIFF "SNAP" container. Files are built through the Desk
 * fixture (BuildRiff or SaveRiff), or by hand with RiffWriter through Form and Fmtz. They are then
 * loaded with LoadRiff into a second Desk, usually configured as a different model, and the tests
 * compare machine state, logged notices and the auto-start callback counters. Dirty gives every
 * saved part of the state a distinctive value, so anything the round trip drops shows up as a
 * mismatch. Layout is checked as text through ChunkList and Ids, and the damage tests patch bytes
 * at offsets found with RiffChunks::OpenForm.
 */
#include "files/riff_container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>

#include "disk/disk_image.h"
#include "files/riff_form.h"
#include "machine/ports.h"
#include "tests/disk/disk_fixture.h"
#include "tests/files/riff_fixture.h"
#include "tests/files/zip_fixture.h"
#include "tests/host/temp_dir.h"

namespace quib {
namespace {

using test::ChunkList;
using test::Desk;

// Each notice text is compared whole against NoticeLog::only(); when one load raises several
// notices, the log joins them with " | " in the order they are checked, as the "everything at
// once" case shows.
constexpr const char* kMinorWarning =
    "WARNING: Unsupported minor file version.\n\nThe file you have selected, was created by a "
    "later version of quib and may fail to load.";
constexpr const char* kMajorError = "ERROR: Unsupported major file version.";
constexpr const char* kModelError = "ERROR: Unsupported ZX Spectrum model required.";
constexpr const char* kHardwareError = "ERROR: Unsupported hardware required.";
constexpr const char* kCompressionError = "ERROR: Unsupported compression method.";
constexpr const char* kCrcError = "ERROR: Invalid compressed data--CRC error.";

// Offsets in a file as BuildRiff lays it out: the form header, then "fmtz".
constexpr size_t kFmtzData = 20;

// Skips the 12-byte form header ("RIFF", size, form type) and strips each "=size" from ChunkList's
// output, so "fmtz=8 rZ80=33" becomes "fmtz rZ80" and the modifier cases can ignore chunk sizes.
std::string Ids(std::span<const uint8_t> file) {
    return std::regex_replace(ChunkList(file.subspan(12)), std::regex("=[0-9]+"), "");
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// n must be at least 23, because the signature string is copied over the first 23 bytes of the
// sample content; the rest stays as generated, so two calls with the same n give equal images.
std::vector<uint8_t> FakeDsk(size_t n) {
    std::vector<uint8_t> image = test::SampleContent(n, 11);
    std::memcpy(image.data(), "MV - CPCEMU Disk-File\r\n", 23);
    return image;
}

// Returns a fresh copy each call, so tests can compare a loaded tape's bytes against it directly.
std::vector<uint8_t> SomeTap() {
    // Two blocks: a 19-byte header and a data block.
    static const uint8_t kTap[] = {19,  0,   0,  3,  'L', 'O',  'A', 'D', 'E',  'R', ' ', ' ',
                                   ' ', ' ', 10, 0,  0,   0x80, 0,   0,   0x5A, 12,  0,   0xFF,
                                   0,   17,  34, 51, 68,  85,   102, 119, 136,  153, 0x42};
    return {std::begin(kTap), std::end(kTap)};
}

// The model plus the bytes Dirty writes to the 128 paging port (0x7FFD) and the +2A/+3 paging port
// (0x1FFD); models that lack a port ignore its value.
struct Dirt {
    MachineModel model;
    uint8_t paging128;
    uint8_t pagingPlus3;
};

// Puts every part of the state the container keeps into an unusual condition.
void Dirty(Desk& d, const Dirt& dirt, bool withComments) {
    MachineState& m = d.m;
    // All eight banks are filled, even on 48K models where only banks 0, 2 and 5 are saved.
    // Offsets with bit 12 set are zero, so each bank mixes zero runs with varied bytes; for
    // example, bank 1 at offset 1 holds 37 + 7 + 0 = 44.
    for (int bank = 0; bank < 8; ++bank) {
        uint8_t* p = m.memory.store.page(bank);
        for (uint32_t i = 0; i < kPageSize; ++i)
            p[i] = (i & 0x1000) ? 0 : uint8_t(bank * 37 + i * 7 + (i >> 8));
    }
    // Both paging writes come after memory and before nothing else that pages. The 0x7FFD write is
    // last among them because the dirt values set the lock bit, and the round-trip test shows that
    // a locked machine ignores later paging writes.
    if (m.model >= ModelPlus2A) PortWrite(m, 0x1FFD, dirt.pagingPlus3);
    if (m.model >= Model128) {
        PortWrite(m, 0xFFFD, 0x0B);
        // Gives AY registers 0 to 15 the distinct values 0xA0, 0xA3, and so on, then leaves
        // register 11 selected, so aySelect and all sixteen registers are checked after loading.
        for (unsigned r = 0; r < 16; ++r) {
            PortWrite(m, 0xFFFD, uint8_t(r));
            PortWrite(m, 0xBFFD, uint8_t(0xA0 + r * 3));
        }
        PortWrite(m, 0xFFFD, 0x0B);
        PortWrite(m, 0x7FFD, dirt.paging128);
    }
    PortWrite(m, 0x00FE, 0x15);
    // Keyboard rows get values that differ per row, masked to the low five bits.
    for (int row = 0; row < 8; ++row) m.keyboard.rows[row].store(uint8_t((row * 3) & 0x1F));

    Z80State& s = m.cpu;
    // Every register pair gets a different value, so a swapped or dropped field fails the vector
    // comparison in the round-trip test.
    s.AF = 0x1234, s.BC = 0x2345, s.DE = 0x3456, s.HL = 0x4567;
    s.AF_ = 0x5678, s.BC_ = 0x6789, s.DE_ = 0x789A, s.HL_ = 0x89AB;
    s.IX = 0x9ABC, s.IY = 0xABCD, s.PC = 0xBCDE, s.SP = 0xCDEF;
    s.I = 0x3F, s.R = 0xA5, s.rBit7 = 0x80, s.IFF1 = 1, s.IFF2 = 0, s.IM = 2;
    // The round trip expects this count back unchanged, so it must stay inside every tested
    // model's frame.
    s.tstate = 12345;

    const std::vector<uint8_t> tap = SomeTap();
    SetTapeBytes(m.tape.tap, tap);
    // A position partway into the tape, which the loaded machine must report unchanged.
    m.tape.tap.position = 26, m.tape.tap.remaining = 7;
    m.tape.tapeLoaded = true;

    // The same bytes go into the Desk's disk buffer and into drive 0 of diskState;
    // TheDiskAttachedIsTheOneInDriveA shows the drive's copy is the one saved.
    d.setDisk(FakeDsk(5000));
    d.diskLoaded = true;
    AttachMemoryImage(m.diskState, 0, d.diskImage.image());

    // Whether the comment field is empty depends on withComments, so both an empty and a filled
    // comment are put through the round trip.
    d.details = {"Manic Miner", "(c) 1983 Someone", "1983",
                 "Arcade",      "miner, caverns",   withComments ? "Willy's first outing" : ""};
}

TEST(RiffContainer, EveryModelReopensIdentically) {
    const Dirt dirts[] = {
        {Model48K, 0, 0},          {ModelPlus, 0, 0},
        {Model128, 0x3E, 0}, // locked, 48 BASIC ROM, shadow screen, bank 6
        {ModelPentagon, 0x3E, 0},  {ModelPlus2, 0x3E, 0},
        {ModelPlus2A, 0x28, 0x07}, // special paging 4 7 6 3, locked
        {ModelPlus3, 0x3B, 0x0C},  // ROM 3, bank 3, shadow screen, motor on, locked
    };
    for (const Dirt& dirt : dirts) {
        // Level 0 stores chunks raw (compression 0xFFFF in "fmtz"); the other levels deflate
        // (compression 8). Level 3 is also the run with an empty comment.
        for (uint32_t level : {0u, 3u, 9u}) {
            SCOPED_TRACE(std::string(ModelName(dirt.model)) + " level " + std::to_string(level));
            Desk a(dirt.model);
            a.settings.dwCompression = level;
            Dirty(a, dirt, level != 3);

            test::TempDir dir;
            const auto path = dir.path / "game.zxs";
            // SaveRiff writes to disk; the bytes are then read back and loaded from memory.
            ASSERT_TRUE(SaveRiff(a.context(), path, 0));
            const std::vector<uint8_t> file = ReadFile(path);

            // Configured as something else, so the file alone decides.
            Desk b(dirt.model == ModelPlus3 ? Model48K : ModelPlus3);
            ASSERT_TRUE(b.load(file));
            // A faithful round trip raises no notice at all.
            EXPECT_EQ(b.log.only(), "");
            const MachineState& x = a.m;
            const MachineState& y = b.m;
            EXPECT_EQ(y.model, x.model);
            EXPECT_EQ(y.iZXModel, b.m.iZXModel); // the configured model stays

            const Z80State &s = x.cpu, &t = y.cpu;
            EXPECT_EQ(
                std::vector<uint32_t>({t.AF, t.BC, t.DE, t.HL, t.AF_, t.BC_, t.DE_, t.HL_, t.IX,
                                       t.IY, t.PC, t.SP, t.I, t.R, t.IFF1, t.IFF2, t.IM, t.tstate}),
                std::vector<uint32_t>({s.AF, s.BC, s.DE, s.HL, s.AF_, s.BC_, s.DE_, s.HL_, s.IX,
                                       s.IY, s.PC, s.SP, s.I, s.R, s.IFF1, s.IFF2, s.IM,
                                       s.tstate}));
            // rBit7 is checked against the fixed value 0x80 rather than compared with the saved
            // machine.
            EXPECT_EQ(t.rBit7, 0x80);

            const bool has128 = x.model >= Model128;
            for (int bank = 0; bank < 8; ++bank) {
                // On 48K-family models only banks 0, 2 and 5 are written ("ram0 ram2 ram5" in
                // ChunksWrittenPerModel), so the other banks are not compared.
                if (!has128 && bank != 0 && bank != 2 && bank != 5) continue;
                EXPECT_EQ(
                    std::memcmp(x.memory.store.page(bank), y.memory.store.page(bank), kPageSize), 0)
                    << "bank " << bank;
            }
            for (int slot = 0; slot < 4; ++slot)
                EXPECT_EQ(y.memory.map.page[slot], x.memory.map.page[slot]) << "slot " << slot;
            EXPECT_EQ(y.screenOffset, x.screenOffset);
            EXPECT_EQ(y.ports.ula, x.ports.ula);
            EXPECT_EQ(y.ports.paging128, x.ports.paging128);
            EXPECT_EQ(y.ports.pagingPlus3, x.ports.pagingPlus3);
            if (has128) {
                EXPECT_EQ(y.ports.aySelect, x.ports.aySelect);
                EXPECT_EQ(y.ports.ay, x.ports.ay);
                EXPECT_EQ(y.sound.ay.regs, x.ports.ay); // the generator follows the registers
                // Still locked: a paging write changes nothing.
                const auto before = b.m.memory.map;
                PortWrite(b.m, 0x7FFD, 0x07);
                for (int slot = 0; slot < 4; ++slot)
                    EXPECT_EQ(b.m.memory.map.page[slot], before.page[slot]);
            }
            for (int row = 0; row < 8; ++row)
                EXPECT_EQ(y.keyboard.rows[row].load(), x.keyboard.rows[row].load());

            EXPECT_TRUE(y.tape.tapeLoaded);
            EXPECT_EQ(y.tape.tap.position, 26u);
            EXPECT_EQ(y.tape.tap.remaining, 7u);
            EXPECT_EQ(std::vector<uint8_t>(y.tape.tap.data().begin(), y.tape.tap.data().end()),
                      SomeTap());
            EXPECT_TRUE(b.diskLoaded);
            const std::span<const uint8_t> disk = DiskImageBytes(y.diskState, 0);
            EXPECT_EQ(std::vector<uint8_t>(disk.begin(), disk.end()), FakeDsk(5000));
            EXPECT_EQ(b.details, a.details);
            // Loading a full state must not call autoLoadTape or autoBootDisk;
            // MediaWithoutStateStartsLikeAnOpenedMedium covers the case where they are called.
            EXPECT_EQ(b.tapeAutoLoads + b.diskAutoBoots, 0); // a state is not started anew
        }
    }
}

TEST(RiffContainer, ChunksWrittenPerModel) {
    struct Case {
        MachineModel model;
        const char* chunks;
    };
    // Chunk order is fixed: the format chunk, registers, 48K ports, banks 0, 2 and 5, then the 128
    // port chunk and the remaining banks for 128-family models, a one-byte "r+3 " chunk on the +3,
    // and always a trailing INFO list, empty here because no details are set.
    const Case cases[] = {
        {Model48K, "fmtz=8 rZ80=33 r048=9 ram0=16384 ram2=16384 ram5=16384 LIST:INFO[]"},
        {ModelPlus, "fmtz=8 rZ80=33 r048=9 ram0=16384 ram2=16384 ram5=16384 LIST:INFO[]"},
        {Model128, "fmtz=8 rZ80=33 r048=9 ram0=16384 ram2=16384 ram5=16384 r128=18 "
                   "ram1=16384 ram3=16384 ram4=16384 ram6=16384 ram7=16384 LIST:INFO[]"},
        {ModelPlus3, "fmtz=8 rZ80=33 r048=9 ram0=16384 ram2=16384 ram5=16384 r128=18 "
                     "ram1=16384 ram3=16384 ram4=16384 ram6=16384 ram7=16384 r+3 =1 "
                     "LIST:INFO[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ModelName(c.model));
        Desk d(c.model);
        d.settings.dwCompression = 0;
        const std::vector<uint8_t> file = d.build();
        EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "SNAP");
        // The RIFF size field is little-endian and counts everything after its own 8 bytes, so it
        // equals the file size minus 8.
        EXPECT_EQ(file[4] | file[5] << 8 | file[6] << 16 | file[7] << 24, int(file.size() - 8));
        EXPECT_EQ(ChunkList(std::span(file).subspan(12)), c.chunks);
        // minor 0, major 1, the model, hardware 0, stored raw
        const uint8_t fmtz[8] = {0, 1, uint8_t(c.model), 0, 0, 0, 0xFF, 0xFF};
        EXPECT_EQ(std::memcmp(file.data() + kFmtzData, fmtz, 8), 0);
    }
}

TEST(RiffContainer, CompressedChunksHoldRecords) {
    Desk d(ModelPlus2);
    d.settings.dwCompression = 9;
    d.m.tape.tapeLoaded = true;
    SetTapeBytes(d.m.tape.tap, SomeTap());
    const std::vector<uint8_t> file = d.build();
    // Level 9 writes compression method 8 as the little-endian 16-bit value at bytes 6 and 7 of
    // "fmtz".
    EXPECT_EQ(file[kFmtzData + 6], 8);
    EXPECT_EQ(file[kFmtzData + 7], 0);
    const auto form = RiffChunks::OpenForm(file, "SNAP");
    ASSERT_TRUE(form);
    for (const char* id : {"ram0", "ram7", "tape"}) {
        SCOPED_TRACE(id);
        const RiffChunk* c = form->find(id);
        ASSERT_NE(c, nullptr);
        // The expected raw payload: for "tape" the record TapeRecord builds, for "ramN" bank N
        // itself, where N is the digit at id[3].
        std::vector<uint8_t> raw =
            std::string_view(id) == "tape"
                ? TapeRecord(d.m.tape.tap)
                : std::vector<uint8_t>(d.m.memory.store.page(id[3] - '0'),
                                       d.m.memory.store.page(id[3] - '0') + kPageSize);
        const auto field = [&](size_t at) {
            return uint32_t(c->data[at] | c->data[at + 1] << 8 | c->data[at + 2] << 16 |
                            uint32_t(c->data[at + 3]) << 24);
        };
        // Each compressed chunk starts with three little-endian 32-bit fields. The first is the
        // stream's offset within the chunk (12, right after the three fields; the damage test
        // pushes it far out), the second is the CRC-32 of the raw bytes, and the third is the raw
        // length.
        EXPECT_EQ(field(0), 12u);
        EXPECT_EQ(field(4), test::Crc32(raw));
        EXPECT_EQ(field(8), raw.size());
        // A loose bound on the compressed size; it allows for the 12-byte prefix and for the
        // 35-byte tape, which barely compresses.
        EXPECT_LT(c->data.size(), raw.size() + 100);
    }
}

TEST(RiffContainer, ModifierKeysDecideWhatIsWritten) {
    constexpr uint32_t kShift = ModLeftShift, kCtrl = ModCtrl;
    struct Case {
        const char* what;
        uint32_t keys;
        bool attachTapes;
        bool tapeLoaded;
        bool defaultTape;
        bool diskLoaded;
        const char* chunks;
    };
    const char* state = "fmtz rZ80 r048 ram0 ram2 ram5";
    // Read off the table: a plain save writes the state, plus tape and disk only when bAttachTapes
    // is on and the medium is loaded. Either shift writes "fmtz" and the media only. Ctrl alone
    // attaches the media even with attaching off and nothing loaded, but leaves out a tape whose
    // bytes were never set. Ctrl with shift acts as shift.
    const Case cases[] = {
        {"plain, attach on", 0, true, true, false, true, "S tape dsk0"},
        {"plain, attach off", 0, false, true, false, true, "S"},
        {"plain, nothing loaded", 0, true, false, false, false, "S"},
        {"shift: media only", kShift, true, true, false, true, "fmtz tape dsk0"},
        {"right shift", ModRightShift, true, false, false, false, "fmtz"},
        {"shift, attach off", kShift, false, true, false, true, "fmtz"},
        {"ctrl attaches anyway", kCtrl, false, false, false, false, "S tape dsk0"},
        {"ctrl, default tape", kCtrl, false, false, true, false, "S dsk0"},
        {"ctrl with shift is shift", kCtrl | kShift, false, false, false, false, "fmtz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk d(Model48K);
        d.modifiers = c.keys;
        d.settings.bAttachTapes = c.attachTapes;
        d.m.tape.tapeLoaded = c.tapeLoaded;
        if (!c.defaultTape) SetTapeBytes(d.m.tape.tap, SomeTap());
        d.diskLoaded = c.diskLoaded;
        // Disk bytes are always present; only diskLoaded decides whether a plain save attaches
        // them.
        d.setDisk(FakeDsk(3000));
        std::string expected = std::regex_replace(c.chunks, std::regex("S"), state);
        // The INFO list closes every file, whatever the keys.
        EXPECT_EQ(Ids(d.build()), expected + " LIST:INFO[]");
    }
}

TEST(RiffContainer, TheDiskAttachedIsTheOneInDriveA) {
    // Opened from a file, then replaced in the drive by a disk file inserted
    // by hand: the container must carry what the drive holds.
    Desk a(ModelPlus3);
    a.diskLoaded = true;
    a.setDisk(test::MakeDsk(40, 1));
    AttachMemoryImage(a.m.diskState, 0, a.diskImage.image());
    test::TempDir dir;
    std::vector<uint8_t> other = test::MakeDsk(40, 1);
    // The two images differ in this single byte, so the final comparison can only pass if the file
    // holds the replacement attached to drive 0, not the bytes left in the Desk's disk buffer.
    other[0x100 + 0x100 + 7] ^= 0xFF; // a byte of the first sector
    const auto path = dir.path / "other.dsk";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(other.data()), std::streamsize(other.size()));
    ASSERT_TRUE(AttachImageFile(a.m.diskState, 0, path));

    Desk b(Model48K);
    ASSERT_TRUE(b.load(a.build()));
    const std::span<const uint8_t> disk = DiskImageBytes(b.m.diskState, 0);
    EXPECT_EQ(std::vector<uint8_t>(disk.begin(), disk.end()), other);
}

TEST(RiffContainer, MediaWithoutStateStartsLikeAnOpenedMedium) {
    struct Case {
        const char* what;
        bool tape;
        bool disk;
        int tapeAutoLoads;
        int diskAutoBoots;
    };
    const Case cases[] = {
        {"tape", true, false, 1, 0},
        {"disk", false, true, 0, 1},
        {"both: the tape wins", true, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk a(Model128);
        // Left shift saves "fmtz" plus media only, with no machine state.
        a.modifiers = ModLeftShift;
        a.m.tape.tapeLoaded = c.tape;
        SetTapeBytes(a.m.tape.tap, SomeTap());
        a.diskLoaded = c.disk;
        a.setDisk(FakeDsk(3000));
        const std::vector<uint8_t> file = a.build();

        Desk b(ModelPlus3);
        b.m.cpu.PC = 0x1234;
        ASSERT_TRUE(b.load(file));
        // A state-less file starts its medium the way opening that medium would; when both are
        // present only the tape is auto-loaded.
        EXPECT_EQ(b.tapeAutoLoads, c.tapeAutoLoads);
        EXPECT_EQ(b.diskAutoBoots, c.diskAutoBoots);
        EXPECT_FALSE(b.lastUseConfiguredModel); // "fmtz" named the model
        EXPECT_EQ(b.m.model, Model128);
        EXPECT_EQ(b.m.tape.tapeLoaded, c.tape);
        EXPECT_EQ(b.diskLoaded, c.disk);
    }
}

// A container put together by hand: the form header and the given chunks.
std::vector<uint8_t>
Form(std::initializer_list<std::pair<std::string, std::vector<uint8_t>>> chunks,
     const char* type = "SNAP") {
    RiffWriter w(type);
    for (const auto& [id, data] : chunks) w.chunk(id, data);
    return w.finish();
}

// Builds the 8-byte "fmtz" payload with each 16-bit field little-endian, in the layout
// ChunksWrittenPerModel checks.
std::vector<uint8_t> Fmtz(uint8_t minor, uint8_t major, uint16_t model, uint16_t hardware,
                          uint16_t compression) {
    return {minor,
            major,
            uint8_t(model),
            uint8_t(model >> 8),
            uint8_t(hardware),
            uint8_t(hardware >> 8),
            uint8_t(compression),
            uint8_t(compression >> 8)};
}

TEST(RiffContainer, FormatChecksAndTheirMessages) {
    struct Case {
        const char* what;
        std::vector<uint8_t> fmtz;
        bool ok;
        std::string notices;
    };
    const std::string major = kMajorError;
    // Read off the table: a minor version above 1 only warns; a major version above 1, model 17,
    // non-zero hardware, and compression other than 8 or 0xFFFF each refuse the file; model 0 is
    // accepted. Every problem is reported, not just the first. A chunk shorter than 8 bytes loads
    // as if there were no "fmtz".
    const Case cases[] = {
        {"current", Fmtz(1, 1, 48, 0, 0xFFFF), true, ""},
        {"deflated", Fmtz(0, 1, 48, 0, 8), true, ""},
        {"later minor version", Fmtz(2, 1, 48, 0, 0xFFFF), true, kMinorWarning},
        {"later major version", Fmtz(0, 2, 48, 0, 0xFFFF), false, kMajorError},
        {"unknown model", Fmtz(0, 1, 17, 0, 0xFFFF), false, kModelError},
        {"model 0", Fmtz(0, 1, 0, 0, 0xFFFF), true, ""},
        {"hardware", Fmtz(0, 1, 48, 1, 0xFFFF), false, kHardwareError},
        {"compression 0", Fmtz(0, 1, 48, 0, 0), false, kCompressionError},
        {"everything at once", Fmtz(9, 9, 1000, 7, 1), false,
         std::string(kMinorWarning) + " | " + kMajorError + " | " + kModelError + " | " +
             kHardwareError + " | " + kCompressionError},
        {"short chunk: the rest as without one", {0, 1, 48}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk d(ModelPlus3);
        // On refusal the live model goes back to iZXModel, not to the model the machine had before
        // the load.
        d.m.model = ModelPentagon; // live model differs from the configured one
        const bool ok = d.load(Form({{"fmtz", c.fmtz}}));
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(d.log.only(), c.notices);
        if (!c.ok) {
            EXPECT_EQ(d.m.model, ModelPlus3); // reset to the configured model
        }
    }
}

TEST(RiffContainer, MinorVersionWarningCanBeSwitchedOff) {
    Desk d(Model48K);
    // With log.tick set, showing the warning clears bWarnOnMinorVersion, so loading the same file
    // again logs nothing.
    d.log.tick = true;
    const std::vector<uint8_t> file = Form({{"fmtz", Fmtz(2, 1, 16, 0, 0xFFFF)}});
    EXPECT_TRUE(d.load(file));
    EXPECT_EQ(d.log.only(), kMinorWarning);
    EXPECT_EQ(d.settings.bWarnOnMinorVersion, 0);
    d.log.texts.clear();
    EXPECT_TRUE(d.load(file));
    EXPECT_EQ(d.log.only(), "");
}

TEST(RiffContainer, NotASnapFormIsRefusedSilently) {
    const std::vector<uint8_t> good = Form({{"fmtz", Fmtz(0, 1, 48, 0, 0xFFFF)}});
    std::vector<uint8_t> otherType = Form({{"fmtz", Fmtz(0, 1, 48, 0, 0xFFFF)}}, "WAVE");
    std::vector<uint8_t> notRiff = good;
    notRiff[0] = 'X';
    // Covers a form of another type, a broken signature, a file of 11 bytes (one short of the
    // 12-byte form header) and an empty file. Each is refused without a notice, and PC shows the
    // machine was not touched.
    for (const auto& file :
         {otherType, notRiff, std::vector<uint8_t>(good.begin(), good.begin() + 11),
          std::vector<uint8_t>{}}) {
        Desk d(Model48K);
        d.m.cpu.PC = 0x4321;
        EXPECT_FALSE(d.load(file));
        EXPECT_EQ(d.log.only(), "");
        EXPECT_EQ(d.m.cpu.PC, 0x4321); // untouched
    }
}

// A state chunk set without "fmtz": the configured model decides the family.
TEST(RiffContainer, FileWithoutFormatTakesItsModelFromTheChunks) {
    struct Case {
        MachineModel configured;
        bool with128;
        MachineModel expected;
    };
    // With "r128" present, a 48K-family configured model becomes its 128-family counterpart (48K
    // to 128; Plus and +3 to +2). Without it, the 128-family models fall back to 48K-family ones.
    // Pentagon stays Pentagon either way, and iZXModel is never changed.
    const Case cases[] = {
        {Model48K, true, Model128},
        {ModelPlus, true, ModelPlus2},
        {ModelPlus3, true, ModelPlus2},
        {ModelPentagon, true, ModelPentagon},
        {Model128, false, Model48K},
        {ModelPlus3, false, ModelPlus},
        {ModelPentagon, false, ModelPentagon},
    };
    const std::vector<uint8_t> regs(33, 0);
    std::vector<uint8_t> r128(18, 0);
    r128[0] = 0x30; // 48 BASIC, locked
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ModelName(c.configured)) + (c.with128 ? " r128" : ""));
        Desk d(c.configured);
        const std::vector<uint8_t> file =
            c.with128 ? Form({{"rZ80", regs}, {"r128", r128}}) : Form({{"rZ80", regs}});
        ASSERT_TRUE(d.load(file));
        EXPECT_EQ(d.m.model, c.expected);
        EXPECT_EQ(d.m.iZXModel, c.configured);
        EXPECT_EQ(d.m.memory.map.page[0], kBasicRomPage);
        if (c.with128) {
            EXPECT_EQ(d.m.ports.paging128, 0x30);
            // Asks for bank 3 in the top slot with bit 4 set; slot 3 stays on bank 0 because the
            // loaded paging byte has the lock bit set.
            PortWrite(d.m, 0x7FFD, 0x10 | 3);
            EXPECT_EQ(d.m.memory.map.page[3], 0); // locked
        }
    }
}

TEST(RiffContainer, ADamagedTStateCountStaysInsideTheFrame) {
    Desk d(Model48K);
    std::vector<uint8_t> regs(33, 0);
    // Bytes 29 to 32 of "rZ80" hold the little-endian t-state count; 0xFFFFFFFF must be brought
    // inside the frame, not kept as is.
    regs[29] = regs[30] = regs[31] = regs[32] = 0xFF;
    ASSERT_TRUE(d.load(Form({{"rZ80", regs}})));
    EXPECT_LT(d.m.cpu.tstate, d.m.timing.frameLength);
}

TEST(RiffContainer, DamagedChunksNeverReachBeyondThemselves) {
    Desk a(Model128);
    a.settings.dwCompression = 0;
    Dirty(a, {Model128, 0x07, 0}, true);
    const std::vector<uint8_t> good = a.build();
    const auto form = RiffChunks::OpenForm(good, "SNAP");
    const auto offsetOf = [&](const char* id) {
        // Returns the offset of the chunk's 8-byte header, that is, its data pointer minus 8, so
        // +4 and +5 address the low bytes of the size field.
        return size_t(form->find(id)->data.data() - good.data()) - 8;
    };

    // "ram3" declared 100 bytes: too short for a bank, and the walk goes on
    // from where its size says it ends, in the middle of the old data.
    std::vector<uint8_t> shortBank = good;
    // The size was 16384 (bytes 00 40 00 00); writing 100 and 0 makes it 100. The bank is refused
    // as short, and the walk resumes 100 bytes into its old data, so ram4, ram6 and ram7, which
    // follow ram3, are lost as well.
    shortBank[offsetOf("ram3") + 4] = 100, shortBank[offsetOf("ram3") + 5] = 0;
    // The file cut inside "ram6": its size field points far past the end.
    std::vector<uint8_t> cut(good.begin(), good.begin() + offsetOf("ram6") + 8 + 5000);

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::vector<int> unchanged; // banks left as they were
    };
    const Case cases[] = {
        {"short chunk", shortBank, {3, 4, 6, 7}},
        {"file cut off", cut, {6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk b(Model128);
        for (int bank = 0; bank < 8; ++bank)
            std::memset(b.m.memory.store.page(bank), 0xEE, kPageSize);
        ASSERT_TRUE(b.load(c.file));
        for (int bank = 0; bank < 8; ++bank) {
            const bool kept =
                std::find(c.unchanged.begin(), c.unchanged.end(), bank) != c.unchanged.end();
            const uint8_t* p = b.m.memory.store.page(bank);
            if (kept) {
                EXPECT_EQ(std::count(p, p + kPageSize, 0xEE), kPageSize) << "bank " << bank;
            } else {
                EXPECT_EQ(std::memcmp(p, a.m.memory.store.page(bank), kPageSize), 0)
                    << "bank " << bank;
            }
        }
    }
}

TEST(RiffContainer, DamagedCompressedChunksAreReportedAndTheLoadGoesOn) {
    Desk a(Model48K);
    a.settings.dwCompression = 6;
    a.m.tape.tapeLoaded = true;
    SetTapeBytes(a.m.tape.tap, SomeTap());
    // A uniform bank compresses to a short stream, which keeps the patched offsets within the
    // chunk.
    std::memset(a.m.memory.store.page(2), 0x77, kPageSize);
    const std::vector<uint8_t> good = a.build();
    const auto form = RiffChunks::OpenForm(good, "SNAP");
    const auto dataOf = [&](const char* id) {
        return size_t(form->find(id)->data.data() - good.data());
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::string notice;
    };
    const Case cases[] = {
        {"bank CRC", [&](std::vector<uint8_t>& f) { f[dataOf("ram2") + 4] ^= 1; }, kCrcError},
        {"bank stream offset far out",
         [&](std::vector<uint8_t>& f) { f[dataOf("ram2") + 3] = 0x7F; },
         "ERROR: Invalid compressed data--Format violated."},
        {"tape length of 4 GB",
         [&](std::vector<uint8_t>& f) {
             // Sets the tape's raw-length field to 0xFFFFFFFF.
             for (int i = 8; i < 12; ++i) f[dataOf("tape") + i] = 0xFF;
         },
         "ERROR: Invalid compressed data--Length error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = good;
        c.damage(file);
        Desk b(Model48K);
        // Each damage costs only its own chunk: the load still succeeds with one notice, and PC
        // shows the register chunk was applied.
        EXPECT_TRUE(b.load(file));
        EXPECT_EQ(b.log.only(), c.notice);
        EXPECT_EQ(b.m.cpu.PC, a.m.cpu.PC);
    }
}

TEST(RiffContainer, InfoListIsReadWhateverElseItHolds) {
    RiffWriter w("SNAP");
    w.chunk("fmtz", Fmtz(0, 1, 16, 0, 0xFFFF));
    // The "adtl" list comes first and holds an INAM, so a reader that took the first list or any
    // INAM would load "No".
    w.beginList("adtl"); // another list type first
    w.chunk("INAM", std::vector<uint8_t>{'N', 'o', 0});
    w.endList();
    w.beginList("INFO");
    w.chunk("ISFT", std::vector<uint8_t>{'x', 0});
    w.chunk("ICMT", std::vector<uint8_t>{'a', 'b', 'c'}); // no terminator
    w.chunk("INAM", std::vector<uint8_t>{'G', 'a', 'm', 'e', 0, 'z', 'z'});
    w.endList();
    Desk d(Model48K);
    d.details.genre = "left over";
    ASSERT_TRUE(d.load(w.finish()));
    // Strings stop at their first NUL ("Game", not "Game\0zz"), an unterminated one is taken whole
    // ("abc"), ISFT is not read into the details, and fields the file lacks are emptied, clearing
    // "left over".
    EXPECT_EQ(d.details, (FileDetails{"Game", "", "", "", "", "abc"}));
}

TEST(RiffContainer, SaveReplacesTheOldFileOnlyWhenWhole) {
    test::TempDir dir;
    Desk d(Model48K);
    d.details.name = "new";
    const auto path = dir.path / "game.zxs";
    test::WriteText(path, "old contents");
    ASSERT_TRUE(SaveRiff(d.context(), path, 0));
    // The old, shorter contents are replaced entirely by the exact bytes BuildRiff gives.
    EXPECT_EQ(ReadFile(path), d.build());

    // A folder in the way: the save fails and leaves it alone.
    const auto blocked = dir.path / "folder.zxs";
    std::filesystem::create_directory(blocked);
    test::WriteText(blocked / "inside", "x");
    EXPECT_FALSE(SaveRiff(d.context(), blocked, 0));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    EXPECT_FALSE(SaveRiff(d.context(), dir.path / "missing" / "game.zxs", 0));
    // No temporary file left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                            std::filesystem::directory_iterator()),
              2);
}

} // namespace
} // namespace quib
