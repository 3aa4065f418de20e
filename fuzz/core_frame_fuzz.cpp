// Whatever bytes a program holds, one frame of it never reaches outside the
// pages, the ROM sink or any table.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/z80.h"

namespace {

uint8_t portRead(quib::MachineState& m, uint16_t port) {
    return uint8_t(port ^ m.cpu.tstate); // varies with time, as real ports do
}

// Moves the machine around as the ROM traps may: any register, any paging.
void trapService(quib::MachineState& m, uint8_t code) {
    m.cpu.PC = uint16_t(m.cpu.PC * 7 + code);
    m.cpu.tstate += code * 100u;
    quib::MapPage(m.memory, code & 3, code % 13);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 32) return 0;
    // A fresh machine each time: its page maps point into its own pages, so
    // it cannot be assigned over.
    const auto m = std::make_unique<quib::MachineState>();
    // Header: contention rule, mapping, handler set, timing, registers.
    quib::SetContendedBanks(m->memory, data[27]);
    m->timing.ulaWatchesBus = data[28] & 1;
    for (unsigned slot = 0; slot < 4; ++slot) quib::MapPage(m->memory, slot, data[slot] % 12);
    quib::SelectHandlerSet(*m, data[4] & 1);
    for (uint32_t t = 0; t < quib::kContentionTableSize; ++t)
        m->contention[t] = uint8_t((t * 7) & 7);
    m->timing.intLength = data[5] & 63;
    auto word = [&](size_t i) { return uint16_t(data[i] | data[i + 1] << 8); };
    quib::Z80State& s = m->cpu;
    s.AF = word(6), s.BC = word(8), s.DE = word(10), s.HL = word(12), s.IX = word(14),
    s.IY = word(16), s.SP = word(18), s.PC = word(20);
    s.I = data[22], s.R = data[23], s.IM = data[24] % 3, s.IFF1 = s.IFF2 = data[25] & 1;
    s.tstate = data[26] * 300u;
    m->hooks.portRead = portRead;
    m->hooks.trapService = trapService;
    // Body: the contents of every page, repeated to fill them.
    const uint8_t* body = data + 32;
    const size_t n = size - 32;
    if (n) {
        for (size_t i = 0; i < m->memory.store.bytes.size(); ++i)
            m->memory.store.bytes[i] = body[i % n];
    }
    quib::RunFrame(*m);
    quib::RunFrame(*m);
    return 0;
}
