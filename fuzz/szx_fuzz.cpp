// Any bytes as an SZX file: a refused file leaves the machine as it was, an
// opened one keeps the ROMs and a sane map, runs, and saves again into a
// file that opens to the same machine.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/szx.h"
#include "fuzz/snapshot_fuzz_common.h"

namespace {

// What a save keeps of the machine, as it reads back.
struct Kept {
    quib::MachineModel model;
    quib::Z80State cpu;
    uint8_t paging128, pagingPlus3, border, aySelect;
    std::array<uint8_t, 16> ay;
    std::array<int, 4> map;
    std::vector<uint8_t> ram;
};

Kept keep(const quib::MachineState& m) {
    Kept k{m.model,
           m.cpu,
           m.ports.paging128,
           m.ports.pagingPlus3,
           quib::BorderColour(m),
           m.ports.aySelect,
           m.ports.ay,
           {},
           {}};
    for (unsigned slot = 0; slot < 4; ++slot) k.map[slot] = m.memory.map.page[slot];
    k.cpu.tstate %= m.timing.frameLength;
    k.cpu.R = uint8_t((k.cpu.R & 0x7F) | k.cpu.rBit7);
    const bool big = m.model >= quib::Model128;
    for (int page = 0; page < 8; ++page) {
        if (!big && page != 0 && page != 2 && page != 5) continue;
        k.ram.insert(k.ram.end(), m.memory.store.page(page),
                     m.memory.store.page(page) + quib::kPageSize);
    }
    return k;
}

bool same(const Kept& a, const Kept& b) {
    const quib::Z80State &x = a.cpu, &y = b.cpu;
    const bool big = a.model >= quib::Model128;
    return a.model == b.model && x.AF == y.AF && x.BC == y.BC && x.DE == y.DE && x.HL == y.HL &&
           x.AF_ == y.AF_ && x.BC_ == y.BC_ && x.DE_ == y.DE_ && x.HL_ == y.HL_ && x.IX == y.IX &&
           x.IY == y.IY && x.SP == y.SP && x.PC == y.PC && x.I == y.I && x.R == y.R &&
           x.IFF1 == y.IFF1 && x.IFF2 == y.IFF2 && x.IM == y.IM && x.WZ == y.WZ &&
           x.halted == y.halted && x.tstate == y.tstate && a.paging128 == b.paging128 &&
           a.pagingPlus3 == b.pagingPlus3 && a.border == b.border && a.map == b.map &&
           (!big || (a.aySelect == b.aySelect && a.ay == b.ay)) && a.ram == b.ram;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quib;
    if (size < 1) return 0;
    MachineState& m = fuzz::Machine();
    const uint8_t control = data[0];
    m.iZXModel = fuzz::kModels[(control & 7) % 7];
    std::vector<uint8_t> file(data + 1, data + size);
    file.shrink_to_fit(); // so that ASan sees any read past the end

    const auto memory = m.memory.store.bytes;
    const uint16_t pc = m.cpu.PC;
    SzxOpened opened;
    if (!LoadSzx(m, file, opened)) {
        if (m.memory.store.bytes != memory || m.cpu.PC != pc) std::abort();
        return 0;
    }
    fuzz::CheckRoms(m);
    if (m.cpu.tstate >= m.timing.frameLength) std::abort();
    if (control & 0x40) RunFrame(m);
    const Kept before = keep(m);
    SzxOpened again;
    if (!LoadSzx(m, BuildSzx(m), again)) std::abort();
    if (!same(before, keep(m))) std::abort();
    return 0;
}
