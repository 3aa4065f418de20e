#include "files/z80_snapshot.h"

#include <cstring>

#include "files/file_bytes.h"
#include "files/slt.h"
#include "files/snapshot_machine.h"
#include "files/z80_codec.h"
#include "machine/ports.h"
#include "sound/ay.h"

namespace quib {

namespace {

constexpr size_t kExtraLengthOffset = 30;
constexpr size_t kExtraOffset = 32; // the extra header's length counts from here
constexpr size_t kBlockHeaderSize = 3;
constexpr uint16_t kRawBlock = 0xFFFF;
constexpr size_t kVersion1MemoryBytes = 3 * kPageSize;
// Version 1 ends its compressed memory with 00 ED ED 00, which some writers
// pad a little; a file with more behind its 48 KB is something else.
constexpr size_t kVersion1TrailingLimit = 256;
constexpr size_t kPlus3PagingOffset = 86;   // only in a 55-byte extra header
constexpr uint8_t kModifiedHardware = 0x80; // byte 37: 128 read as +2, +3 as +2A

// Hardware codes as this program writes them.
constexpr uint8_t kHardware48 = 0;
constexpr uint8_t kHardware128 = 3;      // version 2's code
constexpr uint8_t kHardwarePlus3 = 7;    // both versions
constexpr uint8_t kHardwarePlus3Alt = 8; // written by some programs for the +3
constexpr uint8_t kHardwarePentagon = 9;
constexpr uint8_t kHardwarePlus2 = 12;
constexpr uint8_t kHardwarePlus2A = 13;

bool isKnownExtraLength(uint16_t length) {
    return length == kZ80WrittenExtraLength || length == kZ80Version3ExtraLength ||
           length == kZ80LongExtraLength;
}

// The RAM bank a page number of the file names, or -1 for none.
int bankOfPage(uint8_t page, bool is48) {
    if (page < 3 || page > 10) return -1;
    if (is48) {
        if (page == 4) return 2;
        if (page == 5) return 0;
    }
    return page - 3;
}

// True when the extra header describes a 48K-type machine. The mode numbers
// moved up by one between versions 2 and 3.
bool isFor48K(uint16_t extraLength, uint8_t mode) {
    return extraLength == kZ80WrittenExtraLength ? mode < 3 : mode < 4;
}

// The 128-type model a version-2/3 file names. Machines this program does not
// have run on the 128, the nearest it has.
MachineModel modelOfHardware(uint8_t mode, bool modified) {
    switch (mode) {
    case kHardwarePlus3:
    case kHardwarePlus3Alt: return modified ? ModelPlus2A : ModelPlus3;
    case kHardwarePentagon: return ModelPentagon;
    case kHardwarePlus2: return ModelPlus2;
    case kHardwarePlus2A: return ModelPlus2A;
    default: return modified ? ModelPlus2 : Model128;
    }
}

// Version 1 holds 48 KB of memory, raw or compressed, and little else.
bool version1IsWhole(const FileBytes& f, uint8_t flags) {
    const std::span<const uint8_t> memory = f.slice(kZ80MainHeaderSize, SIZE_MAX);
    size_t used = memory.size();
    if (flags & 0x20) {
        const size_t produced = DecodeRuns(
            memory, memory.size(), kVersion1MemoryBytes, [](uint8_t, size_t) {}, &used);
        if (produced < kVersion1MemoryBytes || used > memory.size()) return false;
    } else if (used < kVersion1MemoryBytes) {
        return false;
    } else {
        used = kVersion1MemoryBytes;
    }
    return memory.size() - used <= kVersion1TrailingLimit;
}

// Versions 2 and 3: a known extra header and at least one memory block, none
// running past the end of the file. A zero length closes the list early (an
// SLT table follows it).
bool blocksAreWhole(const FileBytes& f) {
    const uint16_t extraLength = f.word(kExtraLengthOffset);
    if (!isKnownExtraLength(extraLength)) return false;
    size_t at = kExtraOffset + extraLength;
    if (at > f.size()) return false;
    unsigned blocks = 0;
    while (at < f.size()) {
        if (f.size() - at < kBlockHeaderSize) return false;
        const uint16_t length = f.word(at);
        if (length == 0) break;
        const size_t stored = length == kRawBlock ? kPageSize : length;
        if (f.size() - at - kBlockHeaderSize < stored) return false;
        at += kBlockHeaderSize + stored;
        ++blocks;
    }
    return blocks > 0;
}

void readRegisters(MachineState& m, const FileBytes& f, uint8_t flags) {
    Z80State& s = m.cpu;
    SetAF(s.AF, f.at(0), f.at(1));
    s.BC = f.word(2), s.HL = f.word(4), s.SP = f.word(8);
    s.I = f.at(10);
    s.R = uint8_t((f.at(11) & 0x7F) | (flags & 1) << 7), s.rBit7 = s.R & 0x80;
    s.DE = f.word(13), s.BC_ = f.word(15), s.DE_ = f.word(17), s.HL_ = f.word(19);
    SetAF(s.AF_, f.at(21), f.at(22));
    s.IY = f.word(23), s.IX = f.word(25);
    s.IFF1 = f.at(27) != 0, s.IFF2 = f.at(28) != 0;
    s.IM = f.at(29) & 3;
}

// Version 1: the 48 KB of RAM straight after the header.
void loadVersion1(MachineState& m, const FileBytes& f, uint8_t flags) {
    ResetFor48KSnapshot(m);
    m.cpu.PC = f.word(6);
    if (flags & 0x20) {
        // No end marker is looked for: decoding ends with the 48 KB.
        uint16_t address = 0x4000;
        const PageMap& map = m.memory.map;
        DecodeRuns(f.slice(kZ80MainHeaderSize, SIZE_MAX), SIZE_MAX, 3 * kPageSize,
                   [&](uint8_t b, size_t count) {
                       for (size_t i = 0; i < count; ++i) map.writeByte(address++, b);
                   });
        return;
    }
    for (unsigned slot = 1; slot < 4; ++slot)
        f.copy(kZ80MainHeaderSize + (slot - 1) * kPageSize,
               m.memory.store.page(m.memory.map.page[slot]), kPageSize);
}

// Versions 2 and 3: machine set-up from the extra header, then the page blocks.
void loadVersion2Or3(MachineState& m, std::span<const uint8_t> file, const FileBytes& f) {
    const uint16_t extraLength = f.word(kExtraLengthOffset);
    const uint8_t mode = f.at(34);
    const bool is48 = isFor48K(extraLength, mode);
    if (is48) {
        ResetFor48KSnapshot(m);
    } else {
        const uint8_t plus3Paging =
            extraLength == kZ80LongExtraLength ? f.at(kPlus3PagingOffset) : 0;
        ResetFor128KSnapshot(m, modelOfHardware(mode, f.at(37) & kModifiedHardware), f.at(35),
                             plus3Paging);
        m.ports.aySelect = f.at(38);
        for (unsigned r = 0; r < 16; ++r) m.ports.ay[r] = f.at(39 + r) & kAyWriteMasks[r];
        ResetAy(m.sound.ay, m.ports.ay.data()); // the generator sounds as the file left it
    }
    m.cpu.PC = f.word(32);

    size_t at = kExtraOffset + extraLength;
    // Every block moves on by at least its header, and past the end of the
    // file the length reads 0, which ends the list.
    for (;;) {
        const uint16_t length = f.word(at);
        const uint8_t page = f.at(at + 2);
        if (length == 0) break;
        const size_t data = at + kBlockHeaderSize;
        const size_t stored = length == kRawBlock ? kPageSize : length;
        const int bank = bankOfPage(page, is48);
        if (bank >= 0) {
            std::span<uint8_t> target(m.memory.store.page(bank), kPageSize);
            if (length == kRawBlock) {
                f.copy(data, target.data(), kPageSize);
            } else {
                DecompressRuns(f.slice(data, stored), stored, target);
            }
        }
        at = data + stored;
    }
    // An SLT file goes on after the list's closing block header with "SLT".
    if (f.at(at + 3) == 'S' && f.at(at + 4) == 'L') m.sltLevels = ReadSltTable(file, at + 6);
}

void writeRegisters(const MachineState& m, uint8_t* out) {
    const Z80State& s = m.cpu;
    out[0] = s.A(), out[1] = s.F();
    PutWord(out + 2, s.BC), PutWord(out + 4, s.HL);
    PutWord(out + 6, 0); // PC in the extra header
    PutWord(out + 8, s.SP);
    out[10] = s.I;
    out[11] = s.R & 0x7F;
    out[12] = uint8_t(BorderColour(m) << 1 | s.R >> 7);
    PutWord(out + 13, s.DE), PutWord(out + 15, s.BC_), PutWord(out + 17, s.DE_);
    PutWord(out + 19, s.HL_);
    out[21] = uint8_t(s.AF_), out[22] = uint8_t(s.AF_ >> 8);
    PutWord(out + 23, s.IY), PutWord(out + 25, s.IX);
    out[27] = s.IFF1 ? 1 : 0, out[28] = s.IFF2 ? 1 : 0;
    out[29] = s.IM;
}

} // namespace

bool LoadZ80(MachineState& m, std::span<const uint8_t> file) {
    const FileBytes f(file);
    uint8_t flags = f.at(12);
    if (flags == 0xFF) flags = 0x01; // as older programs wrote it
    const bool version1 = f.word(6) != 0;
    if (f.size() < kZ80MainHeaderSize) return false;
    if (!(version1 ? version1IsWhole(f, flags) : blocksAreWhole(f))) return false;
    m.sltLevels = {};
    if (version1) {
        loadVersion1(m, f, flags);
    } else {
        loadVersion2Or3(m, file, f);
    }
    readRegisters(m, f, flags);
    PortWrite(m, 0xFE, uint8_t((flags >> 1) & 7));
    return true;
}

std::vector<uint8_t> BuildZ80(const MachineState& m) {
    const bool is48 = m.model < Model128;
    uint8_t hardware = is48 ? kHardware48 : kHardware128;
    switch (m.model) {
    case ModelPentagon: hardware = kHardwarePentagon; break;
    case ModelPlus2: hardware = kHardwarePlus2; break;
    case ModelPlus2A: hardware = kHardwarePlus2A; break;
    case ModelPlus3: hardware = kHardwarePlus3; break;
    default: break;
    }
    // Version 2 where it names the machine fully, as most programs read it;
    // version 3, with the 0x1FFD latch, for the rest.
    const bool version2 = hardware == kHardware48 || hardware == kHardware128;
    const uint16_t extraLength = version2 ? kZ80WrittenExtraLength : kZ80LongExtraLength;
    std::vector<uint8_t> out(kExtraOffset + extraLength, 0);
    out.reserve(out.size() + 8 * (kBlockHeaderSize + kPageSize));
    writeRegisters(m, out.data());
    PutWord(out.data() + kExtraLengthOffset, extraLength);
    PutWord(out.data() + 32, m.cpu.PC);
    out[34] = hardware;
    out[35] = PagingLatchForSave(m);
    out[36] = 0;
    out[37] = 1;
    out[38] = m.ports.aySelect;
    std::memcpy(out.data() + 39, m.ports.ay.data(), 16);
    if (!version2) out[kPlus3PagingOffset] = m.ports.pagingPlus3;

    static constexpr uint8_t kPages48[] = {4, 5, 8};
    static constexpr uint8_t kPages128[] = {3, 4, 5, 6, 7, 8, 9, 10};
    const std::span<const uint8_t> pages =
        is48 ? std::span<const uint8_t>(kPages48) : std::span<const uint8_t>(kPages128);
    for (uint8_t page : pages) {
        const size_t header = out.size();
        out.insert(out.end(), kBlockHeaderSize, 0);
        CompressPage(m.memory.store.page(bankOfPage(page, is48)), out);
        PutWord(out.data() + header, uint16_t(out.size() - header - kBlockHeaderSize));
        out[header + 2] = page;
    }
    return out;
}

} // namespace quib
