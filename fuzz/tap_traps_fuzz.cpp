// Any TAP file listed for the tape browser and put under the ROM's own LOAD
// and SAVE routines, through the traps, plus trap calls from anywhere with
// any registers: no read or write leaves the tape, the pages or the stack,
// and every run ends.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "core/z80.h"
#include "machine/reset.h"
#include "run/start_machine.h"
#include "tape/auto_load.h"
#include "tape/rom_traps.h"
#include "tape/tape_deck.h"

namespace {

// Header of an input: what to run and with which registers.
struct Plan {
    uint8_t mode;     // bits 0-1: load, verify, save then load, trap calls; bit 2: contended
    uint8_t flag;     // A: the flag byte looked for or saved
    uint16_t length;  // DE
    uint16_t address; // IX
    uint16_t ticks;   // byte time, 0-1023
    uint8_t frames;   // frames to run, 1-16
};
constexpr size_t kPlanSize = 9;

quib::MachineState& machine() {
    static auto m = [] {
        auto s = std::make_unique<quib::MachineState>();
        s->iZXModel = quib::Model48K;
        quib::StartMachine(*s); // the ROM and its traps, once
        return s;
    }();
    return *m;
}

void callRom(quib::MachineState& m, const Plan& p, uint16_t entry, bool carry) {
    quib::Z80State& s = m.cpu;
    s.setA(p.flag);
    s.setF(carry ? quib::FlagC : 0);
    s.DE = p.length, s.IX = p.address;
    // Return onto a HALT in the stack page.
    s.SP = 0xFFF0;
    m.memory.map.writeByte(0xFFF0, 0xF2), m.memory.map.writeByte(0xFFF1, 0xFF);
    m.memory.map.writeByte(0xFFF2, 0x76);
    s.PC = entry;
    s.IFF1 = s.IFF2 = 0;
    s.halted = 0;
    for (unsigned f = 0; f < p.frames; ++f) quib::RunFrame(m);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kPlanSize) return 0;
    Plan p;
    p.mode = data[0];
    p.flag = data[1];
    p.length = uint16_t(data[2] | data[3] << 8);
    p.address = uint16_t(data[4] | data[5] << 8);
    p.ticks = uint16_t((data[6] | data[7] << 8) & 1023);
    p.frames = uint8_t(1 + (data[8] & 15));
    const std::span<const uint8_t> tap(data + kPlanSize, size - kPlanSize);

    quib::MachineState& m = machine();
    quib::ResetMachine(m);
    for (int page = 0; page < quib::kFirstRomPage; ++page)
        std::memset(m.memory.store.page(page), 0, quib::kPageSize);
    quib::SelectHandlerSet(m, p.mode & 4);
    // A container's tape record may hold any bytes: the traps take them too.
    if (!quib::InsertTapFile(m, tap)) quib::SetTapeBytes(m.tape.tap, tap);
    (void)quib::BuildTapList(m.tape.tap); // the browser's walk
    m.tape.dwTapeByteTicks = p.ticks;

    switch (p.mode & 3) {
    case 0: callRom(m, p, 0x0556, true); break;  // LD-BYTES, load
    case 1: callRom(m, p, 0x0556, false); break; // LD-BYTES, verify
    case 2:
        callRom(m, p, 0x04C2, false); // SA-BYTES appends a block
        quib::RewindTapes(m);
        callRom(m, p, 0x0556, true);
        break;
    case 3:
        // Trap calls at every PC the service knows and at others, with the
        // registers taken from the tape bytes.
        for (size_t i = 0; i + 8 <= tap.size(); i += 8) {
            static const uint16_t kPcs[] = {0x04C8, 0x04C4, 0x055C, 0x057B,
                                            0x05E9, 0x05CA, 0x8000, 0x0000};
            quib::Z80State& s = m.cpu;
            s.PC = kPcs[tap[i] & 7];
            s.AF = uint16_t(tap[i + 1] | tap[i + 2] << 8);
            s.DE = uint16_t(tap[i + 3] | (tap[i + 4] & 0x0F) << 8);
            s.HL = uint16_t(tap[i + 5] | tap[i + 6] << 8);
            s.SP = uint16_t(0x4000 + tap[i + 7] * 64);
            s.BC = uint16_t(tap[i + 7] << 8);
            quib::TrapService(m, uint8_t(0xF8 + (tap[i] >> 5)));
        }
        break;
    }
    // The walks over whatever the tape holds now.
    for (const quib::TapBlock& b : quib::TapBlocks(m.tape.tap))
        (void)quib::TapBlockBytes(m.tape.tap, b);
    quib::TapeImage copy;
    quib::SetTapeRecord(copy, quib::TapeRecord(m.tape.tap));
    quib::AdvanceToNextBlock(copy);
    return 0;
}
