/*
 * Chooses, for each frame, which build of the Z80 core runs. A handler set pairs a normal frame
 * runner with a fetch-counting one. The set in dispatchTables picks plain or contended timing,
 * with PlainSet taking over when it is null. A non-null busWatch overrides both with the watched
 * set. Contended runners choose ULA or gate-array contention by timing.ulaWatchesBus.
 */
#include "core/watched_bus.h"
#include "core/z80.h"
#include "core/z80_core_impl.h"

namespace quib {

namespace {
template <class Bus> void runWith(MachineState& m) {
    z80::Cpu<Bus> cpu(m);
    cpu.runFrame();
}

// The model's timing says which chip does the contending; a model change
// takes effect from the next frame.
void runContended(MachineState& m) {
    if (m.timing.ulaWatchesBus) {
        runWith<z80::ContendedBus>(m);
    } else {
        runWith<z80::GateArrayBus>(m);
    }
}

// The budget and T-state limit go into the counting CPU, and the fetch count and overrun flag come
// back out after the frame.
template <class Bus> void runCountedWith(MachineState& m, FetchCount& count) {
    z80::Cpu<z80::Counting<Bus>> cpu(m);
    cpu.budget = count.budget;
    cpu.tLimit = count.tLimit;
    cpu.runFrame();
    count.fetched = cpu.fetched;
    count.overran = cpu.overran;
}

void runContendedCounted(MachineState& m, FetchCount& count) {
    if (m.timing.ulaWatchesBus) {
        runCountedWith<z80::ContendedBus>(m, count);
    } else {
        runCountedWith<z80::GateArrayBus>(m, count);
    }
}

// The same choice under a debugger's watch, whichever set is selected.
void runWatched(MachineState& m) {
    // Any set other than ContendedSet, a null pointer included, is watched with plain timing.
    if (m.dispatchTables != &ContendedSet) {
        runWith<z80::WatchedBus<z80::PlainBus>>(m);
    } else if (m.timing.ulaWatchesBus) {
        runWith<z80::WatchedBus<z80::ContendedBus>>(m);
    } else {
        runWith<z80::WatchedBus<z80::GateArrayBus>>(m);
    }
}
} // namespace

const HandlerSet PlainSet{"plain", &runWith<z80::PlainBus>, &runCountedWith<z80::PlainBus>};
const HandlerSet ContendedSet{"contended", &runContended, &runContendedCounted};
// Input recordings count fetches without the debugger's watch.
const HandlerSet WatchedSet{"watched", &runWatched, &runContendedCounted};

void SelectHandlerSet(MachineState& m, bool contended) {
    m.dispatchTables = contended ? &ContendedSet : &PlainSet;
}

void RunFrame(MachineState& m) {
    if (m.busWatch) [[unlikely]] {
        WatchedSet.runFrame(m);
        // A frame left open at a stop keeps its record until the frame ends, because the next
        // RunFrame has to resume it.
        if (m.busWatch->detach && !m.busWatch->midFrame) {
            m.busWatch->detach = false;
            m.busWatch = nullptr;
        }
        return;
    }
    const HandlerSet* set = m.dispatchTables ? m.dispatchTables : &PlainSet;
    set->runFrame(m);
}

void RunFrameCounted(MachineState& m, FetchCount& count) {
    const HandlerSet* set = m.dispatchTables ? m.dispatchTables : &PlainSet;
    set->runFrameCounted(m, count);
}

bool FrameLeftOpen(const MachineState& m) {
    return m.busWatch && m.busWatch->midFrame;
}

} // namespace quib
