#pragma once
// The watched bus: a bus policy that wraps another (plain, ULA-contended or
// gate-array) and reports to the debugger's BusWatch (core/bus_watch.h) what
// it asked to see. Only the watched handler set is built with it; in every
// other set the executor's watch points compile to nothing.
#include "core/bus_policies.h"
#include "core/bus_watch.h"

namespace quib::z80 {

template <class Inner> struct WatchedBus : Inner {
    static constexpr bool kWatched = true;

    // Out of line: the checks on every cycle stay small enough to inline.
    // A hit its countdown takes goes no further.
    template <class Cpu>
    [[gnu::noinline]] static void report(Cpu& c, WatchEvent event, uint16_t address,
                                         uint8_t value) {
        BusWatch& w = *c.m.busWatch;
        if (counted(c, event, address)) return;
        c.save();
        if (w.check && w.check(w.context, c.m, event, address, value)) w.stopPending = true;
    }

    // True when the hit needs no report: its address has a countdown (a
    // Count* bit), which takes it, or it is no hit at all (another page in
    // the slot). Before an instruction, only when nothing else asked to see
    // it; a HALT the processor repeats is one instruction, hit once. A stop
    // already asked for lets the debugger see every hit (it counts none then).
    template <class Cpu> static bool counted(Cpu& c, WatchEvent event, uint16_t a) {
        BusWatch& w = *c.m.busWatch;
        uint8_t countdown;
        switch (event) {
        case WatchEvent::Instruction:
            if (!(w.address[a] & CountExecute) || w.everyInstruction || c.t >= w.tstate)
                return false;
            if (c.halted) return true;
            countdown = w.executeCountdown[a];
            break;
        case WatchEvent::MemoryRead:
            if (!(w.address[a] & CountRead)) return false;
            countdown = w.readCountdown[a];
            break;
        case WatchEvent::MemoryWrite:
            if (!(w.address[a] & CountWrite)) return false;
            countdown = w.writeCountdown[a];
            break;
        default: return false;
        }
        HitCountdown& d = w.countdowns[countdown];
        if (d.page >= 0 && c.m.memory.map.page[a >> 14] != d.page) return true;
        if (d.left == 0 || w.stopPending) return false;
        --d.left;
        return true;
    }

    // At the top of the loop, before any interrupt: a stop asked for by the
    // instruction that has just ended (a memory or port watch, an interrupt).
    template <class Cpu> static bool stopPendingNow(Cpu& c) {
        BusWatch& w = *c.m.busWatch;
        if (!(w.stopPending | w.hold)) return false;
        if (w.hold && !w.stopPending) return true; // still stopped where it was
        w.stopPending = false;
        w.resumeSkipPC = BusWatch::kNoSkip; // nothing was looked at here yet
        return true;
    }
    // Before each instruction: true to stop in front of it.
    template <class Cpu> static bool stopBefore(Cpu& c) {
        BusWatch& w = *c.m.busWatch;
        w.instructionPC = c.PC;
        w.instructionT = c.t;
        if (!(w.stopPending | w.resumed | w.everyInstruction | (c.t >= w.tstate) |
              ((w.address[c.PC] & WatchExecute) != 0)))
            return false;
        if (w.resumed) { // the instruction the machine stopped on goes first
            w.resumed = false;
            if (c.PC == w.resumeSkipPC && !w.stopPending) return false;
        }
        if (!w.stopPending) report(c, WatchEvent::Instruction, c.PC, 0);
        if (!w.stopPending) return false;
        w.stopPending = false;
        w.resumeSkipPC = c.PC;
        return true;
    }
    // Opcode fetches are reads too; a HALT the processor repeats is read once.
    template <class Cpu> [[gnu::always_inline]] static void fetch(Cpu& c, uint16_t a) {
        if ((c.m.busWatch->address[a] & WatchRead) && !c.halted) [[unlikely]]
            report(c, WatchEvent::MemoryRead, a, c.m.memory.map.fetchByte(a));
    }
    template <class Cpu> [[gnu::always_inline]] static void read(Cpu& c, uint16_t a) {
        if (c.m.busWatch->address[a] & WatchRead) [[unlikely]]
            report(c, WatchEvent::MemoryRead, a, c.peek(a));
    }
    template <class Cpu> [[gnu::always_inline]] static void write(Cpu& c, uint16_t a, uint8_t v) {
        if (c.m.busWatch->address[a] & WatchWrite) [[unlikely]]
            report(c, WatchEvent::MemoryWrite, a, v);
    }
    template <class Cpu> static void portRead(Cpu& c, uint16_t port, uint8_t v) {
        if (c.m.busWatch->ports) report(c, WatchEvent::PortRead, port, v);
    }
    template <class Cpu> static void portWrite(Cpu& c, uint16_t port, uint8_t v) {
        if (c.m.busWatch->ports) report(c, WatchEvent::PortWrite, port, v);
    }
    template <class Cpu> static void interrupt(Cpu& c) {
        if (c.m.busWatch->interrupts) report(c, WatchEvent::Interrupt, c.PC, 0);
    }
    template <class Cpu> static void frameStart(Cpu& c) {
        report(c, WatchEvent::FrameStart, c.PC, 0);
    }
    // A HALT may jump ahead to the next event only when nothing watches the
    // T-states on the way.
    template <class Cpu> static bool haltMaySkip(const Cpu& c) {
        const BusWatch& w = *c.m.busWatch;
        return !w.everyInstruction && w.tstate == UINT32_MAX;
    }
};

} // namespace quib::z80
