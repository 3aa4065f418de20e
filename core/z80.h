#pragma once
// The processor core's entry points.
#include "machine/machine_state.h"

namespace quib {

// A complete set of instruction handlers: the main, CB, DD, index-bit, ED and
// FD tables, compiled together into one frame runner.
// Instruction fetches (M1 cycles; the interrupt acknowledge is none) of one
// frame, as input recordings count them.
struct FetchCount {
    // The frame ends at the first instruction boundary with this many
    // fetches run, before or after its last T-state; kNoBudget: at its last
    // T-state, as RunFrame ends it.
    static constexpr uint32_t kNoBudget = UINT32_MAX;
    uint32_t budget = kNoBudget;
    uint32_t tLimit = UINT32_MAX; // with a budget: given up at this T-state
    uint32_t fetched = 0;         // out: fetches the frame ran
    bool overran = false;         // out: tLimit came before the budget
};

struct HandlerSet {
    const char* name;
    void (*runFrame)(MachineState&);
    void (*runFrameCounted)(MachineState&, FetchCount&);
};

extern const HandlerSet PlainSet;     // each instruction costs its plain T-states
extern const HandlerSet ContendedSet; // plus the delays of the model's ULA or gate array
// Either of the above under a debugger's watch; RunFrame takes it while
// `busWatch` is set, whatever set is selected (core/bus_watch.h).
extern const HandlerSet WatchedSet;

// Chooses the handler set RunFrame dispatches through. Never call while a frame runs.
void SelectHandlerSet(MachineState& m, bool contended);

// Runs the processor until the frame's T-states are used up, then offers the
// frame interrupt and rebases tstate into the next frame.
void RunFrame(MachineState& m);

// RunFrame, counting fetches and ending where `count` says. A frame ended
// early starts the next one at its first T-state.
void RunFrameCounted(MachineState& m, FetchCount& count);
// True when the debugger stopped the last RunFrame before the frame's end:
// the next RunFrame finishes that frame.
bool FrameLeftOpen(const MachineState& m);

} // namespace quib
