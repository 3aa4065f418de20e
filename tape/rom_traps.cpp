#include "tape/rom_traps.h"

#include <cstring>
#include <vector>

#include "base/run_length.h"
#include "tape/slt_levels.h"

namespace quib {

namespace {

constexpr uint8_t kTrapOpcode[2] = {0xED, 0xFC};

struct TrapSite {
    uint16_t offset;
    uint8_t rom[2]; // what the ROM holds there
};

// The same in every image of the 48 BASIC ROM.
constexpr TrapSite kTrapSites[] = {
    {0x04C6, {0x21, 0x80}}, // LD HL,0x1F80 in the block save routine
    {0x055A, {0x3E, 0x0F}}, // LD A,0x0F at the start of the block load routine
    {0x0579, {0x20, 0xF9}}, // JR NZ closing the wait before a block
    {0x05C8, {0x2E, 0x01}}, // LD L,0x01 before the eight-bit read loop
    {0x05E7, {0x3E, 0x16}}, // LD A,0x16 at the start of the edge detection
};

// The PC each trap leaves behind.
enum : uint16_t {
    SaveBlock = 0x04C8,
    SaveBlockAtEntry = 0x04C4, // a trap on the routine's first byte
    LoadStart = 0x055C,
    WaitLoop = 0x057B,
    LoadByte = 0x05CA,
    EdgeFound = 0x05E9,
};

// Addresses inside the ROM's tape routines the traps continue at.
constexpr uint16_t kWaitLoopStart = 0x0574;
constexpr uint16_t kAfterEightBits = 0x05D8;
constexpr uint16_t kEdgeTimedOut = 0x05CD; // RET NC after the read loop's CALL LD-EDGE-2
constexpr uint16_t kEdgeExit = 0x0603;     // SCF, RET
constexpr uint16_t kSecondEdgeReturn = 0x05E6;

uint16_t readWord(const MachineState& m, uint16_t a) {
    return uint16_t(m.memory.map.readByte(a) | m.memory.map.readByte(uint16_t(a + 1)) << 8);
}

uint8_t highByte(uint16_t v) {
    return uint8_t(v >> 8);
}
void setHigh(uint16_t& pair, uint8_t v) {
    pair = uint16_t((pair & 0x00FF) | v << 8);
}
void setLow(uint16_t& pair, uint8_t v) {
    pair = uint16_t((pair & 0xFF00) | v);
}

// The ROM asks to save DE bytes from IX with flag A; it has already pushed
// its exit, so the block goes onto the tape and the routine returns.
void saveBlock(MachineState& m) {
    Z80State& s = m.cpu;
    TapeState& t = m.tape;
    if (IsDefaultTape(t.tap)) {
        SetTapeBytes(t.tap, PaddedBytes());
        t.tapeLoaded = true;
    }
    std::vector<uint8_t> payload(s.DE);
    for (uint32_t i = 0; i < s.DE; ++i) payload[i] = m.memory.map.readByte(uint16_t(s.IX + i));
    AppendTapeBlock(t.tap, s.A(), payload);

    s.IFF1 = s.IFF2 = 1;
    s.setF(s.F() | FlagC);
    s.IX = uint16_t(s.IX + s.DE - 1);
    s.DE = 0;
    s.PC = readWord(m, s.SP);
    s.SP = uint16_t(s.SP + 2);
}

// The ROM has counted its wait down once more; the wait is shortened by the
// byte-time setting, and when it is over the next block comes under the head.
void waitPass(MachineState& m) {
    Z80State& s = m.cpu;
    TapeState& t = m.tape;
    s.HL = uint16_t(s.HL + t.dwTapeByteTicks / 50 - 20);
    if (!(s.HL & 0x8000)) {
        s.PC = kWaitLoopStart;
        return;
    }
    s.HL = 0;
    s.PC = WaitLoop;
    AdvanceToNextBlock(t.tap);
    if (t.tap.remaining && t.tap.at(t.tap.position) == uint8_t(s.AF_)) t.tapeBusy = true;
}

// Every edge arrives at once, with the timing counter B where the ROM's tests
// of the pilot, sync and bit lengths want it.
void edgeFound(MachineState& m) {
    Z80State& s = m.cpu;
    s.PC = kEdgeExit;
    uint8_t b = highByte(s.BC);
    if (b == 0x9C || b == 0xB2) {
        b += 0x16;
    } else if (b == 0xC9) {
        b += 10;
    } else {
        b += readWord(m, s.SP) == kSecondEdgeReturn ? 34 : 10;
    }
    setHigh(s.BC, b);
}

// The ROM wants the next byte in L.
void loadByte(MachineState& m) {
    Z80State& s = m.cpu;
    TapeState& t = m.tape;
    if (t.tap.remaining == 0) {
        // The block is over: on a real tape the edge never comes, and the
        // load fails with the tape still at the next block.
        t.tapeBusy = false;
        s.setF(s.F() & ~FlagC);
        s.PC = kEdgeTimedOut;
        return;
    }
    s.tstate += t.dwTapeByteTicks;
    const bool last = s.DE == 0;
    setLow(s.HL, ReadTapeByte(t.tap, last));
    setHigh(s.BC, 0xB0);
    s.PC = kAfterEightBits;
    if (last || t.tap.remaining == 0) t.tapeBusy = false;
}

// LD L,0x01 in front of a CALL 0x05E3 elsewhere got the trap: do its work and
// give back the cost difference (one T-state, one refresh).
void loadLOne(MachineState& m) {
    Z80State& s = m.cpu;
    if (m.memory.map.readByte(s.PC) != 0xCD || m.memory.map.readByte(uint16_t(s.PC + 1)) != 0xE3)
        return;
    setLow(s.HL, 1);
    s.R = uint8_t((s.R & 0x80) | ((s.R - 1) & 0x7F));
    s.tstate -= 1;
}

// An SLT game asks for level A at HL.
void loadSltLevel(MachineState& m) {
    if (!m.sltLevels.present) return;
    const std::span<const uint8_t> data = FindSltLevel(m.sltLevels, m.cpu.A());
    if (!data.empty()) WriteSltLevel(m, data, m.cpu.HL);
}

} // namespace

void SetRomTraps(MachineState& m, bool on) {
    Memory& mem = m.memory;
    const uint8_t* rom = mem.store.page(kBasicRomPage);
    bool any = false;
    if (on) {
        std::memcpy(mem.trappedRom.data(), rom, kPageSize);
        for (const TrapSite& site : kTrapSites) {
            uint8_t* at = mem.trappedRom.data() + site.offset;
            if (at[0] != site.rom[0] || at[1] != site.rom[1]) continue;
            at[0] = kTrapOpcode[0], at[1] = kTrapOpcode[1];
            any = true;
        }
    }
    FetchTrappedRom(mem, any);
}

bool RomTrapsInstalled(const MachineState& m) {
    const Memory& mem = m.memory;
    if (!mem.fetchTrappedRom) return false;
    for (const TrapSite& site : kTrapSites) {
        const uint8_t* at = mem.trappedRom.data() + site.offset;
        if (at[0] != kTrapOpcode[0] || at[1] != kTrapOpcode[1]) return false;
    }
    return true;
}

void TrapService(MachineState& m, uint8_t opcodeByte) {
    switch (m.cpu.PC) {
    case SaveBlock:
    case SaveBlockAtEntry: return saveBlock(m);
    case LoadStart: m.cpu.setA(uint8_t(BorderColour(m) | 0x08)); return;
    case WaitLoop: return waitPass(m);
    case EdgeFound: return edgeFound(m);
    case LoadByte: return loadByte(m);
    default: break;
    }
    if (opcodeByte == 0xFC) return loadLOne(m);
    if (opcodeByte == 0xFB) return loadSltLevel(m);
}

void WriteSltLevel(MachineState& m, std::span<const uint8_t> data, uint16_t address) {
    DecodeRuns(data, data.size(), SIZE_MAX, [&](uint8_t b, size_t count) {
        for (size_t i = 0; i < count; ++i) m.memory.map.writeByte(address++, b);
    });
}

void InstallTrapService(MachineState& m) {
    m.hooks.trapService = &TrapService;
}

} // namespace quib
