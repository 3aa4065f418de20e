/*
 * Runs the CB page (rotates, shifts, BIT, RES and SET on a register or on (HL)) and the ED page
 * (16-bit carry arithmetic, port I/O through BC, the block transfer, compare and I/O instructions,
 * interrupt-mode and I/R moves, RRD/RLD and trap opcodes) as members of Cpu. Each handler charges
 * its further cycles through fetch, rd, wr and idle, so the bus policy adds any contention, and
 * sets F through setF so Q follows every flag change. A repeating block instruction winds PC back
 * by 2, so the next fetch runs the same instruction again for its next step.
 */
#pragma once
// The CB and ED tables.
#include "core/z80_cpu.h"

namespace quib::z80 {

// Maps an opcode's low three bits to a register through a table of member pointers; for example op
// 0x0B (RRC E) has op & 7 = 3 and gets E.
template <class Bus> QUIB_INLINE uint8_t* regByIndex(Cpu<Bus>& c, unsigned r) {
    // Register field of an opcode: B C D E H L (HL) A; 6 never reaches here.
    static constexpr uint8_t Cpu<Bus>::*kRegs[8] = {&Cpu<Bus>::B, &Cpu<Bus>::C, &Cpu<Bus>::D,
                                                    &Cpu<Bus>::E, &Cpu<Bus>::H, &Cpu<Bus>::L,
                                                    &Cpu<Bus>::A, &Cpu<Bus>::A};
    return &(c.*kRegs[r]);
}

template <class Bus> QUIB_INLINE void Cpu<Bus>::execCB() {
    uint8_t op = fetch();
    // Bits 5-3 are the rotate kind in row 0 and the bit number for BIT, RES and SET; op 0x7E gives
    // row 1 (BIT), k = 7 and field 6, so BIT 7,(HL).
    unsigned k = (op >> 3) & 7;
    // The (HL) form reads, spends one internal T-state on the same address, then writes back; BIT
    // takes bits 5 and 3 from WZ's high byte and writes nothing.
    if ((op & 7) == 6) {
        uint16_t a = hl();
        uint8_t v = rd(a);
        idle(a, 1);
        switch (op >> 6) {
        case 0: wr(a, rotate(k, v)); break;
        case 1: bit(k, v, uint8_t(WZ >> 8)); break;
        case 2: wr(a, uint8_t(v & ~(1u << k))); break;
        default: wr(a, uint8_t(v | (1u << k))); break;
        }
        return;
    }
    uint8_t& reg = *regByIndex(*this, op & 7);
    switch (op >> 6) {
    case 0: reg = rotate(k, reg); break;
    case 1: bit(k, reg, reg); break;
    case 2: reg = uint8_t(reg & ~(1u << k)); break;
    default: reg = uint8_t(reg | (1u << k)); break;
    }
}

// Flag changes of a repeating INIR/INDR/OTIR/OTDR step, on top of the single step's.
template <class Bus> QUIB_INLINE uint8_t repeatIoFlags(const Cpu<Bus>& c, uint8_t f, uint8_t v) {
    // Example: carry set, v = 0x80, B = 0x10 gives (B - 1) & 7 = 7, odd parity, so P is toggled,
    // and B's low nibble is 0, so H is set.
    const uint8_t b = c.B;
    if (f & FlagC) {
        if (v & 0x80) {
            f ^= oddParity(uint8_t((b - 1) & 7)) ? FlagP : 0;
            f = uint8_t((f & ~FlagH) | ((b & 0x0F) == 0x00 ? FlagH : 0));
        } else {
            f ^= oddParity(uint8_t((b + 1) & 7)) ? FlagP : 0;
            f = uint8_t((f & ~FlagH) | ((b & 0x0F) == 0x0F ? FlagH : 0));
        }
    } else {
        f ^= oddParity(uint8_t(b & 7)) ? FlagP : 0;
    }
    return f;
}

template <class Bus> QUIB_INLINE void Cpu<Bus>::execED(uint8_t op) {
    // Steps shared by the block instructions; dir is +1 or -1.
    auto repeatStep = [&](uint16_t busAddress, uint8_t& f) {
        // Each repeated step costs 5 more T-states with the address on the bus; PC goes back over
        // the ED prefix and opcode, WZ becomes PC + 1, and bits 5 and 3 of F come from PC's high
        // byte.
        idle(busAddress, 5);
        PC = uint16_t(PC - 2);
        WZ = uint16_t(PC + 1);
        f = uint8_t((f & ~(FlagY | FlagX)) | ((PC >> 8) & (FlagY | FlagX)));
    };
    auto ldx = [&](int dir, bool repeat) {
        uint8_t v = rd(hl());
        uint16_t dst = de();
        wr(dst, v);
        idle(dst, 2);
        setHL(uint16_t(hl() + dir)), setDE(uint16_t(dst + dir)), setBC(uint16_t(bc() - 1));
        // Bit 3 of F is bit 3 of n and bit 5 is bit 1 of n; v = 0x12, A = 0x01 gives n = 0x13, so
        // bit 5 is set and bit 3 clear.
        uint8_t n = uint8_t(v + A);
        uint8_t f = uint8_t((F & (FlagS | FlagZ | FlagC)) | (bc() ? FlagP : 0) | (n & FlagX) |
                            ((n & 0x02) << 4));
        // Repeats only while BC is nonzero after the decrement, so BC = 1 on entry ends the loop
        // at once, and BC = 0 runs 65536 steps.
        if (repeat && bc()) repeatStep(dst, f);
        setF(f);
    };
    auto cpx = [&](int dir, bool repeat) {
        uint16_t a = hl();
        uint8_t v = rd(a);
        idle(a, 5);
        unsigned r = unsigned(A) - v;
        uint8_t h = (A ^ v ^ r) & FlagH;
        // n is the difference less the half-borrow; bits 5 and 3 of F come from it as in ldx.
        uint8_t n = uint8_t(r - (h ? 1 : 0));
        setHL(uint16_t(a + dir)), setBC(uint16_t(bc() - 1));
        WZ = uint16_t(WZ + dir);
        uint8_t f = uint8_t((F & FlagC) | FlagN | (kSZ53[r & 0xFF] & (FlagS | FlagZ)) | h |
                            (bc() ? FlagP : 0) | (n & FlagX) | ((n & 0x02) << 4));
        // CPIR and CPDR stop when BC reaches zero or when A matched the byte (low byte of r is
        // zero).
        if (repeat && bc() && (r & 0xFF)) repeatStep(a, f);
        setF(f);
    };
    auto ioFlags = [&](uint8_t v, unsigned k) {
        // k is the byte plus C ± 1 (input) or plus L (output); a sum above 0xFF sets H and C, N is
        // bit 7 of the byte, and P is the parity of (k & 7) xor B. Example: v = 0xF0, L = 0x20
        // gives k = 0x110, so H and C are set.
        return uint8_t(kSZ53[B] | ((v >> 6) & FlagN) | (k > 0xFF ? (FlagH | FlagC) : 0) |
                       (kSZ53P[(k & 7) ^ B] & FlagP));
    };
    auto inx = [&](int dir, bool repeat) {
        idle(ir(), 1);
        uint16_t port = bc();
        uint8_t v = in(port);
        WZ = uint16_t(port + dir);
        // INI/IND decrement B after the port read, so the read uses the old B; OUTI/OUTD decrement
        // it before the write, so the port address carries the new B.
        --B;
        uint16_t a = hl();
        wr(a, v);
        setHL(uint16_t(a + dir));
        uint8_t f = ioFlags(v, v + uint8_t(C + dir));
        if (repeat && B) {
            repeatStep(a, f);
            f = repeatIoFlags(*this, f, v);
        }
        setF(f);
    };
    auto outx = [&](int dir, bool repeat) {
        idle(ir(), 1);
        uint16_t a = hl();
        uint8_t v = rd(a);
        --B;
        uint16_t port = bc();
        out(port, v);
        WZ = uint16_t(port + dir);
        setHL(uint16_t(a + dir));
        uint8_t f = ioFlags(v, v + unsigned(L));
        if (repeat && B) {
            // The repeat cycles of OTIR/OTDR carry BC on the bus, those of INIR/INDR the HL
            // address written.
            repeatStep(bc(), f);
            f = repeatIoFlags(*this, f, v);
        }
        setF(f);
    };
    auto inReg = [&]() {
        uint16_t port = bc();
        uint8_t v = in(port);
        WZ = uint16_t(port + 1);
        setF(uint8_t((F & FlagC) | kSZ53P[v]));
        return v;
    };
    auto outReg = [&](uint8_t v) {
        out(bc(), v);
        WZ = uint16_t(bc() + 1);
    };
    auto ldMemPair = [&](uint16_t v) {
        uint16_t a = imm16();
        wr16(a, v);
        WZ = uint16_t(a + 1);
    };
    auto ldPairMem = [&]() {
        uint16_t a = imm16();
        WZ = uint16_t(a + 1);
        return rd16(a);
    };

    switch (op) {
    case 0x40: B = inReg(); break;
    case 0x48: C = inReg(); break;
    case 0x50: D = inReg(); break;
    case 0x58: E = inReg(); break;
    case 0x60: H = inReg(); break;
    case 0x68: L = inReg(); break;
    // IN F,(C): only the flags keep the value.
    case 0x70: inReg(); break;
    case 0x78: A = inReg(); break;
    case 0x41: outReg(B); break;
    case 0x49: outReg(C); break;
    case 0x51: outReg(D); break;
    case 0x59: outReg(E); break;
    case 0x61: outReg(H); break;
    case 0x69: outReg(L); break;
    case 0x71: outReg(0); break; // NMOS parts put 0 on the bus
    case 0x79: outReg(A); break;
    // ADC/SBC HL take 7 internal T-states with IR on the bus before the sum.
    case 0x42: idle(ir(), 7), sbc16(bc()); break;
    case 0x52: idle(ir(), 7), sbc16(de()); break;
    case 0x62: idle(ir(), 7), sbc16(hl()); break;
    case 0x72: idle(ir(), 7), sbc16(SP); break;
    case 0x4A: idle(ir(), 7), adc16(bc()); break;
    case 0x5A: idle(ir(), 7), adc16(de()); break;
    case 0x6A: idle(ir(), 7), adc16(hl()); break;
    case 0x7A: idle(ir(), 7), adc16(SP); break;
    case 0x43: ldMemPair(bc()); break;
    case 0x53: ldMemPair(de()); break;
    case 0x63: ldMemPair(hl()); break;
    case 0x73: ldMemPair(SP); break;
    case 0x4B: setBC(ldPairMem()); break;
    case 0x5B: setDE(ldPairMem()); break;
    case 0x6B: setHL(ldPairMem()); break;
    case 0x7B: SP = ldPairMem(); break;
    case 0x44:
    case 0x4C:
    case 0x54:
    case 0x5C:
    case 0x64:
    case 0x6C:
    case 0x74:
    case 0x7C: {
        uint8_t v = A;
        A = 0;
        // NEG as 0 minus the old A; A = 0x01 gives 0xFF with C and N set.
        sub8(v, 0);
        break;
    }
    case 0x45:
    case 0x4D:
    case 0x55:
    case 0x5D:
    case 0x65:
    case 0x6D:
    case 0x75:
    case 0x7D: // RETN and RETI alike
        // Both forms copy IFF2 into IFF1 before the return address is popped into PC and WZ.
        IFF1 = IFF2;
        PC = WZ = pop();
        break;
    case 0x46:
    case 0x4E:
    case 0x66:
    case 0x6E: IM = 0; break;
    case 0x56:
    case 0x76: IM = 1; break;
    case 0x5E:
    case 0x7E: IM = 2; break;
    case 0x47: idle(ir(), 1), I = A; break;
    case 0x4F:
        idle(ir(), 1);
        // rBit7 keeps bit 7 apart because the running R is only incremented and only its low 7
        // bits count; save() and ir() merge the two.
        R = A, rBit7 = A & 0x80;
        break;
    case 0x57:
    case 0x5F: {
        idle(ir(), 1);
        A = (op == 0x57) ? I : uint8_t((R & 0x7F) | rBit7);
        uint8_t f = uint8_t((F & FlagC) | kSZ53[A] | (IFF2 ? FlagP : 0));
        // NMOS: an interrupt accepted right here has already cleared IFF2.
        if (interruptAtThisBoundary()) f &= uint8_t(~FlagP);
        setF(f);
        break;
    }
    // Example: A = 0x12, (HL) = 0x34 writes 0x23 and leaves A = 0x14.
    case 0x67: { // RRD
        uint16_t a = hl();
        uint8_t v = rd(a);
        idle(a, 4);
        wr(a, uint8_t(A << 4 | v >> 4));
        A = uint8_t((A & 0xF0) | (v & 0x0F));
        setF(uint8_t((F & FlagC) | kSZ53P[A]));
        WZ = uint16_t(a + 1);
        break;
    }
    // Example: A = 0x12, (HL) = 0x34 writes 0x42 and leaves A = 0x13.
    case 0x6F: { // RLD
        uint16_t a = hl();
        uint8_t v = rd(a);
        idle(a, 4);
        wr(a, uint8_t(v << 4 | (A & 0x0F)));
        A = uint8_t((A & 0xF0) | v >> 4);
        setF(uint8_t((F & FlagC) | kSZ53P[A]));
        WZ = uint16_t(a + 1);
        break;
    }
    case 0xA0: ldx(+1, false); break;
    case 0xA8: ldx(-1, false); break;
    case 0xB0: ldx(+1, true); break;
    case 0xB8: ldx(-1, true); break;
    case 0xA1: cpx(+1, false); break;
    case 0xA9: cpx(-1, false); break;
    case 0xB1: cpx(+1, true); break;
    case 0xB9: cpx(-1, true); break;
    case 0xA2: inx(+1, false); break;
    case 0xAA: inx(-1, false); break;
    case 0xB2: inx(+1, true); break;
    case 0xBA: inx(-1, true); break;
    case 0xA3: outx(+1, false); break;
    case 0xAB: outx(-1, false); break;
    case 0xB3: outx(+1, true); break;
    case 0xBB: outx(-1, true); break;
    case 0xF8:
    case 0xF9:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFD:
    case 0xFE:
    case 0xFF: // trap opcodes
        // trap() saves the registers, lets the machine's trap service change them or the screen,
        // then reloads them and reschedules events.
        trap(op);
        break;
    default: break; // no instruction: 8 T-states and nothing else
    }
}

} // namespace quib::z80
