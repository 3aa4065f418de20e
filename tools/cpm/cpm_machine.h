#pragma once
// A bare Z80 with 64 KB of RAM and just enough CP/M to run the instruction
// exercisers: BDOS functions 2 and 9 print, a jump to 0x0000 ends the run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/z80.h"

namespace quib {

struct CpmMachine {
    std::unique_ptr<MachineState> machine;
    std::string output;
    bool finished = false;
    uint64_t tstates = 0; // T-states of the frames completed so far
};

// Prepares a machine with the program loaded at 0x0100.
std::unique_ptr<CpmMachine> MakeCpmMachine(const std::vector<uint8_t>& program,
                                           const HandlerSet& set = PlainSet);

// Runs whole frames until the program ends or maxFrames have passed;
// returns true when it ended.
bool RunCpm(CpmMachine& cpm, uint64_t maxFrames = UINT64_MAX);

} // namespace quib
