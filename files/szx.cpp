/*
 * Loads and saves SZX snapshots: an 8-byte header followed by tagged blocks. Loading runs in two
 * steps. stage walks every block into a Staged record, checking sizes and inflating pages and
 * images, and can fail without touching the machine. commit then resets into the chosen model and
 * restores RAM, paging, border, AY, processor and tape. Saving appends blocks in a fixed order,
 * and closeBlock patches each block's size once its body is written. Warnings, disk images and
 * drive data reach the caller through SzxOpened.
 */
#include "files/szx.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "files/file_bytes.h"
#include "files/snapshot_machine.h"
#include "files/zlib_stream.h"
#include "machine/ports.h"
#include "machine/reset.h"
#include "sound/ay.h"
#include "tape/tape_deck.h"
#include "tape/tzx_image.h"
#include "tape/tzx_player.h"

#ifndef QUIB_VERSION_MAJOR
// Without a version from the build, the creator block records 0.0.
#define QUIB_VERSION_MAJOR 0
#define QUIB_VERSION_MINOR 0
#endif

namespace quib {

namespace {

constexpr size_t kFileHeaderSize = 8;
constexpr size_t kBlockHeaderSize = 8;
// The minor version written; the loader reads the flags, WZ and Q fields only when the minor is 1,
// 4 and 5 or higher, and this writer fills all three.
constexpr uint8_t kWrittenMinor = 5;

// A 32-byte name, then two version words.
constexpr size_t kCreatorFixed = 36;
constexpr size_t kCreatorNameSize = 32;
constexpr size_t kZ80RSize = 37;
constexpr size_t kSpcrSize = 8;
// A flags word and a page byte come before the page data.
constexpr size_t kRampFixed = 3;
constexpr size_t kAySize = 18;
constexpr size_t kKeybSize = 5;
constexpr size_t kJoySize = 6;
constexpr size_t kPlus3Size = 2;
constexpr size_t kDskFixed = 7;
// Block index word, flags word, inflated size dword, stored length dword, then a 16-byte extension
// field.
constexpr size_t kTapeFixed = 28;
constexpr size_t kB128Fixed = 10;

// Embedded tapes and disks larger than this are no Spectrum media.
constexpr size_t kMaxEmbedded = size_t(16) << 20;

// Bits of the flags byte at offset 34 of the Z80R body.
constexpr uint8_t kFlagSuppressInterrupt = 1;
constexpr uint8_t kFlagHalted = 2;
constexpr uint8_t kFlagFset = 4;

constexpr uint16_t kRampCompressed = 1;
constexpr uint16_t kDskCompressed = 1, kDskEmbedded = 2;
constexpr uint16_t kTapeEmbedded = 1, kTapeCompressed = 2;
constexpr uint32_t kB128TrdosPaged = 4;

// Packs four characters little-endian, so an id compares directly with a dword read from the file.
// Shorter names are padded with zero bytes, as in "AY\0\0".
constexpr uint32_t blockId(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) | uint32_t(uint8_t(name[1])) << 8 |
           uint32_t(uint8_t(name[2])) << 16 | uint32_t(uint8_t(name[3])) << 24;
}

constexpr uint32_t kCrtr = blockId("CRTR");
constexpr uint32_t kZ80R = blockId("Z80R");
constexpr uint32_t kSpcr = blockId("SPCR");
constexpr uint32_t kRamp = blockId("RAMP");
constexpr uint32_t kAy = blockId("AY\0\0");
constexpr uint32_t kKeyb = blockId("KEYB");
constexpr uint32_t kJoy = blockId("JOY\0");
constexpr uint32_t kPlus3 = blockId("+3\0\0");
constexpr uint32_t kDsk = blockId("DSK\0");
constexpr uint32_t kTape = blockId("TAPE");
constexpr uint32_t kRom = blockId("ROM\0");
constexpr uint32_t kB128 = blockId("B128");

// Machine ids of the header.
constexpr uint8_t kId16K = 0, kId48K = 1, kId128 = 2, kIdPlus2 = 3, kIdPlus2A = 4, kIdPlus3 = 5,
                  kIdPlus3e = 6, kIdPentagon = 7, kId48KNtsc = 15;

// An unknown id refuses the file. The 16K, NTSC 48K and +3e ids map to the nearest model with a
// warning. A 48K id keeps a configured Plus.
std::optional<MachineModel> modelOfId(uint8_t id, MachineModel configured,
                                      std::vector<std::string>& warnings) {
    switch (id) {
    case kId16K: warnings.push_back("A 16K snapshot: it runs on a 48K."); return Model48K;
    case kId48KNtsc:
        warnings.push_back("A snapshot of an NTSC 48K: it runs on a 48K at 50 Hz.");
        return Model48K;
    case kId48K: return configured == ModelPlus ? ModelPlus : Model48K;
    case kId128: return Model128;
    case kIdPlus2: return ModelPlus2;
    case kIdPlus2A: return ModelPlus2A;
    case kIdPlus3e:
        warnings.push_back("A snapshot of a +3e: it runs on a +3 with the standard ROMs.");
        return ModelPlus3;
    case kIdPlus3: return ModelPlus3;
    case kIdPentagon: return ModelPentagon;
    default: return std::nullopt;
    }
}

// The 128-type models and the Pentagon have their own ids; every other model, the Plus included,
// is saved as a 48K.
uint8_t idOfModel(MachineModel model) {
    switch (model) {
    case Model128: return kId128;
    case ModelPlus2: return kIdPlus2;
    case ModelPlus2A: return kIdPlus2A;
    case ModelPlus3: return kIdPlus3;
    case ModelPentagon: return kIdPentagon;
    default: return kId48K;
    }
}

bool is128Type(MachineModel model) {
    return model >= Model128;
}

// The RAM pages a model's snapshot must hold, as a bit mask.
uint8_t requiredPages(uint8_t id, MachineModel model) {
    // Page 5 alone for a 16K file, pages 5, 2 and 0 (mask 0x25) for a 48K, and all eight for a
    // 128-type.
    if (id == kId16K) return 1 << 5;
    return is128Type(model) ? 0xFF : uint8_t(1 << 5 | 1 << 2 | 1 << 0);
}

// The late-timing switch of the machine; the header's flag bit 0.
bool usesLateTimings(const MachineState& m) {
    return m.bLateTiming;
}

// Everything a file holds, decoded and checked before the machine is touched.
struct Staged {
    uint8_t minor = 0;
    uint8_t id = 0;
    MachineModel model = Model48K;
    std::optional<std::array<uint8_t, kZ80RSize>> z80r;
    std::optional<std::array<uint8_t, kSpcrSize>> spcr;
    // All eight pages start zeroed; commit copies out only those marked in pagesPresent.
    std::vector<uint8_t> ram = std::vector<uint8_t>(8 * kPageSize, 0);
    // Bit n is set once page n has been read; stage requires every bit of requiredPages.
    uint8_t pagesPresent = 0;
    std::optional<std::array<uint8_t, kAySize>> ay;

    bool tapePresent = false;
    // The index of the tape block under the head, as stored in the file.
    uint16_t tapeBlock = 0;
    std::vector<uint8_t> tapeBytes; // embedded image
    std::string tapeExtension;      // lower case
    std::string tapeFileName;       // linked file
};

std::string textOf(std::span<const uint8_t> bytes) {
    // The text stops at the first NUL, so a padded fixed-size field yields just its text; with no
    // NUL the whole span is taken.
    std::string s(bytes.begin(), bytes.end());
    const size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
}

std::string lowerCase(std::string s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    return s;
}

// A stored image: as it is, or inflated to its stated size.
std::optional<std::vector<uint8_t>> storedImage(std::span<const uint8_t> data, bool compressed,
                                                uint32_t inflatedSize) {
    // Uncompressed data is taken whole, and the stated size is ignored.
    if (!compressed) return std::vector<uint8_t>(data.begin(), data.end());
    // The stated size is checked before any allocation, so a huge value reserves nothing.
    if (inflatedSize > kMaxEmbedded) return std::nullopt;
    std::vector<uint8_t> out(inflatedSize);
    if (!InflateExactly(data, out)) return std::nullopt;
    return out;
}

// One block's body; false when it lies.
bool readBlock(Staged& s, SzxOpened& opened, uint32_t id, std::span<const uint8_t> body) {
    const FileBytes b(body);
    // A block shorter than its fixed part fails the whole file; an unknown id is accepted and
    // skipped.
    switch (id) {
    case kCrtr: {
        if (body.size() < kCreatorFixed) return false;
        // Name up to its NUL, then the words at 32 and 34 as major.minor; a name with words 1 and
        // 5 gives "name 1.5".
        opened.creator = textOf(body.first(kCreatorNameSize)) + " " + std::to_string(b.word(32)) +
                         "." + std::to_string(b.word(34));
        return true;
    }
    case kZ80R:
        if (body.size() < kZ80RSize) return false;
        s.z80r.emplace();
        // Only the first 37 bytes are kept, so a longer body is tolerated.
        std::copy_n(body.begin(), kZ80RSize, s.z80r->begin());
        return true;
    case kSpcr:
        if (body.size() < kSpcrSize) return false;
        s.spcr.emplace();
        std::copy_n(body.begin(), kSpcrSize, s.spcr->begin());
        return true;
    case kRamp: {
        if (body.size() < kRampFixed) return false;
        const bool compressed = b.word(0) & kRampCompressed;
        const uint8_t page = b.at(2);
        const std::span<const uint8_t> data = body.subspan(kRampFixed);
        // An uncompressed page must be exactly 16 KB; a compressed one must inflate into a 16 KB
        // buffer.
        if (!compressed && data.size() != kPageSize) return false;
        std::vector<uint8_t> bytes(kPageSize);
        if (compressed) {
            if (!InflateExactly(data, bytes)) return false;
        } else {
            std::copy(data.begin(), data.end(), bytes.begin());
        }
        // A page outside the model, such as page 7 in a 48K file, brings a warning and is skipped
        // without failing the file.
        const bool known =
            page < 8 && (is128Type(s.model) || (requiredPages(s.id, s.model) >> page) & 1);
        if (!known) {
            opened.warnings.push_back("RAM page " + std::to_string(page) +
                                      " is not part of the model: left out.");
            return true;
        }
        std::copy(bytes.begin(), bytes.end(), s.ram.begin() + std::ptrdiff_t(page * kPageSize));
        s.pagesPresent |= uint8_t(1 << page);
        return true;
    }
    case kAy:
        if (body.size() < kAySize) return false;
        s.ay.emplace();
        std::copy_n(body.begin(), kAySize, s.ay->begin());
        return true;
    case kKeyb:
    case kJoy:
        // Host-input preferences; nothing of the machine.
        return body.size() >= (id == kKeyb ? kKeybSize - 1 : kJoySize);
    case kPlus3:
        if (body.size() < kPlus3Size) return false;
        opened.plus3Block = true;
        opened.driveCount = b.at(0);
        return true;
    case kDsk: {
        if (body.size() < kDskFixed) return false;
        const uint16_t flags = b.word(0);
        const uint8_t drive = b.at(2);
        const uint32_t length = b.dword(3);
        // Compared against what remains after the fixed part, which was checked first, so the
        // subtraction cannot underflow.
        if (length > body.size() - kDskFixed) return false;
        const std::span<const uint8_t> data = body.subspan(kDskFixed, length);
        if (drive >= kDriveCount) {
            opened.warnings.push_back("A disk for a drive the +3 does not have: left out.");
            return true;
        }
        SzxDisk& disk = opened.disks[drive];
        // The slot is cleared first, so a second DSK block for the same drive replaces the first.
        disk = SzxDisk{};
        disk.present = true;
        if (flags & kDskEmbedded) {
            // The image's own size is not stored; it inflates as far as it goes.
            std::optional<std::vector<uint8_t>> image;
            if (flags & kDskCompressed) {
                // No inflated size is stored, so the disk inflates until its data ends, up to
                // kMaxEmbedded.
                image = InflateWhole(data, kMaxEmbedded);
            } else {
                image.emplace(data.begin(), data.end());
            }
            if (!image) return false;
            disk.embedded = true;
            disk.image = PaddedBytes::CopyOf(*image);
        } else {
            disk.fileName = textOf(data);
        }
        return true;
    }
    case kTape: {
        if (body.size() < kTapeFixed) return false;
        const uint16_t flags = b.word(2);
        const uint32_t inflated = b.dword(4);
        const uint32_t length = b.dword(8);
        if (length > body.size() - kTapeFixed) return false;
        const std::span<const uint8_t> data = body.subspan(kTapeFixed, length);
        s.tapePresent = true;
        s.tapeBlock = b.word(0);
        if (flags & kTapeEmbedded) {
            std::optional<std::vector<uint8_t>> image =
                storedImage(data, flags & kTapeCompressed, inflated);
            if (!image) return false;
            s.tapeBytes = std::move(*image);
            // The extension field sits at offset 12 and is lower-cased, so "TZX" matches "tzx".
            s.tapeExtension = lowerCase(textOf(body.subspan(12, 16)));
        } else {
            s.tapeFileName = textOf(data);
        }
        return true;
    }
    case kRom:
        opened.warnings.push_back(
            "The snapshot was taken with a custom ROM; it runs with the standard ROM and may "
            "not continue as it was.");
        return true;
    case kB128:
        // Bit 2 of the first dword marks TR-DOS paged in; a shorter body is accepted without a
        // warning.
        if (body.size() >= kB128Fixed && (b.dword(0) & kB128TrdosPaged))
            opened.warnings.push_back("The snapshot was taken inside TR-DOS, which this program "
                                      "does not have; it may not continue.");
        return true;
    default: return true; // a block of hardware this program does not have
    }
}

// Reads the header and every block into `s`. False for no SZX file or a lying block.
bool stage(Staged& s, SzxOpened& opened, const MachineState& m, std::span<const uint8_t> file) {
    const FileBytes f(file);
    // The magic must be present and the major version must be 1.
    if (file.size() < kFileHeaderSize || std::memcmp(file.data(), "ZXST", 4) != 0) return false;
    if (f.at(4) != 1) return false;
    s.minor = f.at(5);
    s.id = f.at(6);
    const std::optional<MachineModel> model = modelOfId(s.id, m.iZXModel, opened.warnings);
    if (!model) return false;
    s.model = *model;
    // Bit 0 of the flags byte is the late-timing switch, and commit applies it.
    opened.lateTimings = f.at(7) & 1;

    size_t at = kFileHeaderSize;
    // Each block is an id dword and a size dword, followed by its body. A cut-short header or a
    // size past the end fails the file. For example, a 100-byte file with a block at 8 stating
    // size 90 needs 106 bytes and is refused.
    while (at < file.size()) {
        if (file.size() - at < kBlockHeaderSize) return false;
        const uint32_t id = f.dword(at);
        const uint32_t size = f.dword(at + 4);
        const size_t body = at + kBlockHeaderSize;
        // Comparing against the bytes left avoids overflow in body + size.
        if (size > file.size() - body) return false;
        if (!readBlock(s, opened, id, file.subspan(body, size))) return false;
        at = body + size;
    }
    const uint8_t required = requiredPages(s.id, s.model);
    // Z80R and SPCR are both mandatory, so a file that ends right after its header passes the loop
    // but fails here.
    return s.z80r && s.spcr && (s.pagesPresent & required) == required;
}

// The tape block under the head, as the snapshot's block index.
uint16_t tapBlockIndex(const TapeImage& tape) {
    const std::vector<TapBlock> blocks = TapBlocks(tape);
    uint16_t index = 0;
    for (size_t i = 0; i < blocks.size() && i < 0xFFFF; ++i)
        if (blocks[i].offset <= tape.position) index = uint16_t(i);
    return index;
}

uint16_t tzxBlockIndex(const TzxImage& tzx) {
    const std::vector<TzxBlock> blocks = TzxBlocks(tzx);
    uint16_t index = 0;
    for (size_t i = 0; i < blocks.size() && i < 0xFFFF; ++i)
        if (blocks[i].position <= tzx.position) index = uint16_t(i);
    return index;
}

void insertTape(MachineState& m, const Staged& s, SzxOpened& opened) {
    if (!s.tapePresent) return;
    // A linked tape file is only named in a warning; nothing is loaded from disk.
    if (s.tapeBytes.empty()) {
        opened.warnings.push_back("The snapshot names the tape file \"" + s.tapeFileName +
                                  "\", which it does not hold: no tape is inserted.");
        return;
    }
    if (s.tapeExtension == "tzx") {
        if (!InsertTzxFile(m, std::span<const uint8_t>(s.tapeBytes))) {
            opened.warnings.push_back("The snapshot's tape is damaged: no tape is inserted.");
            return;
        }
        const std::vector<TzxBlock> blocks = TzxBlocks(m.tape.tzx);
        // An index past the last block leaves the position as the insert set it.
        if (s.tapeBlock < blocks.size()) TzxSeek(m, blocks[s.tapeBlock].position, false);
        opened.tapeInserted = true;
        return;
    }
    // A "blk" tape is inserted as a TAP.
    if (s.tapeExtension == "tap" || s.tapeExtension == "blk") {
        if (!InsertTapFile(m, std::span<const uint8_t>(s.tapeBytes))) {
            opened.warnings.push_back("The snapshot's tape is damaged: no tape is inserted.");
            return;
        }
        EjectTzx(m);
        m.tape.tapeLoaded = true;
        const std::vector<TapBlock> blocks = TapBlocks(m.tape.tap);
        if (s.tapeBlock < blocks.size()) {
            m.tape.tap.position = blocks[s.tapeBlock].offset;
            m.tape.tap.remaining = 0;
        }
        opened.tapeInserted = true;
        return;
    }
    opened.warnings.push_back("The snapshot holds a tape of a kind (\"" + s.tapeExtension +
                              "\") this program does not play: no tape is inserted.");
}

void restoreProcessor(MachineState& m, const Staged& s, std::vector<std::string>& warnings) {
    const FileBytes r(*s.z80r);
    Z80State& c = m.cpu;
    // Each AF word holds F in its low byte and is split for SetAF.
    const uint16_t af = r.word(0), af_ = r.word(8);
    SetAF(c.AF, uint8_t(af >> 8), uint8_t(af));
    SetAF(c.AF_, uint8_t(af_ >> 8), uint8_t(af_));
    c.BC = r.word(2), c.DE = r.word(4), c.HL = r.word(6);
    c.BC_ = r.word(10), c.DE_ = r.word(12), c.HL_ = r.word(14);
    c.IX = r.word(16), c.IY = r.word(18), c.SP = r.word(20), c.PC = r.word(22);
    c.I = r.at(24), c.R = r.at(25), c.rBit7 = c.R & 0x80;
    c.IFF1 = r.at(26) ? 1 : 0, c.IFF2 = r.at(27) ? 1 : 0;
    c.IM = r.at(28) > 2 ? 2 : r.at(28);
    // Fields from later minor versions are read only when the header says they exist; older files
    // get zero flags, WZ and Q.
    const uint8_t flags = s.minor >= 1 ? r.at(34) : 0;
    c.WZ = s.minor >= 4 ? r.word(35) : 0;
    c.Q = (s.minor >= 5 && (flags & kFlagFset)) ? c.F() : 0;

    // The file's PC is past the HALT; this core keeps it on the HALT.
    c.halted = 0;
    if (flags & kFlagHalted) {
        const PageMap& map = m.memory.map;
        if (map.readByte(uint16_t(c.PC - 1)) == 0x76) {
            c.PC = uint16_t(c.PC - 1), c.halted = 1;
        } else if (map.readByte(c.PC) == 0x76) {
            c.halted = 1;
        }
    }

    // A stored 70500 in a 70000-state frame becomes 500.
    uint32_t t = r.dword(29);
    const FrameTiming& ft = m.timing;
    if (t >= ft.frameLength) {
        warnings.push_back("The snapshot's frame position lies outside the frame: taken modulo "
                           "the frame length.");
        t %= ft.frameLength;
    }
    c.tstate = t;
    // The INT the file says is still held, never longer than this ULA would
    // hold it. This core cannot hold an interrupt back for exactly one
    // instruction, so one the file blocks (after EI) is dropped instead.
    uint32_t hold = r.at(33);
    // left is what remains of the INT pulse at t: with intLength 32 at t 10, 22 remains, so a
    // stored hold of 30 becomes 22.
    const uint32_t left = t < ft.intLength ? ft.intLength - t : 0;
    hold = std::min(hold, left);
    // The interrupt stays pending only when some hold remains and the file does not block it while
    // interrupts are enabled.
    m.events.intPending = hold > 0 && !(flags & kFlagSuppressInterrupt && c.IFF1) ? 1 : 0;
}

void commit(MachineState& m, const Staged& s, SzxOpened& opened) {
    m.model = s.model;
    m.sltLevels = {};
    m.bLateTiming = opened.lateTimings; // the reset takes the timing from it
    // The model and the timing switch are set before the reset. RAM, latches and registers come
    // after it, so they are what remains.
    ResetCommand(m);
    for (int page = 0; page < 8; ++page) {
        // A 16K file restores page 5 alone; the other pages stay as the reset leaves them.
        if (!((requiredPages(s.id, s.model) | s.pagesPresent) >> page & 1)) continue;
        std::memcpy(m.memory.store.page(page), s.ram.data() + size_t(page) * kPageSize, kPageSize);
    }
    const std::array<uint8_t, kSpcrSize>& spcr = *s.spcr;
    if (is128Type(s.model)) {
        // The second latch is passed only from the +2A on; older 128-types get 0.
        const uint8_t plus3 = s.model >= ModelPlus2A ? spcr[2] : 0;
        RestorePagingLatches(m, spcr[1], plus3);
    }
    // The border colour comes from byte 0, and bits 3 and 4 come from the saved ULA byte.
    PortWrite(m, 0xFE, uint8_t((spcr[3] & 0x18) | (spcr[0] & 7)));

    if (s.ay && is128Type(s.model)) {
        m.ports.aySelect = (*s.ay)[1];
        // Each register is masked with kAyWriteMasks before ResetAy takes the whole set.
        for (unsigned r = 0; r < 16; ++r) m.ports.ay[r] = (*s.ay)[2 + r] & kAyWriteMasks[r];
        ResetAy(m.sound.ay, m.ports.ay.data());
    }
    // The processor comes after the paging, because the HALT check reads memory through the
    // restored map.
    restoreProcessor(m, s, opened.warnings);
    insertTape(m, s, opened);
}

// ---- writing ---------------------------------------------------------------

void putDword(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    // Little-endian, into bytes that already exist.
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Appends a block header and returns where its body starts.
size_t openBlock(std::vector<uint8_t>& out, uint32_t id) {
    const size_t at = out.size();
    // The size field is left zero for closeBlock to fill in.
    out.resize(at + kBlockHeaderSize, 0);
    putDword(out, at, id);
    return at + kBlockHeaderSize;
}

void closeBlock(std::vector<uint8_t>& out, size_t body) {
    // The size field sits 4 bytes before the body. The size is everything appended since
    // openBlock, so blocks cannot nest.
    putDword(out, body - 4, uint32_t(out.size() - body));
}

void appendWord(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
}

void appendDword(std::vector<uint8_t>& out, uint32_t v) {
    appendWord(out, uint16_t(v)), appendWord(out, uint16_t(v >> 16));
}

void writeCreator(std::vector<uint8_t>& out) {
    const size_t body = openBlock(out, kCrtr);
    static constexpr char kName[] = "quib";
    out.insert(out.end(), kName, kName + sizeof kName - 1);
    // The name is zero-padded to the 32-byte field.
    out.resize(body + kCreatorNameSize, 0);
    appendWord(out, QUIB_VERSION_MAJOR);
    appendWord(out, QUIB_VERSION_MINOR);
    closeBlock(out, body);
}

void writeProcessor(std::vector<uint8_t>& out, const MachineState& m) {
    const Z80State& c = m.cpu;
    const size_t body = openBlock(out, kZ80R);
    // F goes in the low byte and A in the high byte, the order the loader splits.
    appendWord(out, uint16_t(c.F() | c.A() << 8));
    appendWord(out, c.BC), appendWord(out, c.DE), appendWord(out, c.HL);
    // AF_ keeps A low and F high as SetAF builds it, so its bytes are swapped into the file's
    // order.
    appendWord(out, uint16_t(c.AF_ >> 8 | (c.AF_ & 0xFF) << 8));
    appendWord(out, c.BC_), appendWord(out, c.DE_), appendWord(out, c.HL_);
    appendWord(out, c.IX), appendWord(out, c.IY), appendWord(out, c.SP);
    // A halted core sits on its HALT, but the file expects PC past it; the loader steps back
    // again.
    appendWord(out, c.halted ? uint16_t(c.PC + 1) : c.PC);
    out.push_back(c.I);
    // Bit 7 comes from rBit7, which the loader fills as R & 0x80.
    out.push_back(uint8_t((c.R & 0x7F) | c.rBit7));
    out.push_back(c.IFF1 ? 1 : 0), out.push_back(c.IFF2 ? 1 : 0), out.push_back(c.IM);
    appendDword(out, c.tstate);
    const FrameTiming& ft = m.timing;
    const bool held = m.events.intPending && c.tstate < ft.intLength;
    // The rest of the INT pulse, capped at 255 to fit a byte; 0 when nothing is pending or the
    // pulse is over.
    out.push_back(held ? uint8_t(std::min<uint32_t>(ft.intLength - c.tstate, 255)) : 0);
    // The core never stops between EI or an index prefix and what follows,
    // so no interrupt is ever blocked at a boundary it saves from.
    out.push_back(uint8_t((c.halted ? kFlagHalted : 0) | (c.Q ? kFlagFset : 0)));
    appendWord(out, c.WZ);
    closeBlock(out, body);
}

void writeSpectrumRegisters(std::vector<uint8_t>& out, const MachineState& m) {
    const size_t body = openBlock(out, kSpcr);
    out.push_back(BorderColour(m));
    // The latch applies only on 128-types, and the +3 latch only from the +2A on.
    out.push_back(is128Type(m.model) ? PagingLatchForSave(m) : 0);
    out.push_back(m.model >= ModelPlus2A ? m.ports.pagingPlus3 : 0);
    out.push_back(m.ports.ula);
    // Four zero bytes complete the 8-byte body.
    appendDword(out, 0);
    closeBlock(out, body);
}

void writeInputs(std::vector<uint8_t>& out) {
    // Kempston always answers port 31; no host keys emulate a joystick here.
    size_t body = openBlock(out, kJoy);
    appendDword(out, 1);
    out.push_back(0), out.push_back(8);
    closeBlock(out, body);
    body = openBlock(out, kKeyb);
    appendDword(out, 0);
    out.push_back(8);
    closeBlock(out, body);
}

void writePage(std::vector<uint8_t>& out, const MachineState& m, int page) {
    const std::span<const uint8_t> bytes(m.memory.store.page(page), kPageSize);
    const std::vector<uint8_t> packed = DeflateZlib(bytes);
    const size_t body = openBlock(out, kRamp);
    // Packed data is used only when it is non-empty and smaller than the page; otherwise the raw
    // 16 KB is stored.
    const bool compressed = !packed.empty() && packed.size() < kPageSize;
    appendWord(out, compressed ? kRampCompressed : 0);
    out.push_back(uint8_t(page));
    if (compressed) {
        out.insert(out.end(), packed.begin(), packed.end());
    } else {
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    closeBlock(out, body);
}

void writeAy(std::vector<uint8_t>& out, const MachineState& m) {
    const size_t body = openBlock(out, kAy);
    out.push_back(0);
    out.push_back(m.ports.aySelect);
    out.insert(out.end(), m.ports.ay.begin(), m.ports.ay.end());
    closeBlock(out, body);
}

void writeDisks(std::vector<uint8_t>& out, const MachineState& m) {
    size_t body = openBlock(out, kPlus3);
    out.push_back(m.diskState.bTwoDrives ? 2 : 1);
    // The second byte is bit 3 of the +3 latch.
    out.push_back((m.ports.pagingPlus3 >> 3) & 1);
    closeBlock(out, body);
    for (unsigned drive = 0; drive < kDriveCount; ++drive) {
        const std::span<const uint8_t> image = DiskImageBytes(m.diskState, drive);
        // Empty drives get no block.
        if (image.empty()) continue;
        // The image travels with the snapshot: a host path rarely exists
        // on another computer.
        const std::vector<uint8_t> packed = DeflateZlib(image);
        body = openBlock(out, kDsk);
        // Always embedded and compressed, which the loader reads through InflateWhole.
        appendWord(out, kDskEmbedded | kDskCompressed);
        out.push_back(uint8_t(drive));
        // Only the packed length is stored, since the loader needs no inflated size for disks.
        appendDword(out, uint32_t(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
        closeBlock(out, body);
    }
}

void writeTape(std::vector<uint8_t>& out, const MachineState& m) {
    const TapeState& t = m.tape;
    std::span<const uint8_t> image;
    const char* extension = nullptr;
    uint16_t block = 0;
    // A TZX takes precedence; a TAP is saved only when loaded and not the default tape.
    if (TzxPresent(t.tzx)) {
        image = t.tzx.bytes.span(), extension = "tzx", block = tzxBlockIndex(t.tzx);
    } else if (t.tapeLoaded && !IsDefaultTape(t.tap)) {
        image = t.tap.data(), extension = "tap", block = tapBlockIndex(t.tap);
    } else {
        return;
    }
    const std::vector<uint8_t> packed = DeflateZlib(image);
    const size_t body = openBlock(out, kTape);
    appendWord(out, block);
    appendWord(out, kTapeEmbedded | kTapeCompressed);
    // The inflated size and then the packed length, read back at offsets 4 and 8.
    appendDword(out, uint32_t(image.size()));
    appendDword(out, uint32_t(packed.size()));
    const size_t name = out.size();
    // The 16-byte extension field is zero-padded, so the loader's textOf stops after the name.
    out.resize(name + 16, 0);
    std::memcpy(out.data() + name, extension, std::strlen(extension));
    out.insert(out.end(), packed.begin(), packed.end());
    closeBlock(out, body);
}

} // namespace

bool LoadSzx(MachineState& m, std::span<const uint8_t> file, SzxOpened& opened) {
    // opened is cleared before staging and again on failure, so a refused file reports nothing
    // from its partial read.
    opened = SzxOpened{};
    Staged s;
    if (!stage(s, opened, m, file)) {
        opened = SzxOpened{};
        return false;
    }
    // Once staging succeeds, commit has no failure path.
    commit(m, s, opened);
    return true;
}

std::vector<uint8_t> BuildSzx(const MachineState& m) {
    // Magic, major version 1, the minor written, the machine id and the flags byte.
    std::vector<uint8_t> out = {'Z',
                                'X',
                                'S',
                                'T',
                                1,
                                kWrittenMinor,
                                idOfModel(m.model),
                                uint8_t(usesLateTimings(m) ? 1 : 0)};
    writeCreator(out);
    writeProcessor(out, m);
    writeSpectrumRegisters(out, m);
    writeInputs(out);
    // A 48K-type save holds only these three pages, in the same set requiredPages demands.
    static constexpr int kPages48[] = {5, 2, 0};
    if (is128Type(m.model)) {
        for (int page = 0; page < 8; ++page) writePage(out, m, page);
        writeAy(out, m);
    } else {
        for (int page : kPages48) writePage(out, m, page);
    }
    // Disk blocks are written only for the +3.
    if (m.model == ModelPlus3) writeDisks(out, m);
    // A tape is saved for every model when one is inserted.
    writeTape(out, m);
    return out;
}

} // namespace quib
