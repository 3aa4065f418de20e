#pragma once
// The processor's state as the rest of the engine sees it: registers,
// interrupt flip-flops, the frame's T-state counter and the next event time.
// Part of the machine record; the core (core/z80.h) runs it, snapshots read
// and write it.
#include <cstdint>

namespace quib {

// The processor's register file. AF keeps A in the low byte and F in the high
// byte (the reverse of the chip's own pair order); snapshot code converts.
struct Z80State {
    uint16_t AF = 0, BC = 0, DE = 0, HL = 0;
    uint16_t AF_ = 0, BC_ = 0, DE_ = 0, HL_ = 0;
    uint16_t IX = 0, IY = 0;
    uint16_t PC = 0, SP = 0;
    uint8_t I = 0, R = 0;
    uint8_t IFF1 = 0, IFF2 = 0;
    uint8_t IM = 0;
    uint32_t tstate = 0;       // T-states since the start of the current frame
    uint32_t nextEventT = 0;   // T-state of the next end-of-slice event
    uint8_t halted = 0;        // 1 while sitting on a HALT (PC stays on the HALT)
    uint8_t rBit7 = 0;         // bit 7 of R, which counting never changes
    uint16_t indexAddress = 0; // IX+d / IY+d prepared by a DD CB / FD CB prefix

    // Internal chip state that programs can observe indirectly.
    uint16_t WZ = 0; // MEMPTR: shows in bits 5 and 3 after BIT n,(HL)
    uint8_t Q = 0;   // flags computed by the last instruction, else 0 (SCF/CCF)

    uint8_t A() const { return uint8_t(AF); }
    uint8_t F() const { return uint8_t(AF >> 8); }
    void setA(uint8_t v) { AF = uint16_t((AF & 0xFF00) | v); }
    void setF(uint8_t v) { AF = uint16_t((AF & 0x00FF) | (v << 8)); }
};

// F bits.
enum : uint8_t {
    FlagC = 0x01,
    FlagN = 0x02,
    FlagP = 0x04,
    FlagX = 0x08, // copy of result bit 3
    FlagH = 0x10,
    FlagY = 0x20, // copy of result bit 5
    FlagZ = 0x40,
    FlagS = 0x80,
};

} // namespace quib
