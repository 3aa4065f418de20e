#pragma once
// The registers on one line, as the headless runner prints them at a
// breakpoint, after a step and in a trace:
//   PC=0038 SP=FF4A AF=0044 BC=... DE=... HL=... IX=... IY=... IR=3F12 T=12345
// Pairs in the chip's order (AF is A then F).
#include <string>

#include "machine/machine_state.h"

namespace quib::debug {

std::string RegisterLine(const Z80State& cpu);

// `length` bytes from `address` as hex and characters, 16 a line:
//   8000  F3 AF 11 FF FF C3 CB 11 2A 5D 5C 22 5F 5C 18 43  ........*]\"_\.C
std::string MemoryDump(const MachineState& m, uint16_t address, unsigned length);

} // namespace quib::debug
