/*
 * Moves files into and out of the deck held in MachineState. The TAP tape for the ROM traps is
 * kept apart from the player's tape, which is either a TZX or a signal tape. Each insert checks
 * its file before changing anything, so a false return leaves the deck as it was. Putting in one
 * player tape empties the other, and the player is reset and left not playing.
 */
#include "tape/tape_deck.h"

#include <utility>

#include "tape/tzx_player.h"

namespace quib {

bool InsertTapFile(MachineState& m, std::span<const uint8_t> bytes) {
    // Copies the bytes into a padded buffer and takes the buffer path.
    return InsertTapFile(m, PaddedBytes::CopyOf(bytes));
}

bool InsertTapFile(MachineState& m, PaddedBytes&& bytes) {
    if (!IsReadableTapFile(bytes.span())) return false;
    SetTapeBytes(m.tape.tap, std::move(bytes));
    m.tape.tapeLoaded = true;
    m.tape.tapeBusy = false;
    // A TAP tape and a player tape are not kept together: the TZX or signal tape goes out.
    EjectTzx(m);
    return true;
}

bool InsertTzxFile(MachineState& m, std::span<const uint8_t> bytes) {
    return InsertTzxFile(m, PaddedBytes::CopyOf(bytes));
}

bool InsertTzxFile(MachineState& m, PaddedBytes&& bytes) {
    if (!IsPlayableTzxFile(bytes.span())) return false;
    SetTzxBytes(m.tape.tzx, std::move(bytes));
    // At most one of tzx and signal holds a tape, so the signal tape is emptied.
    EmptySignalTape(m.tape.signal);
    TzxPlayerReset(m);
    // Playing is cleared after the reset, so the new tape waits to be started.
    m.tape.player.playing = false;
    m.tape.tapeLoaded = false;
    m.tape.tapeBusy = false;
    return true;
}

bool InsertSignalTapeFile(MachineState& m, SignalFormat format, PaddedBytes&& bytes) {
    if (!SetSignalTape(m.tape.signal, format, std::move(bytes))) return false;
    EmptyTzx(m.tape.tzx);
    TzxPlayerReset(m);
    m.tape.player.playing = false;
    m.tape.tapeLoaded = false;
    m.tape.tapeBusy = false;
    return true;
}

void EjectTzx(MachineState& m) {
    EmptyTzx(m.tape.tzx);
    EmptySignalTape(m.tape.signal);
    TzxPlayerReset(m);
    m.tape.player.playing = false;
}

void InsertDefaultTape(MachineState& m) {
    ResetToDefaultTape(m.tape.tap);
    m.tape.tapeLoaded = false;
    m.tape.tapeBusy = false;
}

void ForgetTapes(MachineState& m) {
    m.tape.tapeLoaded = false;
    m.tape.tapeBusy = false;
    EjectTzx(m);
}

void RewindTapes(MachineState& m) {
    m.tape.tap.position = 0;
    m.tape.tap.remaining = 0;
    m.tape.tapeBusy = false;
    // The player's tape goes back to block 0 through the TZX seek.
    TzxSeek(m, 0, false);
}

} // namespace quib
