#pragma once
// The debugger tests' machine: a model with no ROM, the assembled test
// program loaded from address 0 (the part below 0x4000 written straight into
// the page in slot 0), its labels read from the symbol file pasmo wrote.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/z80.h"
#include "debug/debugger.h"
#include "run/machine_frame.h"
#include "tests/machine_rigs.h"

namespace quib::test {

inline std::string ReadProgramFile(const std::string& name) {
    std::ifstream in(std::string(DEBUG_PROGRAMS_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct DebugRig {
    std::unique_ptr<MachineState> m;
    std::unique_ptr<debug::Debugger> dbg;

    explicit DebugRig(MachineModel model, bool contended = false) : m(ResetOnly(model)) {
        SelectHandlerSet(*m, contended);
        const std::string bin = ReadProgramFile("stepping.bin");
        EXPECT_GT(bin.size(), 0x8000u) << "stepping.bin missing";
        for (size_t a = 0; a < bin.size() && a < 0x10000; ++a) {
            if (a < 0x4000) {
                m->memory.store.page(m->memory.map.page[0])[a] = uint8_t(bin[a]);
            } else {
                m->memory.map.writeByte(uint16_t(a), uint8_t(bin[a]));
            }
        }
        dbg = std::make_unique<debug::Debugger>(*m);
        EXPECT_GT(debug::ReadSymbols(ReadProgramFile("stepping.sym"), dbg->symbols), 20u);
    }
    uint16_t label(const char* name) const {
        auto v = dbg->symbols.valueOf(name);
        EXPECT_TRUE(v.has_value()) << name;
        return v.value_or(0);
    }
    uint8_t peek(uint16_t a) const { return m->memory.map.readByte(a); }
    bool run(unsigned long long frames = 50) {
        return dbg->runUntilStop(frames, [this] { RunMachineFrame(*m); });
    }
    // Starts the program at `pc` with interrupts off, `t` T-states into a frame.
    void startAt(uint16_t pc, uint32_t t = 100) {
        m->cpu.PC = pc;
        m->cpu.SP = 0xFF00;
        m->cpu.IFF1 = m->cpu.IFF2 = 0;
        m->cpu.tstate = t;
    }
};

} // namespace quib::test
