#pragma once
// Tapes made the way a cassette carries them, for the tests and benchmarks of
// the PZX, CSW and WAV readers. A TAP (or the standard and turbo blocks of a TZX) becomes
// the square signal the ROM's SAVE routine writes; that signal is then
// written out as a CSW or WAV file, and the TAP blocks as a PZX file. Every
// encoder follows the formats' own rules, not this program's readers.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/tape/tape_bytes.h"

namespace quib::test {

constexpr double kTapeClock = 3500000.0; // T-states a second

// A square signal: pulse lengths in T-states, the level turning over after
// each. Long pulses are the gaps between blocks.
struct Signal {
    std::vector<uint32_t> pulses;
    void add(uint32_t length, uint32_t count = 1) { pulses.insert(pulses.end(), count, length); }
    void bits(const uint8_t* data, size_t bytes, uint32_t zero, uint32_t one,
              unsigned lastBits = 8) {
        for (size_t i = 0; i < bytes; ++i) {
            const unsigned n = i + 1 == bytes ? lastBits : 8;
            for (unsigned b = 0; b < n; ++b) add((data[i] >> (7 - b)) & 1 ? one : zero, 2);
        }
    }
    double seconds() const {
        double t = 0;
        for (uint32_t p : pulses) t += p;
        return t / kTapeClock;
    }
};

// The ROM's SAVE timing: pilot pulses of 2168 T (8063 before a header, whose
// flag is below 128, 3223 before data), syncs of 667 and 735 T, bits as two
// pulses of 855 (0) or 1710 T (1), and the ROM's gap of a second after each block.
constexpr uint32_t kPilot = 2168, kSync1 = 667, kSync2 = 735, kZero = 855, kOne = 1710;
constexpr uint32_t kHeaderPilots = 8063, kDataPilots = 3223;
constexpr uint32_t kGap = 3500000;

inline void romBlock(Signal& s, const uint8_t* data, size_t n, uint32_t pauseT) {
    s.add(kPilot, n && data[0] < 128 ? kHeaderPilots : kDataPilots);
    s.add(kSync1), s.add(kSync2);
    s.bits(data, n, kZero, kOne);
    if (pauseT) s.add(pauseT);
}

// The TAP's blocks after a fifth of a second of quiet.
inline Signal SignalOfTap(const Bytes& tap) {
    Signal s;
    s.add(kGap / 5);
    for (size_t pos = 0; pos + 2 <= tap.size();) {
        const size_t n = std::min<size_t>(tap[pos] | tap[pos + 1] << 8, tap.size() - pos - 2);
        romBlock(s, tap.data() + pos + 2, n, kGap);
        pos += 2 + n;
    }
    return s;
}

// The standard (0x10) and turbo (0x11) blocks of a TZX, with their pauses;
// glue (0x5A) and text (0x30) blocks say nothing about the signal. Any other
// block: false.
inline bool SignalOfTzx(const Bytes& tzx, Signal& s) {
    auto word = [&](size_t at) { return uint32_t(tzx[at] | tzx[at + 1] << 8); };
    s.add(kGap / 5);
    for (size_t pos = 10; pos < tzx.size();) {
        switch (tzx[pos]) {
        case 0x10: {
            const size_t n = word(pos + 3);
            romBlock(s, tzx.data() + pos + 5, n, word(pos + 1) * 3500);
            pos += 5 + n;
            break;
        }
        case 0x11: {
            const size_t n = word(pos + 16) | size_t(tzx[pos + 18]) << 16;
            s.add(word(pos + 1), word(pos + 11));
            s.add(word(pos + 3)), s.add(word(pos + 5));
            s.bits(tzx.data() + pos + 19, n, word(pos + 7), word(pos + 9), tzx[pos + 13]);
            if (word(pos + 14)) s.add(word(pos + 14) * 3500);
            pos += 19 + n;
            break;
        }
        case 0x5A: pos += 10; break;
        case 0x30: pos += 2 + tzx[pos + 1]; break;
        default: return false;
        }
    }
    s.add(kGap);
    return true;
}

// ---- PZX ---------------------------------------------------------------------

struct PzxFile {
    Bytes bytes;
    PzxFile& block(const char* tag, const Bytes& body) {
        bytes.insert(bytes.end(), tag, tag + 4);
        putDword(bytes, uint32_t(body.size()));
        return append(bytes, body), *this;
    }
    // Version 1.0, a title and key/value pairs, each ended by a zero.
    PzxFile& header(const std::vector<std::string>& strings, uint8_t major = 1) {
        Bytes b = {major, 0};
        for (const std::string& s : strings) b.insert(b.end(), s.begin(), s.end()), b.push_back(0);
        return block("PZXT", b);
    }
    // Pulses as (count, duration); counts above 1 and durations of 15 bits
    // or more take the long forms.
    PzxFile& pulses(const std::vector<std::pair<uint32_t, uint32_t>>& runs) {
        Bytes b;
        for (auto [count, duration] : runs) {
            if (count > 1 || duration > 0x7FFF) putWord(b, 0x8000 | count);
            if (duration > 0x7FFF) {
                putWord(b, 0x8000 | duration >> 16), putWord(b, duration & 0xFFFF);
            } else {
                putWord(b, duration);
            }
        }
        return block("PULS", b);
    }
    PzxFile& data(const Bytes& data, bool high, uint16_t tail, const std::vector<uint16_t>& s0,
                  const std::vector<uint16_t>& s1, uint32_t bits = 0) {
        Bytes b;
        putDword(b, (bits ? bits : uint32_t(data.size() * 8)) | (high ? 0x80000000u : 0));
        putWord(b, tail), b.push_back(uint8_t(s0.size())), b.push_back(uint8_t(s1.size()));
        for (uint16_t p : s0) putWord(b, p);
        for (uint16_t p : s1) putWord(b, p);
        return append(b, data), block("DATA", b);
    }
    PzxFile& pause(uint32_t length, bool high) {
        Bytes b;
        putDword(b, length | (high ? 0x80000000u : 0));
        return block("PAUS", b);
    }
    PzxFile& browse(const std::string& text) {
        return block("BRWS", Bytes(text.begin(), text.end()));
    }
    PzxFile& stop(uint16_t flags) {
        Bytes b;
        putWord(b, flags);
        return block("STOP", b);
    }
};

// A TAP as the PZX format describes the ROM's blocks: a pilot and syncs in
// one pulse sequence, the bytes in a data block that starts high with the
// ROM's tail pulse of 945 T, and the gap as a pause.
inline Bytes PzxOfTap(const Bytes& tap, const std::vector<std::string>& info) {
    PzxFile f;
    f.header(info);
    f.pause(kGap / 5, false);
    for (size_t pos = 0; pos + 2 <= tap.size();) {
        const size_t n = std::min<size_t>(tap[pos] | tap[pos + 1] << 8, tap.size() - pos - 2);
        const Bytes block(tap.begin() + long(pos) + 2, tap.begin() + long(pos + 2 + n));
        f.pulses(
            {{block[0] < 128 ? kHeaderPilots : kDataPilots, kPilot}, {1, kSync1}, {1, kSync2}});
        f.data(block, true, 945, {855, 855}, {1710, 1710});
        f.pause(kGap, false);
        pos += 2 + n;
    }
    return f.bytes;
}

// ---- CSW ---------------------------------------------------------------------

// Pulse lengths in samples, rounded where the edges fall so that they never drift.
inline std::vector<uint64_t> samplesOf(const Signal& s, uint32_t rate) {
    std::vector<uint64_t> out;
    double t = 0;
    uint64_t done = 0;
    for (uint32_t p : s.pulses) {
        t += p;
        const uint64_t edge = uint64_t(std::llround(t * rate / kTapeClock));
        if (edge > done) out.push_back(edge - done), done = edge;
    }
    return out;
}

inline Bytes rle(const std::vector<uint64_t>& samples) {
    Bytes b;
    for (uint64_t n : samples) {
        if (n < 256) {
            b.push_back(uint8_t(n));
        } else {
            b.push_back(0), putDword(b, uint32_t(n));
        }
    }
    return b;
}

inline Bytes cswSignature() {
    const std::string sig = "Compressed Square Wave";
    Bytes b(sig.begin(), sig.end());
    b.push_back(0x1A);
    return b;
}

// Version 1.01: 16-bit rate, RLE only.
inline Bytes Csw1Of(const Signal& s, uint16_t rate, bool high) {
    Bytes b = cswSignature();
    b.push_back(1), b.push_back(1);
    putWord(b, rate), b.push_back(1), b.push_back(high ? 1 : 0);
    b.insert(b.end(), 3, 0);
    return append(b, rle(samplesOf(s, rate))), b;
}

// Version 2.00, RLE or Z-RLE, with a header extension of `extension` bytes.
inline Bytes Csw2Of(const Signal& s, uint32_t rate, bool zrle, uint8_t extension = 0) {
    const std::vector<uint64_t> samples = samplesOf(s, rate);
    Bytes runs = rle(samples);
    if (zrle) {
        uLongf size = compressBound(uLong(runs.size()));
        Bytes packed(size);
        compress2(packed.data(), &size, runs.data(), uLong(runs.size()), 9);
        packed.resize(size);
        runs = packed;
    }
    Bytes b = cswSignature();
    b.push_back(2), b.push_back(0);
    putDword(b, rate), putDword(b, uint32_t(samples.size()));
    b.push_back(zrle ? 2 : 1), b.push_back(0), b.push_back(extension);
    const std::string app = "quib tests";
    b.insert(b.end(), app.begin(), app.end());
    b.insert(b.end(), 16 - app.size(), 0);
    b.insert(b.end(), extension, 0xEE);
    return append(b, runs), b;
}

// ---- WAV ---------------------------------------------------------------------

// How a recording differs from a clean square wave.
struct Recording {
    uint32_t rate = 44100;
    uint16_t bits = 16;
    uint16_t channels = 1;
    uint16_t signalChannel = 0; // the others hold a little hiss
    double amplitude = 0.5;     // of full scale
    bool inverted = false;
    double offset = 0;          // DC, of full scale
    double drift = 0;           // a slow swing of the level, of full scale, over 8 s
    double fade = 0;            // the amplitude falls and rises by this share over 8 s
    double noise = 0;           // of full scale
    double roundingSeconds = 0; // time constant of a low-pass filter
    double speed = 1;           // 1.03: the tape runs 3% fast
};

// Gaps between blocks go quiet as a tape's AC coupling takes the level back
// to the middle; the pulses of the data are square.
inline Bytes WavOf(const Signal& s, const Recording& r) {
    constexpr uint32_t kQuietAfter = 35000; // 10 ms
    const double secondsPerSample = 1.0 / r.rate;
    uint64_t rng = 12345;
    auto uniform = [&rng] {
        rng = rng * 6364136223846793005ull + 1442695040888963407ull;
        return double(rng >> 11) / double(1ull << 53) * 2 - 1;
    };
    const double total = s.seconds() / r.speed;
    const uint64_t frames = uint64_t(total * r.rate) + 1;
    const uint16_t sampleBytes = r.bits / 8;
    Bytes data;
    data.reserve(frames * r.channels * sampleBytes);
    size_t pulse = 0;
    double pulseEnd = s.pulses.empty() ? 0 : s.pulses[0] / kTapeClock, pulseStart = 0;
    double filtered = 0;
    const double alpha =
        r.roundingSeconds > 0 ? 1 - std::exp(-secondsPerSample / r.roundingSeconds) : 1;
    for (uint64_t n = 0; n < frames; ++n) {
        const double t = n * secondsPerSample;
        const double tapeT = t * r.speed;
        while (pulse < s.pulses.size() && tapeT >= pulseEnd) {
            ++pulse;
            pulseStart = pulseEnd;
            if (pulse < s.pulses.size()) pulseEnd += s.pulses[pulse] / kTapeClock;
        }
        double level = 0;
        if (pulse < s.pulses.size()) {
            const bool quiet =
                s.pulses[pulse] > kQuietAfter && tapeT - pulseStart > kQuietAfter / kTapeClock;
            level = quiet ? 0 : (pulse % 2 ? -1 : 1);
        }
        if (r.inverted) level = -level;
        filtered += (level - filtered) * alpha;
        const double swing = std::sin(2 * M_PI * t / 8.0);
        double v = filtered * r.amplitude * (1 - r.fade * (0.5 + 0.5 * swing)) + r.offset +
                   r.drift * swing + r.noise * uniform();
        for (uint16_t ch = 0; ch < r.channels; ++ch) {
            const double x = std::clamp(ch == r.signalChannel ? v : 0.002 * uniform(), -1.0, 1.0);
            if (r.bits == 8) {
                data.push_back(uint8_t(std::lround(x * 127) + 128));
            } else {
                const int32_t q = int32_t(std::lround(x * (r.bits == 16 ? 32767 : 8388607)));
                for (uint16_t k = 0; k < sampleBytes; ++k) data.push_back(uint8_t(q >> (8 * k)));
            }
        }
    }
    Bytes b = {'R', 'I', 'F', 'F'};
    putDword(b, uint32_t(4 + 8 + 16 + 8 + data.size()));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putDword(b, 16), putWord(b, 1), putWord(b, r.channels), putDword(b, r.rate);
    putDword(b, r.rate * r.channels * sampleBytes), putWord(b, r.channels * sampleBytes);
    putWord(b, r.bits);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    putDword(b, uint32_t(data.size()));
    return append(b, data), b;
}

inline Bytes ReadBytes(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace quib::test
