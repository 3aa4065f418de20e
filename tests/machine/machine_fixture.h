#pragma once
// A Spectrum of a given model, reset, for machine-level tests.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>

#include "core/z80.h"
#include "machine/ports.h"
#include "machine/reset.h"
#include "tests/scratch_dir.h"

namespace quib::test {

struct Spectrum {
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();

    // Reset only: no ROM is loaded, so tests of paging and ports see RAM and
    // empty ROM pages.
    explicit Spectrum(MachineModel model) {
        m->iZXModel = m->model = model;
        ResetMachine(*m);
    }
    uint8_t in(uint16_t port, uint32_t tstate = 0) {
        m->cpu.tstate = tstate;
        return PortRead(*m, port);
    }
    void out(uint16_t port, uint8_t value) { PortWrite(*m, port, value); }
    // The page mapped in each slot, as "p0 p1 p2 p3".
    std::string slots() const {
        std::string s;
        for (unsigned slot = 0; slot < 4; ++slot)
            s += (slot ? " " : "") + std::to_string(m->memory.map.page[slot]);
        return s;
    }
    void poke(uint16_t a, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) m->memory.map.writeByte(a++, b);
    }
};

} // namespace quib::test
