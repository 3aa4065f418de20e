// The published core test suite: every test's final registers, T-states and
// memory, in both handler sets, and its bus cycles against the recorded ones.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/z80.h"
#include "core/z80_core_impl.h"
#include "tests/core/trace_bus.h"

namespace quib {
namespace {

struct BusEvent {
    uint32_t time;
    char kind; // 'M' memory contention point, 'P' port contention point
    uint16_t address;
    bool operator==(const BusEvent&) const = default;
};

struct FuseCase {
    std::string name;
    uint16_t regs[12] = {}; // AF BC DE HL AF' BC' DE' HL' IX IY SP PC (AF with A high)
    unsigned I = 0, R = 0, iff1 = 0, iff2 = 0, im = 0, halted = 0;
    uint32_t tstates = 0;
    std::vector<std::pair<uint16_t, uint8_t>> memory;
    std::vector<BusEvent> events;
};

std::string suitePath(const char* file) {
    std::string path = QUIB_TESTDATA_DIR;
    return path.append("/z80/fuse/").append(file);
}

void readMemoryBlocks(std::istream& in, std::vector<std::pair<uint16_t, uint8_t>>& out) {
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string word;
        if (!(ls >> word) || word == "-1") return;
        unsigned addr = std::stoul(word, nullptr, 16);
        while (ls >> word && word != "-1")
            out.emplace_back(uint16_t(addr++), std::stoul(word, nullptr, 16));
    }
}

bool readState(std::istream& in, FuseCase& c) {
    for (auto& r : c.regs)
        if (!(in >> std::hex >> r)) return false;
    in >> std::hex >> c.I >> c.R >> std::dec >> c.iff1 >> c.iff2 >> c.im >> c.halted >> c.tstates;
    std::string rest;
    std::getline(in, rest);
    return bool(in);
}

std::vector<FuseCase> readInputs() {
    std::ifstream in(suitePath("tests.in"));
    std::vector<FuseCase> cases;
    std::string name;
    while (in >> name) {
        FuseCase c;
        c.name = name;
        if (!readState(in, c)) break;
        readMemoryBlocks(in, c.memory);
        cases.push_back(std::move(c));
    }
    return cases;
}

std::vector<FuseCase> readExpected() {
    std::ifstream in(suitePath("tests.expected"));
    std::vector<FuseCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        FuseCase c;
        c.name = line;
        // Event lines are indented; the register line is not.
        while (in.peek() == ' ') {
            std::getline(in, line);
            std::istringstream ls(line);
            uint32_t time;
            std::string type, address;
            ls >> time >> type >> address;
            if (type == "MC" || type == "PC")
                c.events.push_back({time, type[0], uint16_t(std::stoul(address, nullptr, 16))});
        }
        if (!readState(in, c)) break;
        readMemoryBlocks(in, c.memory);
        cases.push_back(std::move(c));
    }
    return cases;
}

uint16_t swapAF(uint16_t fuseAF) {
    return uint16_t((fuseAF >> 8) | (fuseAF << 8));
}

uint8_t portHighByte(MachineState&, uint16_t port) {
    return uint8_t(port >> 8);
}

std::unique_ptr<MachineState> setUp(const FuseCase& c) {
    auto m = std::make_unique<MachineState>();
    for (unsigned slot = 0; slot < 4; ++slot) MapPage(m->memory, slot, slot);
    for (auto [a, v] : c.memory) m->memory.map.writeByte(a, v);
    Z80State& s = m->cpu;
    s.AF = swapAF(c.regs[0]), s.BC = c.regs[1], s.DE = c.regs[2], s.HL = c.regs[3];
    s.AF_ = swapAF(c.regs[4]), s.BC_ = c.regs[5], s.DE_ = c.regs[6], s.HL_ = c.regs[7];
    s.IX = c.regs[8], s.IY = c.regs[9], s.SP = c.regs[10], s.PC = c.regs[11];
    s.I = uint8_t(c.I), s.R = uint8_t(c.R), s.IFF1 = uint8_t(c.iff1), s.IFF2 = uint8_t(c.iff2);
    s.IM = uint8_t(c.im), s.halted = uint8_t(c.halted);
    s.WZ = 0;
    s.Q = s.F(); // the data was made assuming the previous instruction set the flags
    m->timing.frameLength = c.tstates; // run whole instructions until at least this many
    m->timing.intLength = 0;
    m->hooks.portRead = portHighByte;
    return m;
}

// These four expect bits 5 and 3 of BIT n,(HL) from the operand; the chip takes
// them from MEMPTR, which the data predates.
bool isMemptrBitCase(const std::string& name) {
    return name == "cb4e" || name == "cb5e" || name == "cb6e" || name == "cb76";
}

// Returns a description of every difference, or "" when the run matches.
std::string compare(const FuseCase& in, const FuseCase& want, const MachineState& m) {
    std::ostringstream diff;
    const Z80State& s = m.cpu;
    uint16_t wantAF = swapAF(want.regs[0]);
    uint16_t gotAF = s.AF;
    if (isMemptrBitCase(in.name)) {
        const uint16_t yx = uint16_t((FlagY | FlagX) << 8);
        wantAF &= uint16_t(~yx), gotAF &= uint16_t(~yx);
    }
    // The test data leaves PC past a HALT; this core keeps PC on it while halted.
    uint16_t wantPC = want.regs[11];
    if (want.halted && s.halted) wantPC = uint16_t(wantPC - 1);
    const uint16_t got[12] = {gotAF, s.BC,  s.DE, s.HL, s.AF_, s.BC_,
                              s.DE_, s.HL_, s.IX, s.IY, s.SP,  s.PC};
    const uint16_t exp[12] = {
        wantAF,       want.regs[1], want.regs[2], want.regs[3], swapAF(want.regs[4]), want.regs[5],
        want.regs[6], want.regs[7], want.regs[8], want.regs[9], want.regs[10],        wantPC};
    static const char* names[12] = {"AF",  "BC",  "DE", "HL", "AF'", "BC'",
                                    "DE'", "HL'", "IX", "IY", "SP",  "PC"};
    for (int i = 0; i < 12; ++i)
        if (got[i] != exp[i])
            diff << names[i] << " " << std::hex << got[i] << "!=" << exp[i] << " ";
    if (s.I != want.I) diff << "I ";
    if (s.R != want.R) diff << "R " << std::hex << unsigned(s.R) << "!=" << want.R << " ";
    if (s.IFF1 != want.iff1 || s.IFF2 != want.iff2) diff << "IFF ";
    if (s.IM != want.im) diff << "IM ";
    if (s.halted != want.halted) diff << "halted ";
    const uint32_t endT = s.tstate + m.timing.frameLength;
    if (endT != want.tstates) diff << "T " << std::dec << endT << "!=" << want.tstates << " ";

    std::vector<uint8_t> expected(65536, 0);
    for (auto [a, v] : in.memory) expected[a] = v;
    for (auto [a, v] : want.memory) expected[a] = v;
    for (unsigned a = 0; a < 65536; ++a)
        if (m.memory.map.readByte(uint16_t(a)) != expected[a]) {
            diff << "memory at " << std::hex << a << " ";
            break;
        }
    return diff.str();
}

class FuseSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        inputs = new std::vector<FuseCase>(readInputs());
        expected = new std::vector<FuseCase>(readExpected());
    }
    static void TearDownTestSuite() {
        delete inputs;
        delete expected;
    }
    static std::vector<FuseCase>* inputs;
    static std::vector<FuseCase>* expected;
};
std::vector<FuseCase>* FuseSuite::inputs = nullptr;
std::vector<FuseCase>* FuseSuite::expected = nullptr;

TEST_F(FuseSuite, DataIsComplete) {
    ASSERT_GT(inputs->size(), 1300u) << "test data missing under " << QUIB_TESTDATA_DIR;
    ASSERT_EQ(inputs->size(), expected->size());
    for (size_t i = 0; i < inputs->size(); ++i) ASSERT_EQ((*inputs)[i].name, (*expected)[i].name);
}

TEST_F(FuseSuite, EveryTestPassesInBothHandlerSets) {
    for (const HandlerSet* set : {&PlainSet, &ContendedSet}) {
        int failures = 0;
        for (size_t i = 0; i < inputs->size(); ++i) {
            auto m = setUp((*inputs)[i]);
            // Delays everywhere in the table, but no page is contended: the
            // contended set must then cost exactly the plain T-states. The
            // ULA's own port is contended whatever is paged, so tests that
            // use it run with an empty table instead.
            bool ulaPort = false;
            for (auto& e : (*expected)[i].events) ulaPort |= e.kind == 'P' && !(e.address & 1);
            m->contention.fill(ulaPort ? 0 : 5);
            SelectHandlerSet(*m, set == &ContendedSet);
            RunFrame(*m);
            std::string d = compare((*inputs)[i], (*expected)[i], *m);
            if (isMemptrBitCase((*inputs)[i].name)) { // keep the list of known differences exact
                EXPECT_NE(m->cpu.AF, swapAF((*expected)[i].regs[0])) << (*inputs)[i].name;
            }
            if (!d.empty() && ++failures <= 20)
                ADD_FAILURE() << set->name << " " << (*inputs)[i].name << ": " << d;
        }
        EXPECT_EQ(failures, 0) << set->name;
    }
}

// Every bus cycle starts where the recorded data says, with the address the
// ULA would see: this is what contention is charged on.
TEST_F(FuseSuite, BusCyclesMatchTheRecordedEvents) {
    int failures = 0;
    for (size_t i = 0; i < inputs->size(); ++i) {
        const FuseCase& in = (*inputs)[i];
        auto m = setUp(in);
        std::vector<TraceBus::Event> log;
        TraceBus::log = &log;
        z80::Cpu<TraceBus> cpu(*m);
        cpu.runFrame();
        TraceBus::log = nullptr;
        std::vector<BusEvent> got;
        for (auto& e : log) got.push_back({e.time, e.kind, e.address});
        const auto& want = (*expected)[i].events;
        if (got != want && ++failures <= 20) {
            std::ostringstream os;
            for (size_t k = 0; k < std::max(got.size(), want.size()); ++k) {
                auto show = [&](const std::vector<BusEvent>& v) {
                    if (k >= v.size()) return std::string("-");
                    std::ostringstream e;
                    e << std::dec << v[k].time << v[k].kind << std::hex << v[k].address;
                    return e.str();
                };
                os << show(got) << "/" << show(want) << " ";
            }
            ADD_FAILURE() << in.name << ": got/want " << os.str();
        }
    }
    EXPECT_EQ(failures, 0);
}

} // namespace
} // namespace quib
