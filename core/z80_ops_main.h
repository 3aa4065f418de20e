/*
 * Runs one frame of the emulated Z80 and decodes the unprefixed opcodes through one switch.
 * runFrame calls load() first and save() last. In between it starts the frame's events and then
 * loops: it checks for a debugger stop, services due events, fetches an opcode and dispatches it.
 * The CB, ED and DD/FD prefixes go to execCB, execED and execIndex, and execIndex may hand an
 * opcode back for re-dispatch through the dispatch label. With a watched bus the frame can stop at
 * an instruction boundary and resume on the next call. In counting mode the frame ends by an
 * opcode-fetch budget, not only by time.
 */
#pragma once
// The frame loop and the main opcode table.
#include "core/z80_cpu.h"

namespace quib::z80 {

// Condition tests on the F in scope for conditional jumps, calls and returns: PO/PE read the
// parity/overflow bit and P/M the sign bit, so these only work inside Cpu members.
#define QUIB_COND_NZ (!(F & FlagZ))
#define QUIB_COND_Z (F & FlagZ)
#define QUIB_COND_NC (!(F & FlagC))
#define QUIB_COND_C (F & FlagC)
#define QUIB_COND_PO (!(F & FlagP))
#define QUIB_COND_PE (F & FlagP)
#define QUIB_COND_P (!(F & FlagS))
#define QUIB_COND_M (F & FlagS)

// LD dst,r for the eight source registers of one row of the table.
#define QUIB_LD_ROW(base, dst)                                                                     \
    case base + 0: dst = B; break;                                                                 \
    case base + 1: dst = C; break;                                                                 \
    case base + 2: dst = D; break;                                                                 \
    case base + 3: dst = E; break;                                                                 \
    case base + 4: dst = H; break;                                                                 \
    case base + 5: dst = L; break;                                                                 \
    case base + 6: dst = rd(hl()); break;                                                          \
    case base + 7: dst = A; break;

// One ALU operation applied to each source of a row.
#define QUIB_ALU_ROW(base, OP)                                                                     \
    case base + 0: OP(B); break;                                                                   \
    case base + 1: OP(C); break;                                                                   \
    case base + 2: OP(D); break;                                                                   \
    case base + 3: OP(E); break;                                                                   \
    case base + 4: OP(H); break;                                                                   \
    case base + 5: OP(L); break;                                                                   \
    case base + 6: OP(rd(hl())); break;                                                            \
    case base + 7:                                                                                 \
        OP(A);                                                                                     \
        break;

// The displacement is read whether or not the jump is taken, so PC always moves past it; a taken
// jump adds 5 idle T-states on the displacement's address and sets WZ to the target. Example: JR
// at 8000h with d = FEh has PC = 8002h after imm(), so the target is 8002h - 2 = 8000h.
#define QUIB_JR(cond)                                                                              \
    {                                                                                              \
        int8_t d = int8_t(imm());                                                                  \
        if (cond) {                                                                                \
            idle(uint16_t(PC - 1), 5);                                                             \
            PC = WZ = uint16_t(PC + d);                                                            \
        }                                                                                          \
    }
// WZ takes the operand even when the condition fails; only PC depends on it.
#define QUIB_JP(cond)                                                                              \
    {                                                                                              \
        WZ = imm16();                                                                              \
        if (cond) PC = WZ;                                                                         \
    }
// The pushed return address is PC after both operand bytes; a taken call spends 1 idle T-state on
// the last operand byte's address before the push, an untaken one none.
#define QUIB_CALL(cond)                                                                            \
    {                                                                                              \
        WZ = imm16();                                                                              \
        if (cond) {                                                                                \
            idle(uint16_t(PC - 1), 1);                                                             \
            push(PC);                                                                              \
            PC = WZ;                                                                               \
        }                                                                                          \
    }
// The idle T-state on the IR address is spent whether or not the return is taken; only a taken
// return pops and updates WZ. The unconditional RET at C9h does not use this macro and has no idle
// cycle.
#define QUIB_RET(cond)                                                                             \
    {                                                                                              \
        idle(ir(), 1);                                                                             \
        if (cond) PC = WZ = pop();                                                                 \
    }
// Pushes the address after the RST byte and jumps to the fixed vector p, which also becomes WZ.
#define QUIB_RST(p)                                                                                \
    {                                                                                              \
        idle(ir(), 1);                                                                             \
        push(PC);                                                                                  \
        PC = WZ = p;                                                                               \
    }

template <class Bus> void Cpu<Bus>::runFrame() {
    load();
    if constexpr (kWatchedBus<Bus>) {
        // A frame resumed after a debugger stop has midFrame set and skips the frame-start work,
        // so the events and the bus's frame hook do not run twice; midFrame is cleared at once and
        // set again only if this call stops too.
        if (!m.busWatch->midFrame) {
            m.busWatch->afterEI = false;
            BeginFrameEvents(m), Bus::frameStart(*this);
        }
        m.busWatch->midFrame = false;
    } else {
        BeginFrameEvents(m);
    }
    if constexpr (kCounting) planFetchCheck();
    scheduleEvents();
    bool pastEnd = false; // counting: the T-states are used up, the fetches not yet
    [[maybe_unused]] bool stopped = false; // by the debugger, at an instruction boundary
    for (;;) {
        if constexpr (kWatchedBus<Bus>) {
            if (Bus::stopPendingNow(*this)) [[unlikely]] {
                stopped = true;
                break;
            }
        }
        // Events are due once t reaches eventAt; between events this one comparison is the only
        // per-instruction event cost.
        bool eventsDue = t >= eventAt;
        if constexpr (kWatchedBus<Bus>) {
            // Stopped after EI: the next instruction still runs before any event.
            if (m.busWatch->afterEI) [[unlikely]] {
                // Cleared here so only the single instruction after the EI is shielded; the one
                // after it sees events normally.
                m.busWatch->afterEI = false;
                eventsDue = false;
            }
        }
        if (eventsDue) [[unlikely]] {
            if constexpr (kCounting) {
                // The fetch check rides on the event path (see planFetchCheck).
                if (fetched >= budget) {
                    // Reaching the fetch budget before the normal end runs finishFrameEarly first;
                    // reaching it after the end just ends the loop.
                    if (!pastEnd) finishFrameEarly();
                    break;
                }
                planFetchCheck();
                // Past the frame's end no events are serviced: the loop only waits for the fetch
                // budget or tLimit, and reaching tLimit first marks the frame overrun.
                if (pastEnd) {
                    if (t >= tLimit) {
                        overran = true;
                        break;
                    }
                    // The next wake-up is whichever comes first, the T-state limit or the next
                    // planned fetch check.
                    eventAt = tLimit < checkAt ? tLimit : checkAt;
                } else if (serviceEvents()) {
                    // Without a budget, the frame ends as soon as serviceEvents reports its end.
                    if (budget == kNoBudget) break;
                    // The recorded frame goes on until its fetches are used up.
                    pastEnd = true;
                    eventAt = tLimit < checkAt ? tLimit : checkAt;
                }
            } else {
                // A true return from serviceEvents ends the frame.
                if (serviceEvents()) break;
            }
        }
        if constexpr (kWatchedBus<Bus>) {
            // Asked after due events were serviced and before the fetch, so a stop always lands on
            // an instruction boundary.
            if (Bus::stopBefore(*this)) [[unlikely]] {
                stopped = true;
                break;
            }
        }
        uint8_t op = fetch();
    dispatch:
        // prevQ keeps the flags the previous instruction computed, for SCF and CCF; Q is then
        // cleared, so an instruction that sets no flags leaves it 0. A redirect from execIndex
        // passes through here again.
        prevQ = Q;
        Q = 0;
        switch (op) {
        case 0x00: break;
        case 0x01: setBC(imm16()); break;
        case 0x02:
            wr(bc(), A);
            // WZ gets A in the high byte and C + 1 in the low byte with no carry: A = 12h, C = FFh
            // gives WZ = 1200h.
            WZ = uint16_t(A << 8 | uint8_t(C + 1));
            break;
        // 16-bit increments and decrements spend 2 idle T-states on the IR address and set no
        // flags.
        case 0x03: idle(ir(), 2), setBC(uint16_t(bc() + 1)); break;
        case 0x04: B = inc8(B); break;
        case 0x05: B = dec8(B); break;
        case 0x06: B = imm(); break;
        case 0x07:
            // RLCA: bit 7 goes to bit 0 and to carry, S, Z and P/V are kept, H and N cleared, bits
            // 5 and 3 copy the new A; A = 81h gives A = 03h, C = 1.
            A = uint8_t(A << 1 | A >> 7);
            setF(uint8_t((F & (FlagS | FlagZ | FlagP)) | (A & (FlagY | FlagX | FlagC))));
            break;
        case 0x08: {
            uint16_t other = m.cpu.AF_;
            // AF' is kept in the same layout as Z80State::AF, A low and F high, so the bytes cross
            // over directly.
            m.cpu.AF_ = uint16_t(A | F << 8);
            A = uint8_t(other), F = uint8_t(other >> 8);
            break;
        }
        // ADD HL,rr spends 7 idle T-states on the IR address; add16 supplies the sum and its
        // flags.
        case 0x09: idle(ir(), 7), setHL(add16(hl(), bc())); break;
        // Here WZ is BC + 1 as a full 16-bit sum, unlike the low-byte-only rule of the 02h store.
        case 0x0A: WZ = uint16_t(bc() + 1), A = rd(bc()); break;
        case 0x0B: idle(ir(), 2), setBC(uint16_t(bc() - 1)); break;
        case 0x0C: C = inc8(C); break;
        case 0x0D: C = dec8(C); break;
        case 0x0E: C = imm(); break;
        case 0x0F: {
            // RRCA: bit 0 goes to both carry and bit 7; A = 01h gives A = 80h, C = 1.
            uint8_t c = A & 1;
            A = uint8_t(A >> 1 | A << 7);
            setF(uint8_t((F & (FlagS | FlagZ | FlagP)) | (A & (FlagY | FlagX)) | c));
            break;
        }
        case 0x10: {
            // DJNZ spends 1 idle T-state before its displacement; B wraps, so B = 1 falls through
            // while B = 0 becomes FFh and loops, giving 256 passes.
            idle(ir(), 1);
            int8_t d = int8_t(imm());
            if (--B) {
                idle(uint16_t(PC - 1), 5);
                PC = WZ = uint16_t(PC + d);
            }
            break;
        }
        case 0x11: setDE(imm16()); break;
        case 0x12:
            wr(de(), A);
            WZ = uint16_t(A << 8 | uint8_t(E + 1));
            break;
        case 0x13: idle(ir(), 2), setDE(uint16_t(de() + 1)); break;
        case 0x14: D = inc8(D); break;
        case 0x15: D = dec8(D); break;
        case 0x16: D = imm(); break;
        case 0x17: {
            // RLA: the old carry enters bit 0 and the old bit 7 becomes the new carry.
            uint8_t c = A >> 7;
            A = uint8_t(A << 1 | (F & FlagC));
            setF(uint8_t((F & (FlagS | FlagZ | FlagP)) | (A & (FlagY | FlagX)) | c));
            break;
        }
        case 0x18: QUIB_JR(true) break;
        case 0x19: idle(ir(), 7), setHL(add16(hl(), de())); break;
        case 0x1A: WZ = uint16_t(de() + 1), A = rd(de()); break;
        case 0x1B: idle(ir(), 2), setDE(uint16_t(de() - 1)); break;
        case 0x1C: E = inc8(E); break;
        case 0x1D: E = dec8(E); break;
        case 0x1E: E = imm(); break;
        case 0x1F: {
            uint8_t c = A & 1;
            // After the uint8_t cast only carry, bit 0 of F, survives in bit 7; the old bit 0 of A
            // becomes carry.
            A = uint8_t(A >> 1 | F << 7);
            setF(uint8_t((F & (FlagS | FlagZ | FlagP)) | (A & (FlagY | FlagX)) | c));
            break;
        }
        case 0x20: QUIB_JR(QUIB_COND_NZ) break;
        case 0x21: setHL(imm16()); break;
        case 0x22: {
            uint16_t a = imm16();
            wr16(a, hl());
            // WZ is the operand address plus one, as for LD HL,(nn) at 2Ah.
            WZ = uint16_t(a + 1);
            break;
        }
        case 0x23: idle(ir(), 2), setHL(uint16_t(hl() + 1)); break;
        case 0x24: H = inc8(H); break;
        case 0x25: H = dec8(H); break;
        case 0x26: H = imm(); break;
        case 0x27: daa(); break;
        case 0x28: QUIB_JR(QUIB_COND_Z) break;
        case 0x29: idle(ir(), 7), setHL(add16(hl(), hl())); break;
        case 0x2A: {
            uint16_t a = imm16();
            setHL(rd16(a));
            WZ = uint16_t(a + 1);
            break;
        }
        case 0x2B: idle(ir(), 2), setHL(uint16_t(hl() - 1)); break;
        case 0x2C: L = inc8(L); break;
        case 0x2D: L = dec8(L); break;
        case 0x2E: L = imm(); break;
        case 0x2F:
            // CPL keeps S, Z, P/V and C, sets H and N, and copies bits 5 and 3 from the new A.
            A ^= 0xFF;
            setF(uint8_t((F & (FlagS | FlagZ | FlagP | FlagC)) | FlagH | FlagN |
                         (A & (FlagY | FlagX))));
            break;
        case 0x30: QUIB_JR(QUIB_COND_NC) break;
        case 0x31: SP = imm16(); break;
        case 0x32: {
            uint16_t a = imm16();
            wr(a, A);
            // Same WZ rule as the 02h store: A above, low byte of nn + 1 below, with no carry.
            WZ = uint16_t(A << 8 | uint8_t(a + 1));
            break;
        }
        case 0x33: idle(ir(), 2), ++SP; break;
        case 0x34: {
            // Read-modify-write on (HL): one idle T-state on the same address sits between the
            // read and the write.
            uint16_t a = hl();
            uint8_t v = rd(a);
            idle(a, 1);
            wr(a, inc8(v));
            break;
        }
        case 0x35: {
            uint16_t a = hl();
            uint8_t v = rd(a);
            idle(a, 1);
            wr(a, dec8(v));
            break;
        }
        case 0x36: {
            uint8_t v = imm();
            wr(hl(), v);
            break;
        }
        case 0x37: // bits 5 and 3: (Q xor F) or A
            // SCF sets carry and clears H and N. If Q matches F, the xor cancels and bits 5 and 3
            // come from A alone; after a flag-free instruction prevQ is 0, so F's own bits are
            // ORed with A's.
            setF(uint8_t((F & (FlagS | FlagZ | FlagP)) | (((prevQ ^ F) | A) & (FlagY | FlagX)) |
                         FlagC));
            break;
        case 0x38: QUIB_JR(QUIB_COND_C) break;
        case 0x39: idle(ir(), 7), setHL(add16(hl(), SP)); break;
        case 0x3A: {
            uint16_t a = imm16();
            A = rd(a);
            WZ = uint16_t(a + 1);
            break;
        }
        case 0x3B: idle(ir(), 2), --SP; break;
        case 0x3C: A = inc8(A); break;
        case 0x3D: A = dec8(A); break;
        case 0x3E: A = imm(); break;
        case 0x3F:
            // CCF moves the old carry into H and inverts carry, so C = 1 gives H = 1, C = 0; bits
            // 5 and 3 follow the SCF rule.
            setF(uint8_t((F & (FlagS | FlagZ | FlagP)) | (((prevQ ^ F) | A) & (FlagY | FlagX)) |
                         ((F & FlagC) ? FlagH : 0) | ((F & FlagC) ^ FlagC)));
            break;

            // LD r,r' rows; row 70h is written out below because 76h there is HALT and the rest
            // store to (HL).
            QUIB_LD_ROW(0x40, B)
            QUIB_LD_ROW(0x48, C)
            QUIB_LD_ROW(0x50, D)
            QUIB_LD_ROW(0x58, E)
            QUIB_LD_ROW(0x60, H)
            QUIB_LD_ROW(0x68, L)
            QUIB_LD_ROW(0x78, A)
        case 0x70: wr(hl(), B); break;
        case 0x71: wr(hl(), C); break;
        case 0x72: wr(hl(), D); break;
        case 0x73: wr(hl(), E); break;
        case 0x74: wr(hl(), H); break;
        case 0x75: wr(hl(), L); break;
        case 0x77: wr(hl(), A); break;
        case 0x76: // PC stays on the HALT; it runs again every 4 T-states
            halted = 1;
            // Stepping PC back onto the HALT makes each loop pass fetch and run it again until
            // something else moves PC.
            --PC;
            // When t is before eventAt, PC's address is not contended and haltMaySkip allows it,
            // the repeats up to the next event are done at once, each adding 4 T-states and 1 to
            // R.
            if (t < eventAt && !Bus::contends(*this, PC) && haltMaySkip()) {
                // Rounded up so t reaches eventAt or passes it: t = 100, eventAt = 110 gives n =
                // (10 + 3) >> 2 = 3 and t = 112.
                uint32_t n = (eventAt - t + 3) >> 2; // nothing changes until the next event
                if constexpr (kCounting) {
                    // Each skipped repeat also counts as a fetch, and n is capped so fetched never
                    // passes budget.
                    if (n > budget - fetched) n = budget - fetched;
                    fetched += n;
                }
                t += n * 4;
                // R gains one per skipped repeat and wraps at 8 bits.
                R = uint8_t(R + n);
            }
            break;

            // ALU rows 80h to BFh: one operation per row, applied to the eight sources in order.
            QUIB_ALU_ROW(0x80, QUIB_ADD)
            QUIB_ALU_ROW(0x88, QUIB_ADC)
            QUIB_ALU_ROW(0x90, QUIB_SUB)
            QUIB_ALU_ROW(0x98, QUIB_SBC)
            QUIB_ALU_ROW(0xA0, QUIB_AND)
            QUIB_ALU_ROW(0xA8, QUIB_XOR)
            QUIB_ALU_ROW(0xB0, QUIB_OR)
            QUIB_ALU_ROW(0xB8, QUIB_CP)

        case 0xC0: QUIB_RET(QUIB_COND_NZ) break;
        case 0xC1: setBC(pop()); break;
        case 0xC2: QUIB_JP(QUIB_COND_NZ) break;
        // WZ takes the jump target as well.
        case 0xC3: PC = WZ = imm16(); break;
        case 0xC4: QUIB_CALL(QUIB_COND_NZ) break;
        case 0xC5: idle(ir(), 1), push(bc()); break;
        // ADD and ADC with an immediate share add8; the second argument is the carry in, 0 or
        // FlagC.
        case 0xC6: add8(imm(), 0); break;
        case 0xC7: QUIB_RST(0x00) break;
        case 0xC8: QUIB_RET(QUIB_COND_Z) break;
        case 0xC9: PC = WZ = pop(); break;
        case 0xCA: QUIB_JP(QUIB_COND_Z) break;
        case 0xCB: execCB(); break;
        case 0xCC: QUIB_CALL(QUIB_COND_Z) break;
        case 0xCD: QUIB_CALL(true) break;
        case 0xCE: add8(imm(), F & FlagC); break;
        case 0xCF: QUIB_RST(0x08) break;
        case 0xD0: QUIB_RET(QUIB_COND_NC) break;
        case 0xD1: setDE(pop()); break;
        case 0xD2: QUIB_JP(QUIB_COND_NC) break;
        case 0xD3: {
            uint8_t n = imm();
            // The port address is A above and n below; WZ is A above and n + 1 below, with no
            // carry.
            out(uint16_t(A << 8 | n), A);
            WZ = uint16_t(A << 8 | uint8_t(n + 1));
            break;
        }
        case 0xD4: QUIB_CALL(QUIB_COND_NC) break;
        case 0xD5: idle(ir(), 1), push(de()); break;
        case 0xD6: sub8(imm(), 0); break;
        case 0xD7: QUIB_RST(0x10) break;
        case 0xD8: QUIB_RET(QUIB_COND_C) break;
        case 0xD9: {
            // EXX swaps BC, DE and HL with their shadows; AF is left alone.
            uint16_t bc2 = m.cpu.BC_, de2 = m.cpu.DE_, hl2 = m.cpu.HL_;
            m.cpu.BC_ = bc(), m.cpu.DE_ = de(), m.cpu.HL_ = hl();
            setBC(bc2), setDE(de2), setHL(hl2);
            break;
        }
        case 0xDA: QUIB_JP(QUIB_COND_C) break;
        case 0xDB: {
            // The port is built from the old A before A is overwritten; WZ is port + 1 as a full
            // sum: A = FEh, n = FFh gives port FEFFh and WZ FF00h.
            uint16_t port = uint16_t(A << 8 | imm());
            WZ = uint16_t(port + 1);
            A = in(port);
            break;
        }
        case 0xDC: QUIB_CALL(QUIB_COND_C) break;
        case 0xDE: sub8(imm(), F & FlagC); break;
        case 0xDF: QUIB_RST(0x18) break;
        case 0xE0: QUIB_RET(QUIB_COND_PO) break;
        case 0xE1: setHL(pop()); break;
        case 0xE2: QUIB_JP(QUIB_COND_PO) break;
        case 0xE3: {
            // Reads the stack word first, then writes H to SP + 1 before L to SP; HL and WZ both
            // end up with the old stack word.
            uint16_t v = rd16(SP);
            idle(uint16_t(SP + 1), 1);
            wr(uint16_t(SP + 1), H);
            wr(SP, L);
            idle(SP, 2);
            setHL(v);
            WZ = v;
            break;
        }
        case 0xE4: QUIB_CALL(QUIB_COND_PO) break;
        case 0xE5: idle(ir(), 1), push(hl()); break;
        case 0xE6: and8(imm()); break;
        case 0xE7: QUIB_RST(0x20) break;
        case 0xE8: QUIB_RET(QUIB_COND_PE) break;
        // JP (HL) leaves WZ unchanged.
        case 0xE9: PC = hl(); break;
        case 0xEA: QUIB_JP(QUIB_COND_PE) break;
        case 0xEB: {
            uint8_t d = D, e = E;
            D = H, E = L, H = d, L = e;
            break;
        }
        case 0xEC: QUIB_CALL(QUIB_COND_PE) break;
        case 0xED: execED(fetch()); break;
        case 0xEE: xor8(imm()); break;
        case 0xEF: QUIB_RST(0x28) break;
        case 0xF0: QUIB_RET(QUIB_COND_P) break;
        case 0xF1: {
            uint16_t v = pop();
            // POP AF: the low byte popped becomes F and the high byte A, matching the push at F5h.
            F = uint8_t(v), A = uint8_t(v >> 8);
            break;
        }
        case 0xF2: QUIB_JP(QUIB_COND_P) break;
        case 0xF3: IFF1 = IFF2 = 0; break;
        case 0xF4: QUIB_CALL(QUIB_COND_P) break;
        case 0xF5: idle(ir(), 1), push(uint16_t(A << 8 | F)); break;
        case 0xF6: or8(imm()); break;
        case 0xF7: QUIB_RST(0x30) break;
        case 0xF8: QUIB_RET(QUIB_COND_M) break;
        case 0xF9: idle(ir(), 2), SP = hl(); break;
        case 0xFA: QUIB_JP(QUIB_COND_M) break;
        case 0xFB:
            IFF1 = IFF2 = 1;
            // No interrupt is taken right after EI: when one would be, run the
            // next instruction before any event.
            if (t >= eventAt &&
                (m.events.intPending || (t >= m.timing.frameLength && m.timing.intLength > 0))) {
                if constexpr (kWatchedBus<Bus>) {
                    // A stop here must not let the interrupt in when the machine goes on.
                    if (Bus::stopBefore(*this)) {
                        m.busWatch->afterEI = true;
                        stopped = true;
                        // This break only leaves the switch; the stopped check after it leaves the
                        // loop.
                        break;
                    }
                }
                // The next opcode is fetched and dispatched directly, skipping the event check at
                // the top of the loop; a chain of EIs repeats this.
                op = fetch();
                goto dispatch;
            }
            break;
        case 0xFC: QUIB_CALL(QUIB_COND_M) break;
        case 0xFE: cp8(imm()); break;
        case 0xFF: QUIB_RST(0x38) break;
        case 0xDD:
        case 0xFD: {
            // A non-negative result from execIndex is an opcode byte to dispatch again through the
            // main switch; a negative one means the instruction is done.
            int redirect = execIndex(op);
            if (redirect >= 0) {
                op = uint8_t(redirect);
                goto dispatch;
            }
            break;
        }
        }
        if constexpr (kWatchedBus<Bus>) {
            if (stopped) break; // in front of the instruction after EI
        }
    }
    if constexpr (kWatchedBus<Bus>) {
        if (stopped) { // RunFrame goes on from here
            // midFrame makes the next runFrame skip the frame-start work; endFrame is not called,
            // so the frame stays open.
            m.busWatch->midFrame = true;
            save();
            return;
        }
    }
    // A frame ended by its fetch count before its last T-state: the next
    // one starts at its first.
    if constexpr (kCounting) {
        if (t < m.timing.frameLength) t = m.timing.frameLength;
    }
    endFrame();
    save();
}

} // namespace quib::z80
