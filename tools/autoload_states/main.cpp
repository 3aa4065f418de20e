// Runs each model family's own ROM to the moment its loader waits for the
// tape and writes the memory the auto-load installs as a C++ source for the
// program:
//   autoload_states ROM_DIR OUTPUT.cpp [--verbose]
// A family whose ROM images are missing gets no state; the source says so.
//
// 48K and +: LOAD "" is typed, and the state is taken when the block-load
// routine has read the ULA port for the first time (PC 0x0564), ENTER still
// held. 128-type models: ENTER is pressed on the menu's first entry, and the
// state is taken the first time the 48 BASIC ROM's key scan, which the frame
// interrupt runs with bank 7 paged (0x7FFD = 0x17), finds ENTER down
// (PC 0x0298). Every register the captured memory depends on is checked
// against the record, and so is the rest of RAM, which the auto-load clears.
//
// The tape traps stay out of the ROM. The moment is found with a trap opcode
// of our own over the IN instruction in front of the wanted PC; the hook
// performs that IN itself, so the ROM runs on unchanged until the moment.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/z80.h"
#include "machine/models.h"
#include "machine/page_store.h"
#include "machine/ports.h"
#include "machine/reset.h"
#include "platform/rom_files.h"
#include "run/start_machine.h"

namespace {

using namespace quib;
namespace fs = std::filesystem;

// The register record at the start of every state, as the auto-load applies
// it. It is written from this table, not from the run: the run supplies the
// memory that belongs to these registers.
struct RegisterRecord {
    uint16_t AF, BC, DE, HL, AF_, BC_, DE_, HL_, IX, IY, PC, SP;
    uint8_t I, R, IFF1, IFF2;
    uint8_t port1FFD, port7FFD;
};

constexpr RegisterRecord kRecord48 = {0x42FE, 0x0011, 0x0011, 0x053F, 0x0100, 0x1721,
                                      0x369B, 0x0000, 0x5CE2, 0x5C3A, 0x0564, 0xFF4A,
                                      0x3F,   0x69,   0,      0,      0x00,   0x00};
constexpr RegisterRecord kRecord128 = {0x81FE, 0xBFFE, 0xFFFF, 0x0029, 0x4400, 0x0A1A,
                                       0x0007, 0xFFFF, 0xFD6C, 0x5C3A, 0x0298, 0x5BE3,
                                       0x00,   0x05,   1,      1,      0x00,   0x17};
constexpr RegisterRecord kRecordPlus2A = {0x81FE, 0xBFFE, 0xFFFF, 0x0029, 0x4400, 0x0B1A,
                                          0x0007, 0xFFFF, 0xFD98, 0x5C3A, 0x0298, 0x5BE3,
                                          0x00,   0x66,   1,      1,      0x04,   0x17};
constexpr RegisterRecord kRecordPlus3 = {0x81FE, 0xBFFE, 0xFFFF, 0x0029, 0x4400, 0x0B1A,
                                         0x0007, 0xFFFF, 0xFD98, 0x5C3A, 0x0298, 0x5BE3,
                                         0x00,   0x67,   1,      1,      0x0C,   0x17};

// A piece of RAM the state carries: `length` bytes of RAM bank `bank` from
// `offset`, stored at `at` in the state.
struct Range {
    int bank;
    uint16_t offset;
    uint16_t length;
    uint16_t at;
};

struct Family {
    const char* resource;
    MachineModel model;
    const RegisterRecord* record;
    size_t size;
    std::vector<Range> ranges;
    // A register the record gives otherwise than the run: the +2 shares the
    // 128's record, whose BC' is the 128 menu's (the +2's is 0x0B1A).
    const char* borrowed = nullptr;
};

// 48K: 0x5C00-0x5DDF and 0xFF00-0xFFFF, that is banks 5 and 0 as a 48K maps them.
const std::vector<Range> kRanges48 = {{5, 0x1C00, 480, 32}, {0, 0x3F00, 256, 512}};
const std::vector<Range> kRanges128 = {
    {0, 0x3F20, 224, 32}, {5, 0x1B00, 512, 256}, {7, 0x2B00, 5376, 768}};
const std::vector<Range> kRangesPlus3 = {
    {0, 0x3F20, 224, 32}, {5, 0x1B00, 1280, 256}, {7, 0x1B00, 9472, 1536}};

const Family kFamilies[] = {
    {"TAP048", Model48K, &kRecord48, 768, kRanges48},
    {"TAP128", Model128, &kRecord128, 6144, kRanges128},
    {"TAPP2_", ModelPlus2, &kRecord128, 6144, kRanges128, "BC'"},
    {"TAPP2A", ModelPlus2A, &kRecordPlus2A, 11008, kRangesPlus3},
    {"TAPP3_", ModelPlus3, &kRecordPlus3, 11008, kRangesPlus3},
};

// The IN instruction in the 48 BASIC ROM in front of the moment.
constexpr uint16_t kLoadPortRead = 0x0562; // IN A,(0xFE) in the block-load routine
constexpr uint16_t kKeyScanRead = 0x0296;  // IN A,(C) in the key scan
constexpr uint8_t kBreakpointOpcode[2] = {0xED, 0xF8};

constexpr uint8_t kEnterAlone = 0x1E; // key bits of ENTER's half-row with only ENTER down
constexpr uint16_t kEnterRow = 0xBFFE;
constexpr uint8_t kBasicWithBank7 = 0x17; // 0x7FFD: 48 BASIC ROM, bank 7 at the top

struct Run {
    const Family* family = nullptr;
    bool armed = false; // the key that starts the loader is down
    bool taken = false;
    Z80State registers;
    PortLatches ports;
    std::vector<uint8_t> ram; // banks 0-7 at the moment
    std::vector<uint8_t> state;
};

uint8_t parity(uint8_t v) {
    v ^= v >> 4, v ^= v >> 2, v ^= v >> 1;
    return (v & 1) ? 0 : FlagP;
}

void capture(MachineState& m, Run& run) {
    run.taken = true;
    run.registers = m.cpu;
    run.ports = m.ports;
    run.ram.assign(m.memory.store.page(0), m.memory.store.page(8));
    run.state.assign(run.family->size, 0);
    for (const Range& r : run.family->ranges) {
        const uint8_t* from = m.memory.store.page(r.bank) + r.offset;
        std::copy(from, from + r.length, run.state.begin() + r.at);
    }
}

// Our trap in place of the IN: do the IN, then see whether this is the moment.
void breakpoint(MachineState& m, uint8_t) {
    Run& run = *static_cast<Run*>(m.hooks.user);
    Z80State& s = m.cpu;
    if (run.taken) return;
    if (run.family->model < Model128) {
        if (s.PC != kLoadPortRead + 2) return;
        s.setA(PortRead(m, uint16_t(s.A() << 8 | 0xFE)));
        s.tstate += 3;                                    // IN A,(n) takes 11, the trap 8
        s.R = uint8_t((s.R & 0x80) | ((s.R - 1) & 0x7F)); // and counts one fetch less
        if (run.armed) capture(m, run);
        return;
    }
    if (s.PC != kKeyScanRead + 2) return;
    const uint8_t v = PortRead(m, s.BC);
    s.setA(v);
    s.setF(uint8_t((v & (FlagS | FlagY | FlagX)) | (v ? 0 : FlagZ) | parity(v) | (s.F() & FlagC)));
    s.tstate += 4; // IN A,(C) takes 12, the trap 8
    if (run.armed && s.BC == kEnterRow && (v & 0x1F) == kEnterAlone &&
        m.ports.paging128 == kBasicWithBank7)
        capture(m, run);
}

bool romsPresent(const fs::path& romDir, MachineModel model) {
    const ModelInfo* info = FindModel(model);
    for (const RomPageImage& rom : info->roms) {
        if (!rom.image) continue;
        std::error_code ec;
        const fs::path file = romDir / (std::string(rom.image) + ".BIN");
        if (fs::file_size(file, ec) != kPageSize || ec) return false;
    }
    return true;
}

void frames(MachineState& m, int n) {
    for (int i = 0; i < n; ++i) RunFrame(m);
}

// Holds the keys for a few frames and lets go, as typing does.
void type(MachineState& m, std::initializer_list<ZxKey> keys) {
    for (ZxKey k : keys) PressZxKey(m.keyboard, k, true);
    frames(m, 4);
    for (ZxKey k : keys) PressZxKey(m.keyboard, k, false);
    frames(m, 8);
}

// Boots the family's model from the ROM images in `romDir` and runs it to
// the moment. False when the moment never came.
bool runToMoment(const fs::path& romDir, Run& run) {
    auto m = std::make_unique<MachineState>();
    m->iZXModel = run.family->model;
    m->bSlowMemory = true;
    m->tape.bRomTraps = false;
    m->roms = FindRomFiles({romDir});
    StartMachine(*m);
    m->hooks.trapService = breakpoint;
    m->hooks.user = &run;
    uint8_t* basic = m->memory.store.page(kBasicRomPage);
    const uint16_t site = run.family->model < Model128 ? kLoadPortRead : kKeyScanRead;
    basic[site] = kBreakpointOpcode[0];
    basic[site + 1] = kBreakpointOpcode[1];

    frames(*m, 150); // the copyright message, or the menu
    if (run.family->model < Model128) {
        type(*m, {kKeyJ});                  // LOAD
        type(*m, {kKeySymbolShift, kKeyP}); // "
        type(*m, {kKeySymbolShift, kKeyP}); // "
    }
    PressZxKey(m->keyboard, kKeyEnter, true); // held until the moment
    run.armed = true;
    for (int i = 0; i < 500 && !run.taken; ++i) RunFrame(*m);
    return run.taken;
}

void putRecord(std::vector<uint8_t>& state, const RegisterRecord& r) {
    size_t at = 0;
    auto word = [&](uint16_t v) { state[at++] = uint8_t(v), state[at++] = uint8_t(v >> 8); };
    auto byte = [&](uint8_t v) { state[at++] = v; };
    for (uint16_t v : {r.AF, r.BC, r.DE, r.HL, r.AF_, r.BC_, r.DE_, r.HL_, r.IX, r.IY, r.PC, r.SP})
        word(v);
    for (uint8_t v : {r.I, r.R, r.IFF1, r.IFF2}) byte(v);
    word(0); // not used
    byte(r.port1FFD);
    byte(r.port7FFD);
}

// The registers the captured memory must agree with: the stack, the pointers
// into the workspace and what the ROM is in the middle of. Left out: R, the
// flags and, at the key scan, A's bits beyond the keys and H, which the scan
// overwrites before using them (EAR, the bit 6 the A of the record has set,
// follows the port's last output here).
bool agrees(const Run& run, bool verbose) {
    const RegisterRecord& r = *run.family->record;
    const Z80State& s = run.registers;
    const bool keyScan = run.family->model >= Model128;
    const unsigned aMask = keyScan ? 0x1F : 0xFF, hlMask = keyScan ? 0x00FF : 0xFFFF;
    struct Check {
        const char* name;
        unsigned want, got;
    };
    const Check checks[] = {
        {"A", r.AF & aMask, s.A() & aMask},
        {"BC", r.BC, s.BC},
        {"DE", r.DE, s.DE},
        {"HL", r.HL & hlMask, s.HL & hlMask},
        {"AF'", r.AF_, s.AF_},
        {"BC'", r.BC_, s.BC_},
        {"DE'", r.DE_, s.DE_},
        {"HL'", r.HL_, s.HL_},
        {"IX", r.IX, s.IX},
        {"IY", r.IY, s.IY},
        {"PC", r.PC, s.PC},
        {"SP", r.SP, s.SP},
        {"I", r.I, s.I},
        {"IFF1", r.IFF1, s.IFF1},
        {"IFF2", r.IFF2, s.IFF2},
        {"0x7FFD", r.port7FFD, keyScan ? run.ports.paging128 : 0u},
        {"0x1FFD", r.port1FFD, run.family->model < ModelPlus2A ? 0u : run.ports.pagingPlus3},
    };
    bool ok = true;
    for (const Check& c : checks) {
        if (c.want == c.got) continue;
        if (run.family->borrowed && std::string(c.name) == run.family->borrowed) {
            if (verbose)
                std::fprintf(stderr, "%s: %s is 0x%X at the moment; the record's 0x%X is kept\n",
                             run.family->resource, c.name, c.got, c.want);
            continue;
        }
        std::fprintf(stderr,
                     "autoload_states: %s: %s is 0x%X at the moment, the record says 0x%X\n",
                     run.family->resource, c.name, c.got, c.want);
        ok = false;
    }
    if (verbose) {
        std::fprintf(
            stderr,
            "%s: AF %04X BC %04X DE %04X HL %04X AF' %04X BC' %04X DE' %04X HL' %04X "
            "IX %04X IY %04X PC %04X SP %04X I %02X R %02X IFF %u/%u 1FFD %02X 7FFD %02X\n",
            run.family->resource, s.AF, s.BC, s.DE, s.HL, s.AF_, s.BC_, s.DE_, s.HL_, s.IX, s.IY,
            s.PC, s.SP, s.I, s.R, s.IFF1, s.IFF2, run.ports.pagingPlus3, run.ports.paging128);
    }
    return ok;
}

constexpr uint32_t kScreenEnd = 0x1B00; // pixels and attributes of a screen bank
constexpr uint8_t kEmptyRamDisk = 0xE5, kBankMark = 0x7F;
constexpr uint16_t kBankMarkAt = 0x1CBA;

bool inRanges(const Family& f, int bank, unsigned offset) {
    for (const Range& r : f.ranges)
        if (r.bank == bank && offset >= r.offset && offset < unsigned(r.offset + r.length))
            return true;
    return false;
}

// What the auto-load leaves outside the state's ranges: zeros, and on the
// +2A and +3 an empty RAM disk in banks 1, 3, 4 and 6 and a byte 0x7F at
// 0x1CBA of banks 0 and 2.
uint8_t rebuiltByte(const Family& f, int bank, unsigned offset) {
    if (f.model < ModelPlus2A) return 0;
    if (bank == 1 || bank == 3 || bank == 4 || bank == 6) return kEmptyRamDisk;
    return (bank == 0 || bank == 2) && offset == kBankMarkAt ? kBankMark : 0;
}

// The ranges must hold everything the moment's RAM holds beyond the screen,
// or the auto-load would start the ROM on memory it never had. One
// difference is let through: the +3 keeps +3DOS's sector buffers in the
// RAM disk banks, still zero as none is in use, where the empty RAM disk
// puts 0xE5.
bool ramRebuilt(const Run& run, bool verbose) {
    const Family& f = *run.family;
    unsigned missing = 0, buffers = 0;
    for (int bank = 0; bank < 8; ++bank)
        for (unsigned offset = 0; offset < kPageSize; ++offset) {
            if (bank == 5 && offset < kScreenEnd) continue;
            if (inRanges(f, bank, offset)) continue;
            const uint8_t got = run.ram[size_t(bank) * kPageSize + offset];
            const uint8_t rebuilt = rebuiltByte(f, bank, offset);
            if (got == rebuilt) continue;
            if (got == 0 && rebuilt == kEmptyRamDisk && f.model == ModelPlus3) {
                ++buffers;
                continue;
            }
            if (missing++ == 0)
                std::fprintf(stderr,
                             "autoload_states: %s: bank %d offset 0x%04X holds 0x%02X, outside "
                             "the state\n",
                             f.resource, bank, offset, got);
        }
    if (verbose && buffers)
        std::fprintf(stderr, "%s: %u zero bytes of sector buffers in the RAM disk banks\n",
                     f.resource, buffers);
    return missing == 0;
}

std::string arrayOf(const char* name, const std::vector<uint8_t>& bytes) {
    std::ostringstream out;
    out << "const uint8_t k" << name << "[" << bytes.size() << "] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0) out << "\n    ";
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X,", bytes[i]);
        out << hex;
    }
    out << "\n};\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: autoload_states ROM_DIR OUTPUT.cpp [--verbose]\n");
        return 2;
    }
    const fs::path romDir = argv[1];
    const fs::path output = argv[2];
    const bool verbose = argc > 3 && std::string(argv[3]) == "--verbose";

    std::string arrays, entries;
    for (const Family& family : kFamilies) {
        if (!romsPresent(romDir, family.model)) {
            std::fprintf(stderr,
                         "autoload_states: the ROM images of %s are missing from %s: "
                         "no %s state\n",
                         ModelName(family.model), romDir.c_str(), family.resource);
            entries += "    {\"" + std::string(family.resource) + "\", {}},\n";
            continue;
        }
        Run run;
        run.family = &family;
        if (!runToMoment(romDir, run)) {
            std::fprintf(stderr, "autoload_states: %s never reached its loader\n",
                         ModelName(family.model));
            return 1;
        }
        if (!agrees(run, verbose) || !ramRebuilt(run, verbose)) return 1;
        putRecord(run.state, *family.record);
        arrays += arrayOf(family.resource, run.state);
        entries += "    {\"" + std::string(family.resource) + "\", k" + family.resource + "},\n";
    }

    std::ostringstream source;
    source << "// Generated by tools/autoload_states from the ROM images in " << romDir.string()
           << ". Do not edit.\n"
           << "#include \"tape/auto_load_states.h\"\n\n"
           << "#include <cstdint>\n\n"
           << "namespace quib {\n\nnamespace {\n\n"
           << arrays << "\nstruct Entry {\n    const char* name;\n"
           << "    std::span<const uint8_t> bytes;\n};\n\n"
           << "const Entry kEntries[] = {\n"
           << entries << "};\n\n} // namespace\n\n"
           << "std::span<const uint8_t> AutoLoadStateResource(std::string_view name) {\n"
           << "    for (const Entry& e : kEntries)\n"
           << "        if (name == e.name) return e.bytes;\n"
           << "    return {};\n}\n\n} // namespace quib\n";

    // Rewritten only on change, so that an unchanged state rebuilds nothing.
    std::string old;
    if (std::ifstream in(output, std::ios::binary); in) {
        std::ostringstream all;
        all << in.rdbuf();
        old = all.str();
    }
    if (old != source.str()) {
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out << source.str();
        if (!out) {
            std::fprintf(stderr, "autoload_states: cannot write %s\n", output.c_str());
            return 1;
        }
    }
    return 0;
}
