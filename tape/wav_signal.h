#pragma once
// WAV recordings of real cassettes (PCM, 8, 16 or 24 bits, any number of
// channels, 8 000-192 000 samples a second). A recording is not square:
// its edges are found by a level detector that follows a running centre
// (DC offset, slow drift of the level) with hysteresis around it scaled by
// the signal's own envelope (quiet, loud or noisy recordings, either
// polarity). The file stays as it is; the detector streams through it, a
// sample at a time, holding nothing but its own few numbers.
#include <cstdint>
#include <optional>
#include <span>

#include "tape/signal_segment.h"

namespace quib {

struct WavLayout {
    uint32_t dataAt = 0; // first byte of the samples
    uint32_t frames = 0; // samples per channel
    uint32_t sampleRate = 0;
    uint16_t channels = 0;
    uint16_t sampleBytes = 0; // 1, 2 or 3
    uint16_t channel = 0;     // the one with the stronger signal
    // The detector's filters at this rate: how far the centre moves toward
    // each sample, and how much of the envelope a sample keeps.
    float centreRate = 0;
    float envelopeDecay = 0;
};

// The layout of a WAV file this program plays, or nothing: not a RIFF WAVE,
// no PCM format chunk, a rate outside 8 000-192 000, a sample size other than
// 8, 16 or 24 bits, a frame size that does not follow from them, no data
// chunk, or a chunk that runs past the end of the file.
std::optional<WavLayout> ReadWavLayout(std::span<const uint8_t> file);

// Where the detector stands.
struct WavDetector {
    uint32_t frame = 0; // next sample to look at
    bool primed = false;
    uint8_t level = 0;
    bool positive = false; // the last sample lay above the centre
    float centre = 0;      // the running centre of the signal
    float envelope = 0;    // the running peak distance from the centre
    float deviation = 0;   // of the last sample from the centre
    double crossing = 0;   // time, in samples, the signal last crossed the centre
    int64_t segmentAt = 0; // T-state the current segment began
};

void WavSeekStart(WavDetector& d);
SignalStep NextWavSegment(std::span<const uint8_t> file, const WavLayout& wav, WavDetector& d,
                          SignalSegment& out);

} // namespace quib
