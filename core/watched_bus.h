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
    template <class Cpu>
    [[gnu::noinline]] static void report(Cpu& c, WatchEvent event, uint16_t address,
                                         uint8_t value) {
        BusWatch& w = *c.m.busWatch;
        c.save();
        if (w.check && w.check(w.context, c.m, event, address, value)) w.stopPending = true;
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
        if (!w.stopPending && !executeCounted(c)) report(c, WatchEvent::Instruction, c.PC, 0);
        if (!w.stopPending) return false;
        w.stopPending = false;
        w.resumeSkipPC = c.PC;
        return true;
    }
    // A hit at an address with a Count* bit: true when it needs no report,
    // being counted here or no hit at all (another page in the slot). A stop
    // already asked for in this instruction lets the debugger see it, as it
    // sees every hit then (and counts none).
    template <class Cpu>
    [[gnu::always_inline]] static bool counted(Cpu& c, uint8_t countdown, uint16_t a) {
        BusWatch& w = *c.m.busWatch;
        HitCountdown& d = w.countdowns[countdown];
        if (d.page >= 0 && c.m.memory.map.page[a >> 14] != d.page) return true;
        if (d.left == 0 || w.stopPending) return false;
        --d.left;
        return true;
    }
    // Out of line too, so that the cycles with nothing watched stay as they
    // were; still far cheaper than a report.
    template <class Cpu> [[gnu::noinline]] static void readHit(Cpu& c, uint16_t a, bool fetch) {
        BusWatch& w = *c.m.busWatch;
        if ((w.address[a] & CountRead) && counted(c, w.readCountdown[a], a)) return;
        report(c, WatchEvent::MemoryRead, a,
               fetch ? c.m.memory.map.fetchByte(a) : c.m.memory.map.readByte(a));
    }
    template <class Cpu> [[gnu::noinline]] static void writeHit(Cpu& c, uint16_t a, uint8_t v) {
        BusWatch& w = *c.m.busWatch;
        if ((w.address[a] & CountWrite) && counted(c, w.writeCountdown[a], a)) return;
        report(c, WatchEvent::MemoryWrite, a, v);
    }
    // Before an instruction nothing else asked to see: true when the
    // countdown at PC took it. A HALT the processor repeats is one
    // instruction, hit once.
    template <class Cpu> [[gnu::noinline]] static bool executeCounted(Cpu& c) {
        BusWatch& w = *c.m.busWatch;
        if (!(w.address[c.PC] & CountExecute) || w.everyInstruction || c.t >= w.tstate)
            return false;
        return c.halted || counted(c, w.executeCountdown[c.PC], c.PC);
    }
    // Opcode fetches are reads too; a HALT the processor repeats is read once.
    template <class Cpu> [[gnu::always_inline]] static void fetch(Cpu& c, uint16_t a) {
        if ((c.m.busWatch->address[a] & WatchRead) && !c.halted) [[unlikely]]
            readHit(c, a, true);
    }
    template <class Cpu> [[gnu::always_inline]] static void read(Cpu& c, uint16_t a) {
        if (c.m.busWatch->address[a] & WatchRead) [[unlikely]]
            readHit(c, a, false);
    }
    template <class Cpu> [[gnu::always_inline]] static void write(Cpu& c, uint16_t a, uint8_t v) {
        if (c.m.busWatch->address[a] & WatchWrite) [[unlikely]]
            writeHit(c, a, v);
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
