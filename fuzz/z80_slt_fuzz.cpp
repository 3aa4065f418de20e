// Any bytes as a Z80 or SLT file: blocks stay inside their banks, the level
// table stays inside the file, the machine runs and saves a file that loads
// back to the same state; and the page codec gets back any page it encodes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/slt.h"
#include "files/z80_codec.h"
#include "files/z80_snapshot.h"
#include "fuzz/snapshot_fuzz_common.h"
#include "machine/ports.h"
#include "tape/rom_traps.h"

namespace {

using namespace quib;

// Decoding into a buffer of exactly the limit, where ASan sees any overrun.
void checkCodec(const uint8_t* data, size_t size) {
    std::vector<uint8_t> page(kPageSize);
    const size_t produced = DecompressRuns({data, size}, size, page);
    if (produced > kPageSize) std::abort();
    for (size_t i = 0; i < kPageSize; ++i) page[i] = size ? data[i % size] : 0;
    std::vector<uint8_t> packed;
    CompressPage(page.data(), packed);
    if (packed.size() >= 0xFFFF) std::abort();
    std::vector<uint8_t> back(kPageSize);
    if (DecompressRuns(packed, packed.size(), back) != kPageSize || back != page) std::abort();
}

// `b` loaded what `a` saved. A 48K-type machine comes back as itself, every
// other one as a 128 with the same memory map.
bool sameState(const MachineState& a, const MachineState& b) {
    const Z80State& x = a.cpu;
    const Z80State& y = b.cpu;
    const bool registers = x.AF == y.AF && x.BC == y.BC && x.DE == y.DE && x.HL == y.HL &&
                           x.AF_ == y.AF_ && x.BC_ == y.BC_ && x.DE_ == y.DE_ && x.HL_ == y.HL_ &&
                           x.IX == y.IX && x.IY == y.IY && x.SP == y.SP && x.PC == y.PC &&
                           x.I == y.I && x.R == y.R && x.IM == y.IM && x.IFF1 == y.IFF1 &&
                           x.IFF2 == y.IFF2;
    if (!registers || BorderColour(a) != BorderColour(b)) return false;
    for (int bank : {5, 2, 0})
        if (std::memcmp(a.memory.store.page(bank), b.memory.store.page(bank), kPageSize))
            return false;
    if (a.model < Model128) return b.model == a.model;
    for (int bank = 0; bank < 8; ++bank)
        if (std::memcmp(a.memory.store.page(bank), b.memory.store.page(bank), kPageSize))
            return false;
    for (unsigned slot = 0; slot < 4; ++slot)
        if (a.memory.map.page[slot] != b.memory.map.page[slot]) return false;
    return b.model == a.model && a.ports.pagingPlus3 == b.ports.pagingPlus3 &&
           (a.ports.paging128 | 0x10) == (b.ports.paging128 | 0x10) &&
           a.screenOffset == b.screenOffset && a.ports.ay == b.ports.ay &&
           a.ports.aySelect == b.ports.aySelect;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // First byte: configured model, and which of the costlier checks to make.
    const uint8_t control = data[0];
    if (control & 0x20) checkCodec(data + 1, size - 1);

    MachineState& m = fuzz::Machine();
    m.iZXModel = fuzz::kModels[(control & 7) % 7];
    const std::vector<uint8_t> file(data + 1, data + size);
    // A refused file leaves the machine as it was.
    const auto memory = m.memory.store.bytes;
    const uint16_t pc = m.cpu.PC;
    if (!LoadZ80(m, file) && (m.memory.store.bytes != memory || m.cpu.PC != pc)) std::abort();
    fuzz::CheckRoms(m);

    // The level data lies inside the table's copy, and loading a level
    // writes only through the memory map.
    const SltLevelTable& t = m.sltLevels;
    for (const SltLevelTable::Entry& e : t.entries) {
        if (e.offset > t.data.size() || e.length > t.data.size() - e.offset) std::abort();
    }
    if (t.present && !t.entries.empty()) {
        const auto level = FindSltLevel(t, t.entries.front().level);
        WriteSltLevel(m, level, uint16_t(control << 8));
        fuzz::CheckRoms(m);
    }

    // A saved file loads back into the same state (IM 3 stays IM 3, and a
    // 128-type machine keeps its latches).
    if (control & 0x40) RunFrame(m);
    if (!(control & 0x80)) return 0;
    static auto again = std::make_unique<MachineState>();
    // The file cannot tell a 48K from a +: it opens as the configured model
    // says, and the machine may have been loaded under another than this
    // input's (a refused file leaves it as it was).
    again->iZXModel = m.model;
    if (!LoadZ80(*again, BuildZ80(m)) || !sameState(m, *again)) std::abort();
    return 0;
}
