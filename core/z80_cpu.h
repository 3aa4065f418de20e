#pragma once
// The Z80 executor, shared by every handler set. A handler set is this template
// instantiated with a bus policy that decides what a memory cycle costs beyond
// its plain length (nothing, or the ULA's contention delay). Everything is
// inlined into runFrame(), so one frame is one function with a switch per table.
#include <cstdint>
#include <type_traits>

#include "core/bus_watch.h"
#include "core/frame_events.h"
#include "core/z80_flags.h"
#include "machine/machine_state.h"
#include "video/beam_picture.h"

#define QUIB_INLINE [[gnu::always_inline]] inline

// The eight accumulator operations, for the tables that list them by row.
#define QUIB_ADD(v) add8(v, 0)
#define QUIB_ADC(v) add8(v, F& FlagC)
#define QUIB_SUB(v) sub8(v, 0)
#define QUIB_SBC(v) sub8(v, F& FlagC)
#define QUIB_AND(v) and8(v)
#define QUIB_XOR(v) xor8(v)
#define QUIB_OR(v) or8(v)
#define QUIB_CP(v) cp8(v)

namespace quib::z80 {

// A bus policy that also counts instruction fetches, for input recordings:
// the frame may then end at a fetch count instead of at its last T-state.
template <class Inner> struct Counting : Inner { static constexpr bool kCountsFetches = true; };
template <class Bus, class = void> struct CountsFetches : std::false_type {};
template <class Bus>
struct CountsFetches<Bus, std::void_t<decltype(Bus::kCountsFetches)>>
    : std::bool_constant<Bus::kCountsFetches> {};
// Only the watched bus (core/watched_bus.h) reports to a debugger.
template <class Bus> constexpr bool kWatchedBus = requires {
    Bus::kWatched;
};

template <class Bus> struct Cpu {
    explicit Cpu(MachineState& machine) : m(machine) {}

    MachineState& m;

    // Working copies of the registers while the frame runs.
    uint8_t A = 0, F = 0, B = 0, C = 0, D = 0, E = 0, H = 0, L = 0;
    uint16_t PC = 0, SP = 0, IX = 0, IY = 0, WZ = 0;
    uint8_t I = 0, R = 0, rBit7 = 0, Q = 0, prevQ = 0;
    uint8_t IFF1 = 0, IFF2 = 0, IM = 0, halted = 0;
    uint32_t t = 0;       // tstate
    uint32_t eventAt = 0; // next T-state at which the event path must run

    // Fetch counting (Counting buses only): M1 cycles run this frame, the
    // count that ends it, and the T-state past which it is given up.
    static constexpr bool kCounting = CountsFetches<Bus>::value;
    static constexpr uint32_t kNoBudget = UINT32_MAX;
    uint32_t fetched = 0, budget = kNoBudget, tLimit = UINT32_MAX;
    uint32_t checkAt = UINT32_MAX; // no boundary before it can reach the budget
    bool overran = false;

    // Every fetch takes at least 4 T-states, so the budget cannot be reached
    // before T-state checkAt; the event path runs there, and the loop needs
    // no test of its own for the count.
    QUIB_INLINE void planFetchCheck() {
        checkAt = budget == kNoBudget ? UINT32_MAX : t + 4 * (budget - fetched);
    }

    void runFrame();

    // ---- state transfer -------------------------------------------------
    QUIB_INLINE void load() {
        const Z80State& s = m.cpu;
        A = s.A(), F = s.F();
        B = uint8_t(s.BC >> 8), C = uint8_t(s.BC);
        D = uint8_t(s.DE >> 8), E = uint8_t(s.DE);
        H = uint8_t(s.HL >> 8), L = uint8_t(s.HL);
        PC = s.PC, SP = s.SP, IX = s.IX, IY = s.IY, WZ = s.WZ;
        I = s.I, R = s.R, rBit7 = s.R & 0x80, Q = s.Q;
        IFF1 = s.IFF1, IFF2 = s.IFF2, IM = s.IM, halted = s.halted;
        t = s.tstate;
    }
    QUIB_INLINE void save() {
        Z80State& s = m.cpu;
        s.AF = uint16_t(A | (F << 8));
        s.BC = bc(), s.DE = de(), s.HL = hl();
        s.PC = PC, s.SP = SP, s.IX = IX, s.IY = IY, s.WZ = WZ;
        s.I = I, s.R = uint8_t((R & 0x7F) | rBit7), s.Q = Q;
        s.IFF1 = IFF1, s.IFF2 = IFF2, s.IM = IM, s.halted = halted;
        s.tstate = t;
    }

    // ---- register pairs ---------------------------------------------------
    QUIB_INLINE uint16_t bc() const { return uint16_t(B << 8 | C); }
    QUIB_INLINE uint16_t de() const { return uint16_t(D << 8 | E); }
    QUIB_INLINE uint16_t hl() const { return uint16_t(H << 8 | L); }
    QUIB_INLINE void setBC(uint16_t v) { B = uint8_t(v >> 8), C = uint8_t(v); }
    QUIB_INLINE void setDE(uint16_t v) { D = uint8_t(v >> 8), E = uint8_t(v); }
    QUIB_INLINE void setHL(uint16_t v) { H = uint8_t(v >> 8), L = uint8_t(v); }
    // Refresh address on the bus during internal cycles (only its high byte
    // matters for contention).
    QUIB_INLINE uint16_t ir() const { return uint16_t(I << 8 | (R & 0x7F) | rBit7); }

    // ---- bus cycles -------------------------------------------------------
    QUIB_INLINE uint8_t peek(uint16_t a) const { return m.memory.map.readByte(a); }
    QUIB_INLINE void poke(uint16_t a, uint8_t v) { m.memory.map.writeByte(a, v); }

    // M1: 4 T-states and a refresh. It reads through the fetch map, the only
    // view of memory that shows the tape traps.
    QUIB_INLINE uint8_t fetch() {
        Bus::contend(*this, PC);
        if constexpr (kWatchedBus<Bus>) Bus::fetch(*this, PC);
        t += 4;
        ++R;
        if constexpr (kCounting) ++fetched;
        return m.memory.map.fetchByte(PC++);
    }
    QUIB_INLINE uint8_t rd(uint16_t a) {
        Bus::contend(*this, a);
        if constexpr (kWatchedBus<Bus>) Bus::read(*this, a);
        t += 3;
        return peek(a);
    }
    QUIB_INLINE void wr(uint16_t a, uint8_t v) {
        Bus::contend(*this, a);
        if constexpr (kWatchedBus<Bus>) Bus::write(*this, a, v);
        t += 3;
        BeforeScreenWrite(m, a, t - kMemoryWriteBeforeEnd);
        poke(a, v);
    }
    // Internal cycles: the bus still carries address a, one T-state each.
    QUIB_INLINE void idle(uint16_t a, int n) {
        if (!Bus::kInternalCycles || !Bus::contends(*this, a)) {
            t += n;
            return;
        }
        for (int i = 0; i < n; ++i) {
            Bus::contend(*this, a);
            t += 1;
        }
    }
    QUIB_INLINE uint8_t imm() { return rd(PC++); }
    QUIB_INLINE uint16_t imm16() {
        uint8_t lo = rd(PC++);
        return uint16_t(lo | rd(PC++) << 8);
    }
    QUIB_INLINE uint16_t rd16(uint16_t a) {
        uint8_t lo = rd(a);
        return uint16_t(lo | rd(uint16_t(a + 1)) << 8);
    }
    QUIB_INLINE void wr16(uint16_t a, uint16_t v) {
        wr(a, uint8_t(v));
        wr(uint16_t(a + 1), uint8_t(v >> 8));
    }
    QUIB_INLINE void push(uint16_t v) { // high byte first, as the chip does
        wr(--SP, uint8_t(v >> 8));
        wr(--SP, uint8_t(v));
    }
    QUIB_INLINE uint16_t pop() {
        uint8_t lo = rd(SP++);
        return uint16_t(lo | rd(SP++) << 8);
    }

    QUIB_INLINE uint8_t in(uint16_t port) {
        Bus::io(*this, port);
        m.cpu.tstate = t;
        const uint8_t v = m.hooks.portRead ? m.hooks.portRead(m, port) : 0xFF;
        if constexpr (kWatchedBus<Bus>) Bus::portRead(*this, port, v);
        return v;
    }
    QUIB_INLINE void out(uint16_t port, uint8_t v) {
        Bus::io(*this, port);
        m.cpu.tstate = t;
        if (m.hooks.portWrite) m.hooks.portWrite(m, port, v);
        if constexpr (kWatchedBus<Bus>) Bus::portWrite(*this, port, v);
    }

    // ---- flags ------------------------------------------------------------
    QUIB_INLINE void setF(uint8_t f) { F = Q = f; }

    QUIB_INLINE void add8(uint8_t v, unsigned c) {
        unsigned r = A + v + c;
        setF(uint8_t(kSZ53[r & 0xFF] | ((r >> 8) & FlagC) | ((A ^ v ^ r) & FlagH) |
                     (((~(A ^ v)) & (A ^ r) & 0x80) >> 5)));
        A = uint8_t(r);
    }
    QUIB_INLINE void sub8(uint8_t v, unsigned c) {
        unsigned r = unsigned(A) - v - c;
        setF(uint8_t(kSZ53[r & 0xFF] | ((r >> 8) & FlagC) | FlagN | ((A ^ v ^ r) & FlagH) |
                     (((A ^ v) & (A ^ r) & 0x80) >> 5)));
        A = uint8_t(r);
    }
    QUIB_INLINE void cp8(uint8_t v) { // bits 5 and 3 come from the operand
        unsigned r = unsigned(A) - v;
        setF(uint8_t((kSZ53[r & 0xFF] & (FlagS | FlagZ)) | (v & (FlagY | FlagX)) |
                     ((r >> 8) & FlagC) | FlagN | ((A ^ v ^ r) & FlagH) |
                     (((A ^ v) & (A ^ r) & 0x80) >> 5)));
    }
    QUIB_INLINE void and8(uint8_t v) {
        A &= v;
        setF(kSZ53P[A] | FlagH);
    }
    QUIB_INLINE void xor8(uint8_t v) {
        A ^= v;
        setF(kSZ53P[A]);
    }
    QUIB_INLINE void or8(uint8_t v) {
        A |= v;
        setF(kSZ53P[A]);
    }
    QUIB_INLINE uint8_t inc8(uint8_t v) {
        uint8_t r = uint8_t(v + 1);
        setF(uint8_t((F & FlagC) | kSZ53[r] | ((r & 0x0F) == 0 ? FlagH : 0) |
                     (v == 0x7F ? FlagP : 0)));
        return r;
    }
    QUIB_INLINE uint8_t dec8(uint8_t v) {
        uint8_t r = uint8_t(v - 1);
        setF(uint8_t((F & FlagC) | kSZ53[r] | FlagN | ((v & 0x0F) == 0 ? FlagH : 0) |
                     (v == 0x80 ? FlagP : 0)));
        return r;
    }
    QUIB_INLINE uint16_t add16(uint16_t x, uint16_t y) {
        unsigned r = unsigned(x) + y;
        WZ = uint16_t(x + 1);
        setF(uint8_t((F & (FlagS | FlagZ | FlagP)) | ((r >> 16) & FlagC) |
                     (((x ^ y ^ r) >> 8) & FlagH) | ((r >> 8) & (FlagY | FlagX))));
        return uint16_t(r);
    }
    QUIB_INLINE void adc16(uint16_t y) {
        uint16_t x = hl();
        unsigned r = unsigned(x) + y + (F & FlagC);
        WZ = uint16_t(x + 1);
        setF(uint8_t(((r >> 8) & (FlagS | FlagY | FlagX)) | ((r & 0xFFFF) ? 0 : FlagZ) |
                     ((r >> 16) & FlagC) | (((x ^ y ^ r) >> 8) & FlagH) |
                     (((~(x ^ y)) & (x ^ r) & 0x8000) >> 13)));
        setHL(uint16_t(r));
    }
    QUIB_INLINE void sbc16(uint16_t y) {
        uint16_t x = hl();
        unsigned r = unsigned(x) - y - (F & FlagC);
        WZ = uint16_t(x + 1);
        setF(uint8_t(((r >> 8) & (FlagS | FlagY | FlagX)) | ((r & 0xFFFF) ? 0 : FlagZ) |
                     ((r >> 16) & FlagC) | FlagN | (((x ^ y ^ r) >> 8) & FlagH) |
                     (((x ^ y) & (x ^ r) & 0x8000) >> 13)));
        setHL(uint16_t(r));
    }

    // CB-page rotates and shifts, selected by bits 5-3 of the opcode.
    QUIB_INLINE uint8_t rotate(unsigned kind, uint8_t v) {
        uint8_t r, c;
        switch (kind & 7) {
        case 0: r = uint8_t(v << 1 | v >> 7), c = v >> 7; break;          // RLC
        case 1: r = uint8_t(v >> 1 | v << 7), c = v & 1; break;           // RRC
        case 2: r = uint8_t(v << 1 | (F & FlagC)), c = v >> 7; break;     // RL
        case 3: r = uint8_t(v >> 1 | (F & FlagC) << 7), c = v & 1; break; // RR
        case 4: r = uint8_t(v << 1), c = v >> 7; break;                   // SLA
        case 5: r = uint8_t(v >> 1 | (v & 0x80)), c = v & 1; break;       // SRA
        case 6: r = uint8_t(v << 1 | 1), c = v >> 7; break;               // SLL
        default: r = uint8_t(v >> 1), c = v & 1; break;                   // SRL
        }
        setF(kSZ53P[r] | c);
        return r;
    }
    // BIT n: bits 5 and 3 come from `yx` (the register, or WZ's / the address's high byte).
    QUIB_INLINE void bit(unsigned n, uint8_t v, uint8_t yx) {
        uint8_t b = v & uint8_t(1u << n);
        setF(uint8_t((F & FlagC) | FlagH | (yx & (FlagY | FlagX)) | (b ? 0 : (FlagZ | FlagP)) |
                     (b & FlagS)));
    }

    void daa() {
        uint8_t corr = 0, c = F & FlagC, lo = A & 0x0F;
        if ((F & FlagH) || lo > 9) corr |= 0x06;
        if (c || A > 0x99) corr |= 0x60, c = FlagC;
        bool h;
        if (F & FlagN) {
            h = (F & FlagH) && lo < 6;
            A = uint8_t(A - corr);
        } else {
            h = lo > 9;
            A = uint8_t(A + corr);
        }
        setF(uint8_t(kSZ53P[A] | (F & FlagN) | c | (h ? FlagH : 0)));
    }

    // ---- interrupts -------------------------------------------------------
    // True when the INT pulse will be accepted at the boundary after the
    // instruction now executing (the one that has brought t to its end).
    QUIB_INLINE bool interruptAtThisBoundary() const {
        if (!IFF1 || t < eventAt) return false;
        if (m.events.intPending) return t < m.timing.intLength;
        if (t >= m.timing.frameLength)
            return m.timing.intLength > 0 && t - m.timing.frameLength < m.timing.intLength;
        return false;
    }

    void acceptInterrupt() {
        if (halted) {
            halted = 0;
            ++PC; // resume after the HALT
        }
        IFF1 = IFF2 = 0;
        ++R;
        Q = 0;
        t += 7; // acknowledge: M1 plus two wait states; the idle bus supplies 0xFF
        push(PC);
        if (IM == 2) {
            uint16_t vector = uint16_t(I << 8 | 0xFF);
            PC = rd16(vector);
        } else {
            PC = 0x0038; // IM 0 executes the bus byte 0xFF: RST 38
        }
        WZ = PC;
        if constexpr (kWatchedBus<Bus>) Bus::interrupt(*this);
    }

    // The event path runs while the INT pulse may be taken, at the machine's
    // next event, and at the frame end whatever the machine's events say.
    QUIB_INLINE void scheduleEvents() {
        eventAt = m.events.intPending                       ? 0
                  : m.cpu.nextEventT < m.timing.frameLength ? m.cpu.nextEventT
                                                            : m.timing.frameLength;
        if constexpr (kCounting) {
            if (checkAt < eventAt) eventAt = checkAt;
        }
    }

    // Runs due events; returns true when the frame is over. The ULA holds INT
    // for the whole pulse whatever the processor does, so an interrupt
    // routine that re-enables interrupts and returns inside the pulse is
    // entered again.
    bool serviceEvents() {
        if (m.events.intPending) {
            if (t >= m.timing.intLength) {
                m.events.intPending = 0;
            } else if (IFF1) {
                acceptInterrupt();
            }
        }
        if (t >= m.cpu.nextEventT || t >= m.timing.frameLength) {
            m.cpu.tstate = t;
            if (EndOfSliceEvent(m)) return true;
        }
        scheduleEvents();
        return false;
    }

    // The fetch count ended the frame before its T-states: the screen reads
    // not yet made are taken and the frame's end events run.
    void finishFrameEarly() {
        for (unsigned guard = 0; guard < 256; ++guard) {
            m.cpu.tstate = t > m.cpu.nextEventT ? t : m.cpu.nextEventT;
            if (m.cpu.tstate >= m.timing.frameLength) m.cpu.tstate = m.timing.frameLength;
            if (EndOfSliceEvent(m)) break;
        }
    }

    void endFrame() {
        const FrameTiming& ft = m.timing;
        t -= ft.frameLength;
        m.events.intPending = (ft.intLength > 0 && t < ft.intLength) ? 1 : 0;
        if (m.events.intPending && IFF1) acceptInterrupt();
    }

    void trap(uint8_t code) {
        save();
        // A trap may write the screen directly: what the beam fetched before stays.
        if (t >= m.video.beam.nextFetchT) CatchUpPicture(m, t);
        if (m.hooks.trapService) m.hooks.trapService(m, code);
        load();
        scheduleEvents();
    }

    // A HALT may run on to the next event at once unless a debugger watches the way.
    QUIB_INLINE bool haltMaySkip() const {
        if constexpr (kWatchedBus<Bus>) return Bus::haltMaySkip(*this);
        return true;
    }

    // ---- tables -------------------------------------------------------------
    void execCB();
    void execED(uint8_t op);
    int execIndex(uint8_t prefix); // returns an opcode to run unprefixed, or -1
    void execIndexBit(uint16_t& xy);
};

} // namespace quib::z80
