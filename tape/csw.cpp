#include "tape/csw.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace quib {

namespace {

constexpr char kSignature[] = "Compressed Square Wave";
constexpr size_t kSignatureLength = sizeof kSignature - 1;
constexpr uint8_t kSignatureEnd = 0x1A;
enum : uint8_t { Rle = 1, Zrle = 2 };

// Version 1.01: rate (16 bits), compression, flags, three reserved bytes.
constexpr size_t kV1Rate = 0x19, kV1Compression = 0x1B, kV1Flags = 0x1C, kV1Data = 0x20;
// Version 2.00: rate and pulse count (32 bits), compression, flags, the
// extension's length, the encoder's name; then the extension and the data.
constexpr size_t kV2Rate = 0x19, kV2Pulses = 0x1D, kV2Compression = 0x21, kV2Flags = 0x22,
                 kV2Extension = 0x23, kV2Data = 0x34;

// Unpacked runs never take more than 5 bytes a pulse; past this a "recording"
// is a deflate bomb, not a tape.
constexpr size_t kMaxRuns = size_t(256) << 20;

uint32_t dword(std::span<const uint8_t> f, size_t at) {
    return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 |
           uint32_t(f[at + 3]) << 24;
}

// Inflates a whole zlib stream of at most `limit` bytes; nothing when it is
// damaged, cut short or larger.
std::optional<PaddedBytes> inflateAll(std::span<const uint8_t> in, size_t limit) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    std::vector<uint8_t> out;
    uint8_t chunk[16384];
    size_t left = in.size();
    z.next_in = const_cast<Bytef*>(in.data());
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (z.avail_in == 0) {
            const uInt n = uInt(std::min<size_t>(left, 1u << 30));
            if (n == 0) break; // cut short
            z.avail_in = n;
            left -= n;
        }
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        const size_t produced = size_t(z.next_out - chunk);
        if (out.size() + produced > limit)
            rc = Z_MEM_ERROR;
        else
            out.insert(out.end(), chunk, chunk + produced);
        if (rc == Z_BUF_ERROR && z.avail_in == 0 && left > 0) rc = Z_OK;
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return std::nullopt;
    return PaddedBytes::CopyOf(out);
}

// The length of the pulse at `at` in samples, and where the next one starts;
// false at the end of the runs or at a long pulse cut short.
bool readRun(std::span<const uint8_t> runs, uint32_t& at, uint64_t& samples) {
    if (at >= runs.size()) return false;
    samples = runs[at++];
    if (samples != 0) return true;
    if (runs.size() - at < 4) {
        at = uint32_t(runs.size());
        return false;
    }
    samples = dword(runs, at);
    at += 4;
    return true;
}

} // namespace

std::optional<CswRecording> ReadCswFile(std::span<const uint8_t> file) {
    if (file.size() < kV1Data || std::memcmp(file.data(), kSignature, kSignatureLength) != 0 ||
        file[kSignatureLength] != kSignatureEnd)
        return std::nullopt;
    CswRecording csw;
    size_t dataAt;
    uint8_t compression;
    switch (file[0x17]) { // major version
    case 1:
        csw.sampleRate = uint32_t(file[kV1Rate] | file[kV1Rate + 1] << 8);
        compression = file[kV1Compression];
        csw.firstLevel = file[kV1Flags] & 1;
        dataAt = kV1Data;
        if (compression != Rle) return std::nullopt;
        break;
    case 2:
        if (file.size() < kV2Data) return std::nullopt;
        csw.sampleRate = dword(file, kV2Rate);
        compression = file[kV2Compression];
        csw.firstLevel = file[kV2Flags] & 1;
        dataAt = kV2Data + file[kV2Extension];
        if (dataAt > file.size()) return std::nullopt;
        break;
    default: return std::nullopt;
    }
    if (csw.sampleRate == 0 || file.size() > UINT32_MAX) return std::nullopt;
    const std::span<const uint8_t> data = file.subspan(dataAt);
    if (compression == Rle) {
        csw.runs = PaddedBytes::CopyOf(data);
    } else if (compression == Zrle) {
        const uint64_t pulses = dword(file, kV2Pulses);
        // The header's count bounds the runs when it gives one.
        const size_t limit = pulses ? size_t(std::min<uint64_t>(pulses * 5, kMaxRuns)) : kMaxRuns;
        std::optional<PaddedBytes> runs = inflateAll(data, limit);
        if (!runs) return std::nullopt;
        csw.runs = std::move(*runs);
    } else {
        return std::nullopt;
    }
    // The length, and whether there is any signal at all.
    uint32_t at = 0;
    uint64_t samples = 0;
    bool any = false;
    while (readRun(csw.runs.span(), at, samples)) {
        csw.samples += samples;
        any = any || samples != 0;
    }
    if (!any) return std::nullopt;
    return csw;
}

void CswSeekStart(CswCursor& c, const CswRecording& csw) {
    c = CswCursor{};
    c.level = csw.firstLevel;
}

SignalStep NextCswSegment(const CswRecording& csw, CswCursor& c, SignalSegment& out) {
    for (uint32_t steps = 0; steps < kIdleSteps; ++steps) {
        uint64_t samples;
        if (!readRun(csw.runs.span(), c.at, samples)) return SignalStep::End;
        const uint8_t level = c.level;
        c.level ^= 1;
        const uint64_t total = samples * kSignalClock + c.remainder;
        c.remainder = total % csw.sampleRate;
        const uint64_t length = std::min<uint64_t>(total / csw.sampleRate, kLongestSegment);
        if (length == 0) continue;
        // Pulses of a real tape's data are shorter than 2 ms; longer ones are gaps.
        out = {uint32_t(length), level, length < kSignalClock / 500};
        return SignalStep::Segment;
    }
    out = {kIdleSegment, c.level, false};
    return SignalStep::Segment;
}

} // namespace quib
