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
constexpr uint8_t kHardware48 = 0;
constexpr uint8_t kHardware128 = 3;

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
    const bool is48 = isFor48K(extraLength, f.at(34));
    if (is48) {
        ResetFor48KSnapshot(m);
    } else {
        ResetFor128KSnapshot(m, f.at(35));
        m.ports.aySelect = f.at(38);
        for (unsigned r = 0; r < 16; ++r) m.ports.ay[r] = f.at(39 + r) & kAyWriteMasks[r];
        ResetAy(m.sound.ay, m.ports.ay.data()); // the generator sounds as the file left it
    }
    m.cpu.PC = f.word(32);

    size_t at = extraLength ? kExtraOffset + extraLength : 35;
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

void LoadZ80(MachineState& m, std::span<const uint8_t> file) {
    const FileBytes f(file);
    m.sltLevels = {};
    uint8_t flags = f.at(12);
    if (flags == 0xFF) flags = 0x01; // as older programs wrote it
    if (f.word(6) != 0) {
        loadVersion1(m, f, flags);
    } else {
        loadVersion2Or3(m, file, f);
    }
    readRegisters(m, f, flags);
    PortWrite(m, 0xFE, uint8_t((flags >> 1) & 7));
}

std::vector<uint8_t> BuildZ80(const MachineState& m) {
    const bool is48 = m.model < Model128;
    std::vector<uint8_t> out(kExtraOffset + kZ80WrittenExtraLength, 0);
    out.reserve(kExtraOffset + kZ80WrittenExtraLength + 8 * (kBlockHeaderSize + kPageSize));
    writeRegisters(m, out.data());
    PutWord(out.data() + 30, kZ80WrittenExtraLength);
    PutWord(out.data() + 32, m.cpu.PC);
    out[34] = is48 ? kHardware48 : kHardware128;
    out[35] = PagingLatchForSave(m);
    out[36] = 0;
    out[37] = 1;
    out[38] = m.ports.aySelect;
    std::memcpy(out.data() + 39, m.ports.ay.data(), 16);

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
