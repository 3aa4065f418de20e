#pragma once
// The Spectrum's I/O ports: every IN and OUT of the processor arrives here
// (through the core's hooks, installed at reset) and is decoded as the live
// model decodes it, reaching the keyboard, joystick, tape signal, beeper,
// border, AY and paging, and the floppy controller.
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

// Points the core's port hooks at PortRead and PortWrite.
void InstallPortHandlers(MachineState& m);

} // namespace quib
