#pragma once
// Plays the TzxImage as the EAR signal seen on bit 6 of the ULA port. While a
// signal tape (PZX, CSW, WAV) is in the deck instead, every entry point here
// serves that tape (tape/signal_player.h).
#include <cstdint>

#include "machine/machine_state.h"

namespace quib {

// T-states the first block waits after an auto-loaded tape starts.
constexpr uint32_t kTzxStartDelay = 3500000;

// Called for every read of the ULA port while the tape plays, with the value
// the port is about to give: catches up with every edge due by cpu.tstate and
// returns the value with bit 6 inverted while the signal is high.
uint8_t TzxPlayerRead(MachineState& m, uint8_t portValue);

// Once per frame, after RunFrame: keeps edge times relative to the frame.
void TzxPlayerFrameEnd(MachineState& m);

// Back to the start of the current block with no time base and a low level.
// Leaves `playing` and the position alone.
void TzxPlayerReset(MachineState& m);

// Starts the tape when a TZX or signal tape is present; with the start delay the first block
// follows one second later, as after an auto-load.
void TzxPlayerStart(MachineState& m, bool startDelay);

// The play/stop command: toggles `playing` when a TZX or signal tape is present.
void TzxPlayStop(MachineState& m);

// Places the tape at the block starting at `position` (a block start from
// TzxBlocks, a PZX block, 0 for a recording), with the player reset, and sets
// `playing`.
void TzxSeek(MachineState& m, uint32_t position, bool play);

// The TAPE light: data leaving a playing TZX or signal tape, or a trap-driven load.
bool TapeLight(const MachineState& m);

} // namespace quib
