/*
 * Runs DD- and FD-prefixed instructions, with IX or IY in place of HL, their halves in place of H
 * and L, and (IX+d) or (IY+d) in place of (HL). execIndex fetches the opcode, following any chain
 * of prefixes, binds xy by reference to the chosen index register, and returns -1 when it handled
 * the instruction, or the opcode itself so the caller runs it unprefixed. displaced() reads the
 * signed offset, charges 5 internal T-states and leaves the address in WZ. The DDCB/FDCB page goes
 * to execIndexBit, which does a read-modify-write at xy + d.
 */
#pragma once
// The DD and FD tables (IX or IY in place of HL) and the index-bit table.
#include "core/z80_ops_cb_ed.h"

namespace quib::z80 {

// Three cases per accumulator row: base + 4 uses the high half, + 5 the low half, + 6 the byte at
// xy + d; base 0x80 gives 0x84 ADD A,IXh, 0x85 ADD A,IXl and 0x86 ADD A,(IX+d).
#define QUIB_XY_ALU(base, OP)                                                                      \
    case base + 4: OP(uint8_t(xy >> 8)); break;                                                    \
    case base + 5: OP(uint8_t(xy)); break;                                                         \
    case base + 6: OP(rd(displaced())); break;

template <class Bus> QUIB_INLINE int Cpu<Bus>::execIndex(uint8_t prefix) {
    uint8_t op = fetch();
    while (op == 0xDD || op == 0xFD) { // in a chain of prefixes the last one counts
        prefix = op;
        op = fetch();
    }
    // Writes through xy change IX or IY directly; no copy is saved back.
    uint16_t& xy = (prefix == 0xDD) ? IX : IY;
    auto hi = [&] { return uint8_t(xy >> 8); };
    auto lo = [&] { return uint8_t(xy); };
    auto setHi = [&](uint8_t v) { xy = uint16_t((xy & 0x00FF) | v << 8); };
    auto setLo = [&](uint8_t v) { xy = uint16_t((xy & 0xFF00) | v); };
    auto displaced = [&] { // reads d; five internal T-states follow it
        int8_t d = int8_t(imm());
        idle(uint16_t(PC - 1), 5);
        return WZ = uint16_t(xy + d);
    };

    switch (op) {
    // add16 also sets WZ to the old xy + 1.
    case 0x09: idle(ir(), 7), xy = add16(xy, bc()); break;
    case 0x19: idle(ir(), 7), xy = add16(xy, de()); break;
    case 0x29: idle(ir(), 7), xy = add16(xy, xy); break;
    case 0x39: idle(ir(), 7), xy = add16(xy, SP); break;
    case 0x21: xy = imm16(); break;
    case 0x22: {
        uint16_t a = imm16();
        wr16(a, xy);
        WZ = uint16_t(a + 1);
        break;
    }
    case 0x2A: {
        uint16_t a = imm16();
        xy = rd16(a);
        WZ = uint16_t(a + 1);
        break;
    }
    case 0x23: idle(ir(), 2), ++xy; break;
    case 0x2B: idle(ir(), 2), --xy; break;
    case 0x24: setHi(inc8(hi())); break;
    case 0x25: setHi(dec8(hi())); break;
    case 0x2C: setLo(inc8(lo())); break;
    case 0x2D: setLo(dec8(lo())); break;
    case 0x26: setHi(imm()); break;
    case 0x2E: setLo(imm()); break;
    case 0x34: {
        uint16_t a = displaced();
        uint8_t v = rd(a);
        idle(a, 1);
        wr(a, inc8(v));
        break;
    }
    case 0x35: {
        uint16_t a = displaced();
        uint8_t v = rd(a);
        idle(a, 1);
        wr(a, dec8(v));
        break;
    }
    case 0x36: {
        int8_t d = int8_t(imm());
        uint8_t n = imm();
        // d and n are both read before the internal cycles, so only 2 T-states follow here instead
        // of displaced()'s 5.
        idle(uint16_t(PC - 1), 2);
        WZ = uint16_t(xy + d);
        wr(WZ, n);
        break;
    }
    case 0x44: B = hi(); break;
    case 0x45: B = lo(); break;
    case 0x4C: C = hi(); break;
    case 0x4D: C = lo(); break;
    case 0x54: D = hi(); break;
    case 0x55: D = lo(); break;
    case 0x5C: E = hi(); break;
    case 0x5D: E = lo(); break;
    case 0x7C: A = hi(); break;
    case 0x7D: A = lo(); break;
    case 0x60: setHi(B); break;
    case 0x61: setHi(C); break;
    case 0x62: setHi(D); break;
    case 0x63: setHi(E); break;
    // Loading a half into itself changes nothing.
    case 0x64: break;
    case 0x65: setHi(lo()); break;
    case 0x67: setHi(A); break;
    case 0x68: setLo(B); break;
    case 0x69: setLo(C); break;
    case 0x6A: setLo(D); break;
    case 0x6B: setLo(E); break;
    case 0x6C: setLo(hi()); break;
    case 0x6D: break;
    case 0x6F: setLo(A); break;
    // With a displacement operand, H and L are the real ones.
    case 0x46: B = rd(displaced()); break;
    case 0x4E: C = rd(displaced()); break;
    case 0x56: D = rd(displaced()); break;
    case 0x5E: E = rd(displaced()); break;
    case 0x66: H = rd(displaced()); break;
    case 0x6E: L = rd(displaced()); break;
    case 0x7E: A = rd(displaced()); break;
    case 0x70: wr(displaced(), B); break;
    case 0x71: wr(displaced(), C); break;
    case 0x72: wr(displaced(), D); break;
    case 0x73: wr(displaced(), E); break;
    case 0x74: wr(displaced(), H); break;
    case 0x75: wr(displaced(), L); break;
    case 0x77:
        wr(displaced(), A);
        break;
        QUIB_XY_ALU(0x80, QUIB_ADD)
        QUIB_XY_ALU(0x88, QUIB_ADC)
        QUIB_XY_ALU(0x90, QUIB_SUB)
        QUIB_XY_ALU(0x98, QUIB_SBC)
        QUIB_XY_ALU(0xA0, QUIB_AND)
        QUIB_XY_ALU(0xA8, QUIB_XOR)
        QUIB_XY_ALU(0xB0, QUIB_OR)
        QUIB_XY_ALU(0xB8, QUIB_CP)
    case 0xCB: execIndexBit(xy); break;
    case 0xE1: xy = pop(); break;
    // The old stack word is read first, then xy is written high byte first; WZ ends up equal to
    // the old stack word.
    case 0xE3: {
        uint16_t v = rd16(SP);
        idle(uint16_t(SP + 1), 1);
        wr(uint16_t(SP + 1), uint8_t(xy >> 8));
        wr(SP, uint8_t(xy));
        idle(SP, 2);
        xy = WZ = v;
        break;
    }
    case 0xE5: idle(ir(), 1), push(xy); break;
    case 0xE9: PC = xy; break;
    case 0xF9: idle(ir(), 2), SP = xy; break;
    default: return op; // no indexed form: the prefix only cost its fetch
    }
    return -1;
}

template <class Bus> QUIB_INLINE void Cpu<Bus>::execIndexBit(uint16_t& xy) {
    int8_t d = int8_t(rd(PC++));
    uint8_t op = rd(PC++); // an ordinary read, not an M1: R does not count it
    idle(uint16_t(PC - 1), 2);
    // The effective address is also kept in the machine state as indexAddress.
    uint16_t a = WZ = m.cpu.indexAddress = uint16_t(xy + d);
    uint8_t v = rd(a);
    idle(a, 1);
    unsigned k = (op >> 3) & 7;
    uint8_t r;
    switch (op >> 6) {
    case 0: r = rotate(k, v); break;
    // BIT writes nothing and takes bits 5 and 3 from the address's high byte.
    case 1: bit(k, v, uint8_t(a >> 8)); return;
    case 2: r = uint8_t(v & ~(1u << k)); break;
    default: r = uint8_t(v | (1u << k)); break;
    }
    wr(a, r);
    if ((op & 7) != 6) *regByIndex(*this, op & 7) = r; // the undocumented register copy
}

} // namespace quib::z80
