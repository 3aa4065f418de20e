// A Z80 program on the +3 drives the controller by polling its status
// register, as disk loaders do (fdc_poll.asm, assembled at build time). What
// it saw is checked against the chip's phases and a model of 250 kbit/s MFM.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "disk/disk_state.h"
#include "run/machine_frame.h"
#include "run/start_machine.h"
#include "tests/disk/disk_fixture.h"

namespace quib::test {
namespace {

// The labels of the assembler's symbol file ("name EQU 0ABCDH").
std::map<std::string, uint16_t> ReadSymbols(const char* file) {
    std::map<std::string, uint16_t> symbols;
    std::ifstream in(file);
    std::string name, equ, value;
    while (in >> name >> equ >> value)
        symbols[name] = uint16_t(std::stoul(value.substr(0, value.size() - 1), nullptr, 16));
    return symbols;
}

// Polls each data byte waits, as the program's data loop would see them: a
// poll every 26 T-states, 98 from a poll that finds a byte to the next, and
// a byte every 32 us at 3.5469 MHz from `first` (relative to the poll that
// found byte 0).
std::vector<unsigned> ModelPolls(double first, size_t bytes) {
    const double period = 3546900.0 * 32e-6;
    std::vector<unsigned> polls;
    double found = 0;
    for (size_t i = 1; i < bytes; ++i) {
        const double ready = first + double(i) * period;
        unsigned n = 1;
        double poll = found + 98;
        while (poll < ready) poll += 26, ++n;
        polls.push_back(n);
        found = poll;
    }
    return polls;
}

TEST(FdcPolling, AProgramSeesEveryPhaseAndEachByteInItsPeriod) {
    const auto sym = ReadSymbols(FDC_POLL_SYMBOLS);
    std::ifstream in(FDC_POLL_BINARY, std::ios::binary);
    const Bytes program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(program.empty());

    auto m = std::make_unique<MachineState>();
    m->iZXModel = ModelPlus3;
    StartMachine(*m);
    Bytes image = MakeEdsk({PlusThreeTrack(0), PlusThreeTrack(1), PlusThreeTrack(2)});
    AttachMemoryImage(m->diskState, 0, image);
    for (size_t i = 0; i < program.size(); ++i)
        m->memory.map.writeByte(uint16_t(sym.at("start") + i), program[i]);
    m->cpu.PC = sym.at("start");
    const auto peek = [&](uint16_t a) { return m->memory.map.readByte(a); };
    for (int frame = 0; frame < 500 && peek(sym.at("done")) != 0x55; ++frame) RunMachineFrame(*m);
    ASSERT_EQ(peek(sym.at("done")), 0x55) << "the program never finished";

    // SEEK: drive 0 busy until SENSE INTERRUPT STATUS, which says 0x80 while
    // the two 12 ms steps go on.
    EXPECT_EQ(peek(sym.at("msrSeek")), 0x81);
    const unsigned tries = peek(sym.at("tries")) | peek(sym.at("tries") + 1) << 8;
    EXPECT_GT(tries, 20u);
    EXPECT_EQ(peek(sym.at("senseResult")), 0x20);
    EXPECT_EQ(peek(sym.at("senseResult") + 1), 2);
    EXPECT_EQ(peek(sym.at("msrAfter")), 0x80);

    // READ DATA: busy executing while the sector comes round, each byte
    // offered in turn, then the result with the +3's end of cylinder.
    EXPECT_EQ(peek(sym.at("msrSearch")), 0x70);
    Bytes sector, result1, result2;
    for (uint16_t i = 0; i < 512; ++i) sector.push_back(peek(uint16_t(sym.at("sector") + i)));
    for (uint16_t i = 0; i < 7; ++i) result1.push_back(peek(uint16_t(sym.at("result1") + i)));
    for (uint16_t i = 0; i < 7; ++i) result2.push_back(peek(uint16_t(sym.at("result2") + i)));
    Bytes expected(512);
    for (unsigned i = 0; i < 512; ++i) expected[i] = CopyByte(2, 0, 0, i);
    EXPECT_EQ(sector, expected);
    EXPECT_EQ(result1, (Bytes{0x40, 0x80, 0, 2, 0, 1, 2}));
    // The program that stopped taking bytes: overrun.
    EXPECT_EQ(result2, (Bytes{0x40, 0x10, 0, 2, 0, 2, 2}));

    // The polls each byte waited match a byte every 32 us for some phase of
    // the first byte against the program's polls.
    std::vector<unsigned> polls;
    for (unsigned i = 1; i < 512; ++i)
        polls.push_back(peek(uint16_t(sym.at("pollsEnd") - 2 * (i + 1))));
    size_t best = polls.size();
    for (double first = -26; first <= 0; first += 0.25) {
        const std::vector<unsigned> model = ModelPolls(first, 512);
        size_t misses = 0;
        for (size_t i = 0; i < polls.size(); ++i) misses += model[i] != polls[i];
        best = std::min(best, misses);
    }
    EXPECT_LE(best, 3u) << "the bytes did not come one byte period apart";
    // A controller that gave bytes at 28 us would not fit.
    size_t wrong = polls.size();
    for (double first = -26; first <= 0; first += 0.25) {
        const double period = 3546900.0 * 28e-6;
        size_t misses = 0;
        double found = 0;
        for (size_t i = 0; i < polls.size(); ++i) {
            unsigned n = 1;
            double poll = found + 98;
            while (poll < first + double(i + 1) * period) poll += 26, ++n;
            misses += n != polls[i];
            found = poll;
        }
        wrong = std::min(wrong, misses);
    }
    EXPECT_GT(wrong, 100u);
}

} // namespace
} // namespace quib::test
