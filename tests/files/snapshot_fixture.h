#pragma once
// Machines, random states and corpus files for the snapshot tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/z80.h"
#include "machine/ports.h"
#include "machine/reset.h"
#include "run/start_machine.h"
#include "tests/machine_rigs.h"

namespace quib::test {

constexpr MachineModel kAllModels[] = {Model48K,   ModelPlus,   Model128,  ModelPentagon,
                                       ModelPlus2, ModelPlus2A, ModelPlus3};

// Every register, RAM bank and (on a 128-type machine) the paging and AY
// latches set at random, as a program could leave them.
inline void Scramble(MachineState& m, uint32_t seed) {
    std::mt19937 rng(seed);
    auto byte = [&] { return uint8_t(rng()); };
    auto word = [&] { return uint16_t(rng()); };
    Z80State& s = m.cpu;
    s.AF = word(), s.BC = word(), s.DE = word(), s.HL = word();
    s.AF_ = word(), s.BC_ = word(), s.DE_ = word(), s.HL_ = word();
    s.IX = word(), s.IY = word(), s.PC = word();
    s.SP = uint16_t(0x4002 + rng() % 0xBFFE); // room for PC below it in RAM
    s.I = byte(), s.R = byte(), s.rBit7 = s.R & 0x80;
    s.IFF1 = rng() & 1, s.IFF2 = rng() & 1;
    s.IM = uint8_t(rng() % 3);
    for (int bank = 0; bank < 8; ++bank) {
        uint8_t* page = m.memory.store.page(bank);
        for (uint32_t i = 0; i < kPageSize; ++i) {
            // Long runs, lone and paired EDs and noise, so that every branch of
            // the compression is taken.
            switch ((i / 512 + bank) % 5) {
            case 0: page[i] = byte(); break;
            case 1: page[i] = uint8_t(i / 300); break;
            case 2: page[i] = 0xED; break;
            case 3: page[i] = i % 3 == 0 ? 0xED : byte(); break;
            default: page[i] = i % 3 < 2 ? 0xED : byte(); break;
            }
        }
    }
    PortWrite(m, 0xFE, uint8_t(rng() % 8));
    if (m.model >= Model128) {
        for (unsigned r = 0; r < 16; ++r) {
            PortWrite(m, 0xFFFD, uint8_t(r));
            PortWrite(m, 0xBFFD, byte());
        }
        PortWrite(m, 0xFFFD, uint8_t(rng() % 16));
        PortWrite(m, 0x7FFD, uint8_t(rng() & 0x1F)); // any bank, ROM and screen, no lock
    }
}

inline std::string CorpusPath(const std::string& name) {
    return std::string(QUIB_TESTDATA_DIR) + "/corpus/" + name;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace quib::test
