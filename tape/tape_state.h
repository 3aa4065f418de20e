#pragma once
// The cassette deck: a TAP tape for the ROM traps, a TZX tape or a signal
// tape (PZX, CSW, WAV) for the signal player, and the player's state.
#include <cstdint>
#include <vector>

#include "tape/signal_tape.h"
#include "tape/tape_image.h"
#include "tape/tzx_image.h"

namespace quib {

// Where the pulses of a CSW recording or a generalized data block come from.
struct PulseStream {
    // CSW recording: the run-length pulse data, unpacked when the block starts.
    std::vector<uint8_t> runs;
    size_t runAt = 0;
    uint32_t sampleRate = 0;
    uint64_t sampleRemainder = 0; // carried from pulse to pulse so that lengths never drift

    // Generalized data: table offsets inside the block, and the cursor.
    uint32_t pilotTable = 0, pilotStream = 0, dataTable = 0, dataStream = 0;
    uint32_t pilotSymbols = 0, dataSymbols = 0; // TOTP and TOTD
    uint16_t pilotAlphabet = 0, dataAlphabet = 0;
    uint8_t pilotPulses = 0, dataPulses = 0; // pulses per symbol, at most
    uint8_t bitsPerSymbol = 0;
    uint8_t phase = 0;    // 0 pilot and sync, 1 data, 2 done
    uint32_t entry = 0;   // pilot stream entry or data symbol being played
    uint32_t repeats = 0; // plays of the current pilot symbol left, 0 before it is fetched
    uint16_t symbol = 0;
    uint8_t pulseIndex = 0;
};

// The lazy signal player: it moves on only when the ULA port is read.
struct TzxPlayer {
    bool playing = false;
    uint8_t state = 0;    // 0-13 as the block structure dictates; 14 a pulse stream
    int64_t edgeTime = 0; // T-state of the last edge, relative to the current frame; 0 none yet
    uint8_t level = 0;
    uint32_t pendingPause = 0; // T-states
    uint32_t pilotPulse = 0;
    uint32_t pilotCount = 0;
    uint32_t pulseCount = 0;
    uint32_t sync1Pulse = 0, sync2Pulse = 0;
    uint32_t zeroPulse = 0, onePulse = 0;
    uint32_t bitPulse = 0;
    uint32_t bitIndex = 0; // counted from the block's identifier byte
    uint32_t bitEnd = 0;

    // Flow control. The format nests neither loops nor calls, so one of each
    // is all the state there is.
    uint32_t loopStart = 0;  // block after the loop start
    uint32_t loopPasses = 0; // passes still to play, this one included; 0 outside a loop
    uint32_t callBlock = 0;  // the call sequence being served
    uint32_t callIndex = 0;  // its block number
    uint16_t callNext = 0;   // entry to call when the current one returns
    bool inCall = false;

    // Steps taken since the signal last moved on by a useful amount (relative
    // to the current frame, as edgeTime is).
    int64_t progressMark = 0;
    uint32_t stalledSteps = 0;

    PulseStream stream;

    // A signal tape's segment carries data (the TAPE light).
    bool signalData = false;
};

struct TapeState {
    TapeImage tap = [] {
        TapeImage t;
        ResetToDefaultTape(t);
        return t;
    }();
    TzxImage tzx;
    SignalTape signal; // at most one of tzx and signal holds a tape
    TzxPlayer player;
    bool tapeLoaded = false;        // the TapeImage came from a file or a SAVE, not the DefaultTape
    bool tapeBusy = false;          // a trap-driven load of a matching block is under way
    bool bRomTraps = true;          // install the traps whenever the ROMs are loaded
    uint32_t dwTapeByteTicks = 200; // T-states charged per byte loaded by the traps
};

// A tape the signal player plays is in the deck: a TZX, PZX, CSW or WAV.
inline bool PlayerTapePresent(const TapeState& t) {
    return TzxPresent(t.tzx) || SignalTapePresent(t.signal);
}

} // namespace quib
