#pragma once
// The processor core's entry points.
#include "machine/machine_state.h"

namespace quib {

// A complete set of instruction handlers: the main, CB, DD, index-bit, ED and
// FD tables, compiled together into one frame runner.
struct HandlerSet {
    const char* name;
    void (*runFrame)(MachineState&);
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

// True when the debugger stopped the last RunFrame before the frame's end:
// the next RunFrame finishes that frame.
bool FrameLeftOpen(const MachineState& m);

} // namespace quib
