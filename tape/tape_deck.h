#pragma once
// What the file commands and the tape browser do with the deck.
#include <cstdint>
#include <span>

#include "base/padded_bytes.h"
#include "machine/machine_state.h"

namespace quib {

// A TAP or BLK file goes in for the traps: the TZX deck is emptied and stops.
// A file whose first non-empty block is cut off by its end (an empty file
// included) holds no tape: false, and the deck stays as it was. The buffer is
// taken over, or the bytes copied into one.
bool InsertTapFile(MachineState& m, PaddedBytes&& bytes);
bool InsertTapFile(MachineState& m, std::span<const uint8_t> bytes);

// A TZX file goes in, at its start with the player reset and stopped; the
// TAP tape stays in the deck but no longer counts as loaded. A file without
// the signature, of a major version other than 1 or without one whole block
// holds no tape: false, and the deck stays as it was.
bool InsertTzxFile(MachineState& m, PaddedBytes&& bytes);
bool InsertTzxFile(MachineState& m, std::span<const uint8_t> bytes);

// A PZX, CSW or WAV file goes in, as a TZX does: at its start, the player
// reset and stopped, any TZX taken out, the TAP tape no longer counting as
// loaded. A file that is no playable tape of its kind: false, and the deck
// stays as it was.
bool InsertSignalTapeFile(MachineState& m, SignalFormat format, PaddedBytes&& bytes);

// Empties the TZX deck (and takes out any signal tape) and stops its player.
void EjectTzx(MachineState& m);

// The DefaultTape back in the deck (start-up, disk auto-boot).
void InsertDefaultTape(MachineState& m);

// A new machine: both flags cleared, the TZX deck emptied; the TAP tape stays.
void ForgetTapes(MachineState& m);

// Both tapes back to their start; the TZX player stops.
void RewindTapes(MachineState& m);

} // namespace quib
