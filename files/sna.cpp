/*
 * Reads and writes SNA snapshots. LoadSna picks the 48K or 128K form from the file size alone and
 * resets into a matching model. It then reads the 27-byte register header and copies the three RAM
 * pages mapped at 0x4000 upward. PC comes either from the 128K tail, which also supplies the
 * remaining banks, or from the stack. BuildSna mirrors this: the 48K form pushes PC into the saved
 * RAM image, and the 128K form stores the latch and PC and appends every bank not already written.
 */
#include "files/sna.h"

#include <cstring>

#include "files/file_bytes.h"
#include "files/snapshot_machine.h"
#include "machine/ports.h"

namespace quib {

namespace {

constexpr size_t kHeaderSize = 27;
// The 128K fields begin exactly where a 48K-sized file would end.
constexpr size_t kSna128Extra = kSnaSize; // PC, 0x7FFD, TR-DOS flag
// The tail's banks follow those four bytes.
constexpr size_t kSna128Banks = kSnaSize + 4;

// The banks of the 128K form's tail: all but 5, 2 and the one paged at 0xC000.
template <class Fn> void forEachTailBank(uint8_t paged, Fn&& fn) {
    // index counts only the banks kept, so they pack without gaps. With bank 0 paged, banks 1, 3,
    // 4, 6 and 7 take slots 0 to 4. With bank 5 or 2 paged, six banks follow, which is the long
    // form.
    size_t index = 0;
    for (uint8_t bank = 0; bank < 8; ++bank) {
        if (bank == 5 || bank == 2 || bank == paged) continue;
        fn(bank, kSna128Banks + index++ * kPageSize);
    }
}

void readHeader(MachineState& m, const FileBytes& f) {
    Z80State& s = m.cpu;
    s.I = f.at(0);
    s.HL_ = f.word(1), s.DE_ = f.word(3), s.BC_ = f.word(5);
    // The file stores F before A; SetAF puts them in this core's own order.
    SetAF(s.AF_, f.at(8), f.at(7));
    s.HL = f.word(9), s.DE = f.word(11), s.BC = f.word(13);
    s.IY = f.word(15), s.IX = f.word(17);
    // Only bit 2 of byte 19 is read, and both flip-flops take it.
    s.IFF1 = s.IFF2 = (f.at(19) >> 2) & 1;
    s.R = f.at(20), s.rBit7 = s.R & 0x80;
    SetAF(s.AF, f.at(22), f.at(21));
    s.SP = f.word(23);
    // Interrupt modes above 2 are taken as mode 2.
    s.IM = f.at(25) > 2 ? 2 : f.at(25);
}

void writeHeader(const MachineState& m, uint8_t* out, uint16_t sp) {
    const Z80State& s = m.cpu;
    out[0] = s.I;
    PutWord(out + 1, s.HL_), PutWord(out + 3, s.DE_), PutWord(out + 5, s.BC_);
    out[7] = uint8_t(s.AF_ >> 8), out[8] = uint8_t(s.AF_);
    PutWord(out + 9, s.HL), PutWord(out + 11, s.DE), PutWord(out + 13, s.BC);
    PutWord(out + 15, s.IY), PutWord(out + 17, s.IX);
    // All bits are set, so the loader's bit 2 test sees an enabled state.
    out[19] = s.IFF1 ? 0xFF : 0x00;
    out[20] = s.R;
    out[21] = s.F(), out[22] = s.A();
    PutWord(out + 23, sp);
    out[25] = s.IM;
    out[26] = BorderColour(m);
}

} // namespace

bool LoadSna(MachineState& m, std::span<const uint8_t> file) {
    const FileBytes f(file);
    // A file's size alone decides its form; the header is not inspected.
    const bool is128 = file.size() == kSna128Size || file.size() == kSna128LongSize;
    if (!is128 && file.size() != kSnaSize) return false;
    // An SNA file holds no SLT levels, so any left from an earlier load are cleared.
    m.sltLevels = {};
    if (is128) {
        // The 0x7FFD latch is taken from the tail before any RAM is copied, so the reset pages in
        // the bank that the third 16 KB of the file must land in.
        ResetFor128KSnapshot(m, ModelFor128KSnapshot(m.iZXModel), f.at(kSna128Extra + 2));
    } else {
        ResetFor48KSnapshot(m);
    }
    readHeader(m, f);
    PortWrite(m, 0xFE, uint8_t((f.at(26) & 7) | 0x08));
    // Slots 1 to 3 are filled in file order through the live map; on a 128, slot 3 is whatever
    // bank the restored latch pages.
    for (unsigned slot = 1; slot < 4; ++slot)
        f.copy(kHeaderSize + (slot - 1) * kPageSize, m.memory.store.page(m.memory.map.page[slot]),
               kPageSize);

    Z80State& s = m.cpu;
    if (is128) {
        s.PC = f.word(kSna128Extra);
        // The same skip order as BuildSna, so each tail bank lands where it was written.
        forEachTailBank(m.ports.paging128 & 7, [&](uint8_t bank, size_t offset) {
            f.copy(offset, m.memory.store.page(bank), kPageSize);
        });
        return true;
    }
    // The 48K form keeps PC on the stack, where a RETN would find it.
    const PageMap& map = m.memory.map;
    const uint16_t sp = s.SP;
    // Pops PC the way a return would: the low byte at SP, the high byte at SP+1.
    s.PC = uint16_t(map.readByte(sp) | map.readByte(uint16_t(sp + 1)) << 8);
    s.SP = uint16_t(sp + 2);
    map.writeByte(sp, 0);
    map.writeByte(uint16_t(sp + 1), 0);
    return true;
}

bool SnaHolds(const MachineState& m) {
    // Decided by model order: the +2A and every model ordered after it are refused.
    return m.model < ModelPlus2A;
}

std::vector<uint8_t> BuildSna(const MachineState& m) {
    const Z80State& s = m.cpu;
    const Memory& mem = m.memory;
    // Models ordered below the 128 get the 48K form.
    if (m.model < Model128) {
        std::vector<uint8_t> out(kSnaSize, 0);
        // PC is stored two bytes below SP, as a push would leave it, so the loader's pop restores
        // both. For SP 0x8000, the stored SP is 0x7FFE and PC's low byte goes to file offset 27 +
        // 0x3FFE.
        const uint16_t sp = uint16_t(s.SP - 2);
        writeHeader(m, out.data(), sp);
        // map.read gives what the CPU currently sees in each slot, so the live paging decides
        // which bytes are saved.
        for (unsigned slot = 1; slot < 4; ++slot)
            std::memcpy(out.data() + kHeaderSize + (slot - 1) * kPageSize, mem.map.read[slot],
                        kPageSize);
        // PC goes where a push would have put it; the half that falls into
        // ROM has no place in the file.
        const uint8_t pc[2] = {uint8_t(s.PC), uint8_t(s.PC >> 8)};
        // For SP 0x4000 the push falls at 0x3FFE and 0x3FFF, both below 0x4000, so neither half is
        // written. For SP 0 it wraps to 0xFFFE and both halves are written.
        for (unsigned i = 0; i < 2; ++i) {
            const uint16_t address = uint16_t(sp + i);
            if (address >= 0x4000) out[kHeaderSize + address - 0x4000] = pc[i];
        }
        return out;
    }

    // The ROM bit is added when a 48K snapshot runs with the 48 BASIC ROM on a 128-type machine.
    const uint8_t latch = PagingLatchForSave(m);
    const uint8_t paged = latch & 7;
    // A paged bank 5 or 2 is written twice, once among the first three and again in the tail,
    // which makes nine pages.
    const bool long128 = paged == 5 || paged == 2;
    std::vector<uint8_t> out(long128 ? kSna128LongSize : kSna128Size, 0);
    writeHeader(m, out.data(), s.SP);
    const uint8_t lowBanks[3] = {5, 2, paged};
    for (unsigned i = 0; i < 3; ++i)
        std::memcpy(out.data() + kHeaderSize + i * kPageSize, mem.store.page(lowBanks[i]),
                    kPageSize);
    PutWord(out.data() + kSna128Extra, s.PC);
    out[kSna128Extra + 2] = latch;
    out[kSna128Extra + 3] = 0; // no TR-DOS ROM
    forEachTailBank(paged, [&](uint8_t bank, size_t offset) {
        std::memcpy(out.data() + offset, mem.store.page(bank), kPageSize);
    });
    return out;
}

} // namespace quib
