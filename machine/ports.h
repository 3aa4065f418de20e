#pragma once
#include "machine/machine_state.h"

namespace quib {

// The bits each AY register keeps.
extern const uint8_t kAyWriteMasks[16];

// An IN from `port`, decoded on the address lines as the live model's
// hardware decodes them. Called by the core with cpu.tstate at the end of the
// I/O cycle, whose contention the core has already charged.
uint8_t PortRead(MachineState& m, uint16_t port);

// An OUT to `port`: ULA, paging, AY and disk-controller writes.
void PortWrite(MachineState& m, uint16_t port, uint8_t value);

// The border colour from the last ULA write.
uint8_t BorderColour(const MachineState& m);

// Points the core's port hooks at PortRead and PortWrite.
void InstallPortHandlers(MachineState& m);

} // namespace quib
