#pragma once
// A bare processor with 64 KB of RAM (pages 0-3) for behaviour tests.
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "core/z80.h"

namespace quib::test {

struct Bare {
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();
    Z80State& cpu = m->cpu;

    explicit Bare(uint32_t frameLength = 69888, uint32_t intLength = 0) {
        for (unsigned slot = 0; slot < 4; ++slot) MapPage(m->memory, slot, slot);
        m->timing.frameLength = frameLength;
        m->timing.intLength = intLength;
        m->timing.firstLineEvent = m->timing.lastLineEvent = frameLength;
    }
    void poke(uint16_t a, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) m->memory.map.writeByte(a++, b);
    }
    uint8_t peek(uint16_t a) const { return m->memory.map.readByte(a); }
    uint16_t peek16(uint16_t a) const { return uint16_t(peek(a) | peek(uint16_t(a + 1)) << 8); }

    // Runs whole instructions from the current PC until at least t T-states
    // have passed in this frame (no interrupt); returns the T-states used.
    uint32_t run(uint32_t t) {
        const uint32_t saved = m->timing.frameLength, start = cpu.tstate;
        m->timing.frameLength = start + t;
        const uint32_t intLength = m->timing.intLength;
        m->timing.intLength = 0;
        RunFrame(*m);
        m->timing.intLength = intLength;
        const uint32_t used = cpu.tstate + m->timing.frameLength - start;
        cpu.tstate += m->timing.frameLength;
        m->timing.frameLength = saved;
        return used;
    }
    // Runs exactly one instruction; returns its T-states.
    uint32_t step() { return run(1); }
};

} // namespace quib::test
