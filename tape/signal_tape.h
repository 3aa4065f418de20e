#pragma once
// The deck's tape when it is kept as a signal rather than as TZX blocks: a
// PZX, CSW or WAV file. The signal player plays it through the same player
// record as a TZX (playing flag, level, edge time); this record holds the
// file and where its reader stands.
#include <cstdint>
#include <span>
#include <string>

#include "base/padded_bytes.h"
#include "tape/csw.h"
#include "tape/pzx.h"
#include "tape/signal_segment.h"
#include "tape/wav_signal.h"

namespace quib {

enum class SignalFormat : uint8_t { None, Pzx, Csw, Wav };

struct SignalTape {
    SignalFormat format = SignalFormat::None;
    PaddedBytes bytes;     // the PZX or WAV file; empty for a CSW (its runs are in `csw`)
    uint32_t position = 0; // PZX: the block playing started from; 0 for the recordings
    CswRecording csw;
    WavLayout wav;
    PzxCursor pzx;
    CswCursor cswAt;
    WavDetector wavAt;
};

// A PZX, CSW or WAV tape is in the deck.
inline bool SignalTapePresent(const SignalTape& t) {
    return t.format != SignalFormat::None;
}

// Reads `file` as a tape of `format` into `t`, at its start. False (and `t`
// unchanged) when the file is no tape of that kind this program plays.
bool SetSignalTape(SignalTape& t, SignalFormat format, PaddedBytes&& file);

// No signal tape.
void EmptySignalTape(SignalTape& t);

// The reader back at `position` (a PZX block start from the browser, 0 for
// the start of any tape).
void SignalTapeSeek(SignalTape& t, uint32_t position);

// The next segment of the signal; `is48k` for the STOP blocks of PZX.
SignalStep NextSignalSegment(SignalTape& t, bool is48k, SignalSegment& out);

// The length of a CSW or WAV recording in whole seconds.
uint32_t SignalTapeSeconds(const SignalTape& t);

} // namespace quib
