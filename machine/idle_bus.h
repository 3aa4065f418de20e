#pragma once
// What a port read gets when no device answers: the data bus, on which the
// ULA (or the +2A/+3 gate array) puts the screen bytes it fetches. The fetch
// times come from the model's FrameTiming; the port decoding that leads here
// is in ports.cpp.
#include "machine/machine_state.h"

namespace quib {

// 48K and 128: the screen byte the ULA fetches in the T-state the processor
// samples the bus (the last of the I/O cycle ending at cpu.tstate), else 0xFF.
// Each 8-T-state group of the paper period carries bitmap, attribute, next
// bitmap, next attribute, then four idle T-states. The Pentagon gives 0xFF.
uint8_t IdleBus(const MachineState& m);

// +2A/+3: the byte the gate array's bus carried last, the screen byte it
// fetched or the processor's last contended access, with bit 0 set; 0xFF
// while paging is locked.
uint8_t GateArrayBusRead(const MachineState& m);

// Called at the end of a frame: the processor's last contended access moves
// into the past of the next frame.
void GateArrayLatchFrameEnd(MachineState& m);

} // namespace quib
