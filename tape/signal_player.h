#pragma once
// Plays a signal tape (PZX, CSW, WAV) as the EAR signal, lazily as the TZX
// player does: each read of the ULA port catches up with every segment due by
// then. The TZX player's entry points hand over to it while such a tape is
// in the deck; its time base, level and playing flag are the player's own.
#include <cstdint>

#include "machine/machine_state.h"

namespace quib {

uint8_t SignalPlayerRead(MachineState& m, uint8_t portValue);

// Segments are being played (not waiting for a new time base).
bool SignalPlayerRunning(const MachineState& m);

} // namespace quib
