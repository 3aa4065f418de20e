/*
 * Loads a PZX, CSW or WAV file into a SignalTape and steps through its signal. SetSignalTape
 * checks the file with its format's reader and builds a scratch record, so a failed load leaves
 * `t` as it was. A good load is then seeked to 0, which puts every cursor at its start.
 * NextSignalSegment hands each call to the reader of the current format, and a tape of no format
 * reports End at once.
 */
#include "tape/signal_tape.h"

#include <utility>

namespace quib {

bool SetSignalTape(SignalTape& t, SignalFormat format, PaddedBytes&& file) {
    // Built apart from `t` and moved in only after its checks pass: every false return leaves `t`
    // untouched.
    SignalTape next;
    next.format = format;
    switch (format) {
    case SignalFormat::Pzx:
        if (!IsPlayablePzxFile(file.span())) return false;
        next.bytes = std::move(file);
        break;
    case SignalFormat::Csw: {
        std::optional<CswRecording> csw = ReadCswFile(file.span());
        if (!csw) return false;
        next.csw = std::move(*csw);
        break;
    }
    case SignalFormat::Wav: {
        const std::optional<WavLayout> wav = ReadWavLayout(file.span());
        if (!wav) return false;
        next.wav = *wav;
        next.bytes = std::move(file);
        break;
    }
    case SignalFormat::None: return false;
    }
    t = std::move(next);
    // The move brings in fresh cursors, and the seek sets them to the start of the new file.
    SignalTapeSeek(t, 0);
    return true;
}

void EmptySignalTape(SignalTape& t) {
    t = SignalTape{};
}

void SignalTapeSeek(SignalTape& t, uint32_t position) {
    // A position is kept only for a PZX and only inside its bytes; for example, 5000 on a
    // 4000-byte PZX starts from 0.
    t.position = t.format == SignalFormat::Pzx && position < t.bytes.size() ? position : 0;
    PzxSeek(t.pzx, t.position);
    CswSeekStart(t.cswAt, t.csw);
    WavSeekStart(t.wavAt);
}

SignalStep NextSignalSegment(SignalTape& t, bool is48k, SignalSegment& out) {
    switch (t.format) {
    case SignalFormat::Pzx: return NextPzxSegment(t.bytes.span(), t.pzx, is48k, out);
    case SignalFormat::Csw: return NextCswSegment(t.csw, t.cswAt, out);
    case SignalFormat::Wav: return NextWavSegment(t.bytes.span(), t.wav, t.wavAt, out);
    case SignalFormat::None: break;
    }
    return SignalStep::End;
}

uint32_t SignalTapeSeconds(const SignalTape& t) {
    switch (t.format) {
    // Whole seconds, truncated: 88200 samples at 44100 Hz give 2, and 88199 give 1.
    case SignalFormat::Csw: return uint32_t(t.csw.samples / t.csw.sampleRate);
    case SignalFormat::Wav: return t.wav.frames / t.wav.sampleRate;
    default: return 0;
    }
}

} // namespace quib
