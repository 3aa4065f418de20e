#pragma once
// One frame of the machine as everything that runs it frame by frame needs
// it: the processor runs the frame, then the tape's clock moves back with
// tstate. The emulation thread, quibrun, the benches and the tests all call
// this, so the two steps never come apart.
#include "machine/machine_state.h"

namespace quib {

void RunMachineFrame(MachineState& m);

} // namespace quib
