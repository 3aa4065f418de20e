#pragma once
// One frame of the machine as everything that runs it frame by frame needs
// it: the processor runs the frame, then the tape's clock moves back with
// tstate. The emulation thread, quibrun, the benches and the tests all call
// this, so the two steps never come apart. While an input recording plays
// or records, the frame's port reads and its end come from or go to it.
#include "machine/machine_state.h"

namespace quib {

void RunMachineFrame(MachineState& m);

} // namespace quib
