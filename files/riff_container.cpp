/*
 * Reads and writes the program's RIFF "SNAP" container. BuildRiff emits an "fmtz" header, then,
 * unless Shift is held, the CPU, ULA, memory-bank and paging chunks the model needs, then tape and
 * disk records and an INFO list of the descriptive texts; bank and media chunks are deflated when
 * the compression setting is above zero. LoadRiff reads the same header to refuse what it cannot
 * run, resets into the saved or a fitting model, restores banks before paging and registers, and
 * then attaches media and details, starting media through the RiffContext callbacks when the file
 * holds no machine state.
 */
#include "files/riff_container.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/atomic_file.h"
#include "disk/disk_image.h"
#include "files/deflate.h"
#include "files/riff_form.h"
#include "files/snapshot_machine.h"
#include "files/zip_archive.h"
#include "host/notice.h"
#include "machine/ports.h"
#include "machine/reset.h"
#include "sound/ay.h"

namespace quib {

namespace {

constexpr std::string_view kMinorVersionWarning =
    "WARNING: Unsupported minor file version.\n\nThe file you have selected, was created by a "
    "later version of quib and may fail to load.";
constexpr std::string_view kMajorVersionError = "ERROR: Unsupported major file version.";
constexpr std::string_view kModelError = "ERROR: Unsupported ZX Spectrum model required.";
constexpr std::string_view kHardwareError = "ERROR: Unsupported hardware required.";
constexpr std::string_view kCompressionError = "ERROR: Unsupported compression method.";

// The "fmtz" compression value for chunks stored as they are; also what a file without "fmtz"
// reads as.
constexpr uint16_t kStoredRaw = 0xFFFF;
constexpr uint16_t kDeflated = 8;

// 12 register pairs of 2 bytes (24), then I, R, IFF1, IFF2 and IM (5), then a 4-byte T-state
// count: 33 bytes.
constexpr size_t kZ80ChunkSize = 33;
// The ULA port byte followed by the 8 keyboard rows.
constexpr size_t k48ChunkSize = 9;
// The 128 paging byte, the selected AY register and the 16 AY registers: 2 + 16 = 18 bytes.
constexpr size_t k128ChunkSize = 18;

// Indexed by bank number, so kBankChunks[5] names bank 5.
constexpr const char* kBankChunks[8] = {"ram0", "ram1", "ram2", "ram3",
                                        "ram4", "ram5", "ram6", "ram7"};

// The infos in the order they are written.
struct InfoField {
    FourCC id;
    // A pointer to member lets BuildRiff and LoadRiff share this one table for writing and reading
    // each text.
    std::string FileDetails::*text;
};
constexpr InfoField kInfoFields[] = {
    {"INAM", &FileDetails::name},         {"ICOP", &FileDetails::copyright},
    {"ICRD", &FileDetails::creationDate}, {"IGNR", &FileDetails::genre},
    {"IKEY", &FileDetails::keywords},     {"ICMT", &FileDetails::comments},
};

// All multi-byte values in the container are little-endian.
void put16(uint8_t* at, uint16_t v) {
    at[0] = uint8_t(v), at[1] = uint8_t(v >> 8);
}
void put32(uint8_t* at, uint32_t v) {
    put16(at, uint16_t(v)), put16(at + 2, uint16_t(v >> 16));
}
uint16_t get16(const uint8_t* at) {
    return uint16_t(at[0] | at[1] << 8);
}
uint32_t get32(const uint8_t* at) {
    return uint32_t(get16(at)) | uint32_t(get16(at + 2)) << 16;
}

// What "fmtz" says; a file without it reads as these defaults.
struct Format {
    uint8_t minor = 0;
    uint8_t major = 1;
    uint16_t model = 0;
    uint16_t hardware = 0;
    uint16_t compression = kStoredRaw;
};

// Layout: minor, major, then model, hardware and compression as 16-bit values at offsets 2, 4 and
// 6.
std::array<uint8_t, 8> formatBytes(const Format& f) {
    std::array<uint8_t, 8> b{};
    b[0] = f.minor, b[1] = f.major;
    put16(&b[2], f.model), put16(&b[4], f.hardware), put16(&b[6], f.compression);
    return b;
}

// Fixed-size chunks are read over what the fields hold already, so that a
// short chunk changes only the fields it has and never reads beyond itself.
template <size_t N> void overlay(std::array<uint8_t, N>& fields, const RiffChunk* chunk) {
    // A missing chunk leaves every field as it was; a longer chunk contributes only its first N
    // bytes.
    if (chunk) std::memcpy(fields.data(), chunk->data.data(), std::min(N, chunk->data.size()));
}

std::array<uint8_t, kZ80ChunkSize> z80Bytes(const Z80State& s) {
    std::array<uint8_t, kZ80ChunkSize> b{};
    const uint16_t pairs[12] = {s.AF,  s.BC,  s.DE, s.HL, s.AF_, s.BC_,
                                s.DE_, s.HL_, s.IX, s.IY, s.PC,  s.SP};
    for (int i = 0; i < 12; ++i) put16(&b[2 * i], pairs[i]);
    b[24] = s.I, b[25] = s.R, b[26] = s.IFF1, b[27] = s.IFF2, b[28] = s.IM;
    put32(&b[29], s.tstate);
    return b;
}

void setZ80(Z80State& s, const std::array<uint8_t, kZ80ChunkSize>& b) {
    uint16_t* pairs[12] = {&s.AF,  &s.BC,  &s.DE, &s.HL, &s.AF_, &s.BC_,
                           &s.DE_, &s.HL_, &s.IX, &s.IY, &s.PC,  &s.SP};
    for (int i = 0; i < 12; ++i) *pairs[i] = get16(&b[2 * i]);
    // R's top bit is also kept apart in rBit7.
    s.I = b[24], s.R = b[25], s.rBit7 = s.R & 0x80;
    s.IFF1 = b[26], s.IFF2 = b[27], s.IM = b[28];
    s.tstate = get32(&b[29]);
    s.halted = 0; // PC is on the HALT, which runs again
}

std::array<uint8_t, k48ChunkSize> ula48Bytes(const MachineState& m) {
    std::array<uint8_t, k48ChunkSize> b{};
    b[0] = m.ports.ula;
    for (int row = 0; row < 8; ++row) b[1 + row] = m.keyboard.rows[row].load();
    return b;
}

std::array<uint8_t, k128ChunkSize> ay128Bytes(const MachineState& m) {
    std::array<uint8_t, k128ChunkSize> b{};
    b[0] = m.ports.paging128, b[1] = m.ports.aySelect;
    std::copy(m.ports.ay.begin(), m.ports.ay.end(), b.begin() + 2);
    return b;
}

// The 128-type model a 128 state runs on when the file names no model.
MachineModel modelFor128State(MachineModel configured) {
    // A configured 48K gives Model128, a configured +3 gives ModelPlus2, and the three 128-type
    // models keep themselves.
    switch (configured) {
    case Model128:
    case ModelPentagon:
    case ModelPlus2: return configured;
    case Model48K: return Model128;
    default: return ModelPlus2; // +, +2A, +3
    }
}

// Writes chunks, deflated when a level is given.
struct ChunkStore {
    RiffWriter& w;
    const Host& host;
    int level; // 0: raw

    bool put(FourCC id, std::span<const uint8_t> data) {
        // Level 0 writes the data as it is and cannot fail.
        if (level == 0) {
            w.chunk(id, data);
            return true;
        }
        std::vector<uint8_t> record(DeflateCapacity(data.size()));
        const size_t used = DeflateBlock(host, data, record, level);
        // A zero length means compression failed; the caller then abandons the whole container.
        if (used == 0) return false;
        // mediaContent reads this length back from offset 8 to size its output.
        put32(record.data() + 8, uint32_t(data.size())); // the reader checks the length
        w.chunk(id, std::span(record).first(used));
        return true;
    }
};

// A media chunk's content: as stored, or the inflated record. A failed
// inflate has shown its notice; what it produced is used.
PaddedBytes mediaContent(const Host& host, const RiffChunk& chunk, bool compressed) {
    if (!compressed) return PaddedBytes::CopyOf(chunk.data);
    // Records shorter than 12 bytes declare nothing and inflate into an empty buffer; a larger
    // declared length is capped by InflateLimit of the stored size.
    const uint32_t declared = chunk.data.size() >= 12 ? get32(chunk.data.data() + 8) : 0;
    PaddedBytes out(size_t(std::min<uint64_t>(declared, InflateLimit(chunk.data.size()))));
    InflateRecord(host, chunk.data, out.span());
    return out;
}

void loadBank(const Host& host, MachineState& m, const RiffChunks& form, int bank,
              bool compressed) {
    // A missing bank chunk leaves the page as the reset left it.
    const RiffChunk* chunk = form.find(kBankChunks[bank]);
    if (!chunk) return;
    const std::span<uint8_t> page(m.memory.store.page(bank), kPageSize);
    if (compressed) {
        InflateRecord(host, chunk->data, page);
    } else if (chunk->data.size() >= kPageSize) {
        std::memcpy(page.data(), chunk->data.data(), kPageSize);
    }
}

std::string infoText(std::span<const uint8_t> data) {
    // Text ends at the first zero byte, or at the chunk's end when it has none.
    const auto end = std::find(data.begin(), data.end(), uint8_t{0});
    return {data.begin(), end};
}

} // namespace

std::optional<std::vector<uint8_t>> BuildRiff(const RiffContext& c, uint32_t modifiers) {
    const MachineState& m = c.m;
    // Shift writes media and details only; Ctrl counts only without Shift.
    const bool mediaOnly = ShiftHeld(modifiers);
    const bool attachAnyway = CtrlHeld(modifiers) && !mediaOnly;
    // The setting is capped at 9, so 12 deflates at level 9 and 0 stores everything raw.
    const int level = int(std::min<uint32_t>(c.settings.dwCompression, 9));

    RiffWriter w("SNAP");
    Format format;
    format.minor = c.diskLoaded ? 1 : 0;
    format.model = uint16_t(m.model);
    format.compression = level ? kDeflated : kStoredRaw;
    w.chunk("fmtz", formatBytes(format));

    ChunkStore store{w, c.host, level};
    const auto bank = [&](int n) {
        return store.put(kBankChunks[n], std::span(m.memory.store.page(n), kPageSize));
    };
    if (!mediaOnly) {
        w.chunk("rZ80", z80Bytes(m.cpu));
        w.chunk("r048", ula48Bytes(m));
        // Banks 0, 2 and 5 are written for every model; this and the tests below rely on the order
        // of the MachineModel values.
        if (!bank(0) || !bank(2) || !bank(5)) return {};
        if (m.model >= Model128) {
            w.chunk("r128", ay128Bytes(m));
            for (int n : {1, 3, 4, 6, 7}) {
                if (!bank(n)) return {};
            }
        }
        if (m.model >= ModelPlus2A) w.chunk("r+3 ", std::array<uint8_t, 1>{m.ports.pagingPlus3});
    }

    const bool attach = c.settings.bAttachTapes != 0;
    // The tape goes in when it came from a file and bAttachTapes is on, or on Ctrl when it is not
    // the default tape.
    if ((m.tape.tapeLoaded && attach) || (attachAnyway && !IsDefaultTape(m.tape.tap))) {
        if (!store.put("tape", TapeRecord(m.tape.tap))) return {};
    }
    // DiskInDriveA gives the drive's current image, falling back to the buffer only for an empty
    // drive.
    const std::span<const uint8_t> disk = DiskInDriveA(m.diskState, c.diskImage);
    if ((c.diskLoaded && attach) || (attachAnyway && DiskImageKind(disk) != DiskFormat::None)) {
        if (!store.put("dsk0", disk)) return {};
    }

    // The INFO list is written even when every text is empty; empty texts get no chunk.
    w.beginList("INFO");
    for (const InfoField& field : kInfoFields) {
        const std::string& text = c.details.*field.text;
        if (text.empty()) continue;
        // The text with its terminating zero.
        w.chunk(field.id,
                std::span(reinterpret_cast<const uint8_t*>(text.c_str()), text.size() + 1));
    }
    w.endList();
    return w.finish();
}

bool SaveRiff(const RiffContext& c, const std::filesystem::path& fileName, uint32_t modifiers) {
    const std::optional<std::vector<uint8_t>> file = BuildRiff(c, modifiers);
    // When BuildRiff fails nothing is written and the existing file stays as it was.
    return file && WriteFileAtomically(fileName, std::span<const uint8_t>(*file));
}

bool LoadRiff(RiffContext& c, std::span<const uint8_t> source) {
    const std::optional<RiffChunks> form = RiffChunks::OpenForm(source, "SNAP");
    // Anything that is not a "SNAP" form returns here with the machine untouched.
    if (!form) return false;
    MachineState& m = c.m;
    const Host& host = c.host;

    // Starting from the defaults means a missing or short "fmtz" reads as version 1.0, no model,
    // no extra hardware, stored raw.
    std::array<uint8_t, 8> fmtz = formatBytes(Format{});
    overlay(fmtz, form->find("fmtz"));
    const Format f{fmtz[0], fmtz[1], get16(&fmtz[2]), get16(&fmtz[4]), get16(&fmtz[6])};
    bool refused = false;
    // A newer minor version only warns; loading goes on.
    if (f.minor > 1) ShowNotice(host, kMinorVersionWarning, &c.settings.bWarnOnMinorVersion);
    // Every check runs before refusing, so each unsupported field shows its own notice.
    if (f.major > 1) ShowNotice(host, kMajorVersionError), refused = true;
    if (f.model != 0 && !IsKnownModel(f.model)) ShowNotice(host, kModelError), refused = true;
    if (f.hardware != 0) ShowNotice(host, kHardwareError), refused = true;
    if (f.compression != kStoredRaw && f.compression != kDeflated) {
        ShowNotice(host, kCompressionError), refused = true;
    }
    if (refused) {
        m.model = m.iZXModel;
        ResetCommand(m);
        return false;
    }
    const bool compressed = f.compression == kDeflated;

    // 0 when the chunk is missing or empty, which for "r+3 " leaves the +3 paging at 0.
    const auto chunkByte = [&](FourCC id) {
        const RiffChunk* chunk = form->find(id);
        return chunk && !chunk->data.empty() ? chunk->data[0] : uint8_t{0};
    };
    const bool modelSet = f.model != 0;
    uint8_t plus3Paging = 0;
    if (modelSet) {
        // The +3 paging byte is read now but applied only after all banks are loaded.
        if (f.model >= ModelPlus2A) plus3Paging = chunkByte("r+3 ");
        m.model = f.model;
        ResetCommand(m);
        MapPage(m.memory, 0, kBasicRomPage);
    }

    // Without "rZ80" the file is treated as media only, and the tape or disk is started below.
    const bool hasState = form->find("rZ80") != nullptr;
    if (hasState) {
        for (int n : {0, 2, 5}) loadBank(host, m, *form, n, compressed);
        const RiffChunk* r128 = form->find("r128");
        if (!r128) {
            // With neither a model nor "r128", the machine is set up for a 48K state on the
            // configured model.
            if (!modelSet) ResetFor48KSnapshot(m);
        } else {
            if (!modelSet) {
                m.model = modelFor128State(m.iZXModel);
                ResetCommand(m);
            }
            // Seeded from the current ports so that a short "r128" keeps the registers it lacks.
            std::array<uint8_t, k128ChunkSize> ay = ay128Bytes(m);
            overlay(ay, r128);
            for (int n : {1, 3, 4, 6, 7}) loadBank(host, m, *form, n, compressed);
            RestorePagingLatches(m, ay[0], plus3Paging);
            m.ports.aySelect = ay[1];
            // Each AY register keeps only the bits kAyWriteMasks allows for it.
            for (unsigned r = 0; r < 16; ++r) m.ports.ay[r] = ay[2 + r] & kAyWriteMasks[r];
            ResetAy(m.sound.ay, m.ports.ay.data());
        }
        std::array<uint8_t, kZ80ChunkSize> regs = z80Bytes(m.cpu);
        overlay(regs, form->find("rZ80"));
        setZ80(m.cpu, regs);
        // A saved machine sits between frames; a damaged count far beyond the
        // frame would stall the machine for thousands of frames.
        if (m.cpu.tstate >= m.timing.frameLength) m.cpu.tstate %= m.timing.frameLength;
        if (const RiffChunk* r048 = form->find("r048")) {
            std::array<uint8_t, k48ChunkSize> ula = ula48Bytes(m);
            overlay(ula, r048);
            // The ULA byte goes through PortWrite so that the border and other port effects follow
            // it.
            PortWrite(m, 0x00FE, ula[0]);
            for (int row = 0; row < 8; ++row) m.keyboard.rows[row].store(ula[1 + row]);
        }
    }

    const RiffChunk* tape = form->find("tape");
    // False when there is no tape chunk or SetTapeRecord rejects the record.
    m.tape.tapeLoaded =
        tape && SetTapeRecord(m.tape.tap, mediaContent(host, *tape, compressed).span());
    // When "fmtz" named a model, the tape loads on that model rather than the configured one.
    if (!hasState && tape && c.autoLoadTape) c.autoLoadTape(!modelSet);

    const RiffChunk* disk = form->find("dsk0");
    c.diskLoaded = disk != nullptr;
    if (disk) {
        c.diskImage.bytes = mediaContent(host, *disk, compressed);
        AttachMemoryImage(m.diskState, 0, c.diskImage.image());
        // A tape takes precedence: the disk boots only when the file holds neither state nor tape.
        if (!hasState && !tape && c.autoBootDisk) c.autoBootDisk();
    }

    // Cleared first so that texts of the previous file never remain; a file without INFO leaves
    // all of them empty.
    c.details = FileDetails{};
    if (const std::optional<RiffChunks> info = form->findList("INFO")) {
        for (const InfoField& field : kInfoFields) {
            if (const RiffChunk* chunk = info->find(field.id))
                c.details.*field.text = infoText(chunk->data);
        }
    }
    return true;
}

} // namespace quib
