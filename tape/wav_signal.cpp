#include "tape/wav_signal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quib {

namespace {

constexpr uint32_t kMinRate = 8000, kMaxRate = 192000;
constexpr uint16_t kMaxChannels = 8;
constexpr uint16_t kPcm = 1, kExtensible = 0xFFFE;

// The centre follows the signal with a 10 ms time constant: slow beside the
// pulses of any loader (well under 2 ms each, half above and half below it),
// quick beside a drifting level or a DC offset.
constexpr double kCentreSeconds = 0.010;
// The envelope drops by half in about 140 ms: it outlasts the gap between
// two blocks, so noise in the gap stays below the threshold.
constexpr double kEnvelopeSeconds = 0.200;
// Hysteresis: a level change needs the signal this far past the centre, as a
// share of the envelope, and never less than the floor (full scale is 1).
constexpr float kThresholdShare = 0.3f;
constexpr float kThresholdFloor = 0.004f;
// Without an edge, the level held is handed out every 20 ms, so that a long
// silence never takes a single read through the whole of it.
constexpr uint32_t kSegmentsPerSecond = 50;
// Pulses of a tape's data are shorter than 2 ms; longer ones are gaps.
constexpr uint32_t kLongestDataPulse = kSignalClock / 500;
// Frames measured, in spread windows, to choose the channel.
constexpr uint32_t kProbeWindows = 64, kProbeFrames = 1024;

uint32_t dword(std::span<const uint8_t> f, size_t at) {
    return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 |
           uint32_t(f[at + 3]) << 24;
}
uint16_t word(std::span<const uint8_t> f, size_t at) {
    return uint16_t(f[at] | f[at + 1] << 8);
}

// One sample, full scale at +-1. The layout keeps every read inside the data.
float sampleAt(std::span<const uint8_t> file, const WavLayout& w, uint32_t frame,
               uint16_t channel) {
    const size_t at = w.dataAt + (size_t(frame) * w.channels + channel) * w.sampleBytes;
    switch (w.sampleBytes) {
    case 1: return (float(file[at]) - 128.0f) / 128.0f;
    case 2: return float(int16_t(word(file, at))) / 32768.0f;
    default: {
        const int32_t v = int32_t(uint32_t(file[at]) << 8 | uint32_t(file[at + 1]) << 16 |
                                  uint32_t(file[at + 2]) << 24) >>
                          8;
        return float(v) / 8388608.0f;
    }
    }
}

// The channel whose signal moves most around its mean, measured in windows
// spread over the recording.
uint16_t strongestChannel(std::span<const uint8_t> file, const WavLayout& w) {
    if (w.channels == 1) return 0;
    const uint32_t windows = std::min<uint32_t>(kProbeWindows, w.frames / kProbeFrames + 1);
    double best = -1;
    uint16_t bestChannel = 0;
    for (uint16_t ch = 0; ch < w.channels; ++ch) {
        double spread = 0;
        for (uint32_t k = 0; k < windows; ++k) {
            const uint32_t first = uint32_t(uint64_t(w.frames) * k / windows);
            const uint32_t n = std::min(kProbeFrames, w.frames - first);
            double mean = 0;
            for (uint32_t i = 0; i < n; ++i) mean += sampleAt(file, w, first + i, ch);
            mean /= n;
            for (uint32_t i = 0; i < n; ++i)
                spread += std::fabs(sampleAt(file, w, first + i, ch) - mean);
        }
        if (spread > best) best = spread, bestChannel = ch;
    }
    return bestChannel;
}

// Times are never negative: rounding is adding a half.
int64_t tstateOf(double samples, uint32_t rate) {
    return int64_t(samples * double(kSignalClock) / double(rate) + 0.5);
}

} // namespace

std::optional<WavLayout> ReadWavLayout(std::span<const uint8_t> file) {
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
        std::memcmp(file.data() + 8, "WAVE", 4) != 0 || file.size() > UINT32_MAX)
        return std::nullopt;
    WavLayout w;
    bool haveFormat = false;
    uint16_t blockAlign = 0;
    for (size_t at = 12; file.size() - at >= 8;) {
        const uint32_t size = dword(file, at + 4);
        const size_t body = at + 8;
        if (size > file.size() - body) return std::nullopt; // a chunk that runs past the end
        if (std::memcmp(file.data() + at, "fmt ", 4) == 0) {
            if (size < 16) return std::nullopt;
            uint16_t format = word(file, body);
            if (format == kExtensible && size >= 26) format = word(file, body + 24);
            if (format != kPcm) return std::nullopt;
            w.channels = word(file, body + 2);
            w.sampleRate = dword(file, body + 4);
            blockAlign = word(file, body + 12);
            const uint16_t bits = word(file, body + 14);
            if (bits != 8 && bits != 16 && bits != 24) return std::nullopt;
            w.sampleBytes = uint16_t(bits / 8);
            haveFormat = true;
        } else if (std::memcmp(file.data() + at, "data", 4) == 0) {
            if (!haveFormat) return std::nullopt;
            w.dataAt = uint32_t(body);
            if (w.channels == 0 || w.channels > kMaxChannels || w.sampleRate < kMinRate ||
                w.sampleRate > kMaxRate || blockAlign != w.channels * w.sampleBytes)
                return std::nullopt;
            w.frames = size / blockAlign;
            if (w.frames == 0) return std::nullopt;
            w.channel = strongestChannel(file, w);
            w.centreRate = float(1.0 - std::exp(-1.0 / (kCentreSeconds * w.sampleRate)));
            w.envelopeDecay = float(std::exp(-1.0 / (kEnvelopeSeconds * w.sampleRate)));
            return w;
        }
        at = body + size + (size & 1); // chunks keep an even size
        if (at > file.size()) break;
    }
    return std::nullopt; // no data chunk
}

void WavSeekStart(WavDetector& d) {
    d = WavDetector{};
}

namespace {

template <int Bytes> float sampleOf(const uint8_t* p) {
    if constexpr (Bytes == 1) {
        return (float(p[0]) - 128.0f) / 128.0f;
    } else if constexpr (Bytes == 2) {
        return float(int16_t(uint16_t(p[0] | p[1] << 8))) / 32768.0f;
    } else {
        const int32_t v =
            int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        return float(v) / 8388608.0f;
    }
}

// The detector for one sample size. Its state is worked on in locals: the
// samples are bytes, which the compiler must otherwise assume could change it.
template <int Bytes>
SignalStep detect(std::span<const uint8_t> file, const WavLayout& w, WavDetector& d,
                  SignalSegment& out) {
    const uint8_t* const samples = file.data() + w.dataAt + size_t(w.channel) * Bytes;
    const size_t stride = size_t(w.channels) * Bytes;
    const auto at = [&](uint32_t frame) { return sampleOf<Bytes>(samples + frame * stride); };
    if (!d.primed) {
        d.primed = true;
        d.centre = at(0);
    }
    uint32_t frame = d.frame;
    float centre = d.centre, envelope = d.envelope, previous = d.deviation;
    bool wasPositive = d.positive;
    uint8_t held = d.level;
    double crossing = d.crossing;
    const auto save = [&] {
        d.frame = frame, d.centre = centre, d.envelope = envelope, d.deviation = previous;
        d.positive = wasPositive, d.crossing = crossing;
    };
    const uint32_t stretchEnd =
        frame + std::min(std::max<uint32_t>(w.sampleRate / kSegmentsPerSecond, 1),
                         w.frames - std::min(frame, w.frames));
    while (frame < stretchEnd) {
        const float x = at(frame);
        centre += (x - centre) * w.centreRate;
        const float deviation = x - centre;
        envelope = std::max(std::fabs(deviation), envelope * w.envelopeDecay);
        // The edge's time is where the signal crossed the centre, between
        // two samples: a rounded edge reaches the threshold late, but its
        // middle stays where the square edge was.
        const bool positive = deviation >= 0;
        if (positive != wasPositive && frame > 0) {
            const float span = previous - deviation;
            const double fraction = span != 0 ? double(previous / span) : 0.0;
            crossing = double(frame - 1) + std::clamp(fraction, 0.0, 1.0);
        }
        wasPositive = positive;
        previous = deviation;
        ++frame;
        const float threshold = std::max(envelope * kThresholdShare, kThresholdFloor);
        const uint8_t level = deviation > threshold ? 1 : deviation < -threshold ? 0 : held;
        if (level == held) continue;

        const int64_t edge = std::max(tstateOf(crossing, w.sampleRate), d.segmentAt);
        d.level = level;
        if (edge == d.segmentAt) { // the level before lasted no time
            held = level;
            continue;
        }
        out.length = uint32_t(std::min<int64_t>(edge - d.segmentAt, kLongestSegment));
        out.level = held;
        held = level;
        out.data = out.length < kLongestDataPulse;
        d.segmentAt += out.length;
        save();
        return SignalStep::Segment;
    }
    save();
    // No edge for a while, or the end: the level held so far.
    const int64_t now = tstateOf(frame, w.sampleRate);
    if (now > d.segmentAt) {
        out = {uint32_t(std::min<int64_t>(now - d.segmentAt, kLongestSegment)), d.level, false};
        d.segmentAt += out.length;
        return SignalStep::Segment;
    }
    if (frame >= w.frames) return SignalStep::End;
    out = {kIdleSegment, d.level, false};
    d.segmentAt += kIdleSegment;
    return SignalStep::Segment;
}

} // namespace

SignalStep NextWavSegment(std::span<const uint8_t> file, const WavLayout& w, WavDetector& d,
                          SignalSegment& out) {
    switch (w.sampleBytes) {
    case 1: return detect<1>(file, w, d, out);
    case 2: return detect<2>(file, w, d, out);
    default: return detect<3>(file, w, d, out);
    }
}

} // namespace quib
