/*
 * Turns the two pulse-list TZX blocks into timed pulses. A Start function fills a PulseStream for
 * one block, checking that its tables fit and, for CSW, unpacking its run bytes. The matching Next
 * function is then called again and again with that same stream, giving one pulse per call until
 * it returns false. CSW pulses always toggle the level, and their sample counts become T-states
 * with a carried remainder. Generalized-data pulses come from the pilot entries first and then the
 * packed data symbols, and each symbol's flag byte sets what its first pulse does to the level.
 */
#include "tape/tzx_pulse_stream.h"

#include <zlib.h>

#include <algorithm>

namespace quib {

namespace {

// TZX pulse lengths are T-states of a 3.5 MHz clock.
constexpr uint64_t kTapeClock = 3500000;

// Unpacked CSW data never needs more than 5 bytes per pulse; a hard limit
// keeps a hostile count from taking the memory.
constexpr size_t kMaxCswRuns = size_t(64) << 20;

// Ceiling for a converted CSW pulse, so that a very long run still fits the uint32_t pulse length.
constexpr uint32_t kLongestPulse = 0x7FFFFFFF;

// CSW block: length, pause, sample rate, compression, pulse count, data.
constexpr uint32_t kCswRate = 7, kCswCompression = 10, kCswPulses = 11, kCswData = 15;
// The only compression bytes played; any other value makes the block Silent.
enum : uint8_t { CswRle = 1, CswZrle = 2 };

// Generalized data block.
constexpr uint32_t kGdbPilotSymbols = 7, kGdbPilotPulses = 11, kGdbPilotAlphabet = 12;
constexpr uint32_t kGdbDataSymbols = 13, kGdbDataPulses = 17, kGdbDataAlphabet = 18;
// The pilot symbol table begins here. Every offset kept in PulseStream is counted from the block's
// first byte.
constexpr uint32_t kGdbTables = 19;

// Inflates a zlib stream, stopping quietly at `limit` bytes or at damage.
void inflateRuns(const uint8_t* in, size_t size, size_t limit, std::vector<uint8_t>& out) {
    // Cleared first, so a failed init leaves no runs, which StartCswStream reports as Silent.
    out.clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return;
    z.next_in = const_cast<Bytef*>(in);
    size_t left = size;
    uint8_t chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK && out.size() < limit) {
        if (z.avail_in == 0) {
            // avail_in is a uInt, so the input is fed in pieces of at most 2^30 bytes.
            const uInt n = uInt(std::min<size_t>(left, 1u << 30));
            if (n == 0) break;
            z.avail_in = n;
            left -= n;
        }
        z.next_out = chunk;
        // Output room is cut to what the limit allows: with limit 20000 and 16384 bytes already
        // out, the next round asks for only 3616.
        z.avail_out = uInt(std::min(sizeof chunk, limit - out.size()));
        rc = inflate(&z, Z_NO_FLUSH);
        // Whatever was produced is kept even when inflate reports an error or the stream end; the
        // loop then stops.
        out.insert(out.end(), chunk, chunk + (z.next_out - chunk));
    }
    inflateEnd(&z);
}

// A symbol plays nothing when its definition has no pulse columns or its first length is zero.
bool symbolIsEmpty(const TzxImage& tzx, uint64_t def, uint8_t pulses) {
    return pulses == 0 || tzx.word(def + 1) == 0;
}

} // namespace

StreamStart StartCswStream(PulseStream& s, const TzxImage& tzx, uint32_t pos, uint32_t size) {
    s = PulseStream{};
    if (size < kCswData) return StreamStart::Malformed;
    s.sampleRate = tzx.triple(uint64_t(pos) + kCswRate);
    if (s.sampleRate == 0) return StreamStart::Silent;
    const uint8_t* data = tzx.bytes.data() + pos + kCswData;
    const size_t dataSize = size - kCswData;
    switch (tzx.at(uint64_t(pos) + kCswCompression)) {
    case CswRle: s.runs.assign(data, data + dataSize); break;
    case CswZrle: {
        const uint64_t pulses = tzx.dword(uint64_t(pos) + kCswPulses);
        // The pulse count bounds the output at five bytes a pulse: 1000 pulses allow 5000 bytes,
        // and never more than kMaxCswRuns.
        inflateRuns(data, dataSize, size_t(std::min<uint64_t>(pulses * 5, kMaxCswRuns)), s.runs);
        break;
    }
    default: return StreamStart::Silent;
    }
    return s.runs.empty() ? StreamStart::Silent : StreamStart::Ready;
}

bool NextCswPulse(PulseStream& s, StreamPulse& pulse) {
    if (s.runAt >= s.runs.size() || s.sampleRate == 0) return false;
    uint64_t samples = s.runs[s.runAt++];
    // The four length bytes are little-endian: 0x10 0x27 0x00 0x00 give 10000 samples.
    if (samples == 0) { // a long pulse: its length follows in four bytes
        if (s.runs.size() - s.runAt < 4) {
            s.runAt = s.runs.size();
            return false;
        }
        samples = 0;
        for (int i = 3; i >= 0; --i) samples = samples << 8 | s.runs[s.runAt + size_t(i)];
        s.runAt += 4;
    }
    // The remainder carries rounding between pulses. At 44100 Hz, one-sample pulses come out as 79
    // (remainder 16100), 79 (remainder 32200), then 80 T-states.
    const uint64_t total = samples * kTapeClock + s.sampleRemainder;
    s.sampleRemainder = total % s.sampleRate;
    pulse.length = uint32_t(std::min<uint64_t>(total / s.sampleRate, kLongestPulse));
    pulse.action = PulseAction::Toggle;
    return true;
}

StreamStart StartGeneralizedStream(PulseStream& s, const TzxImage& tzx, uint32_t pos,
                                   uint32_t size) {
    s = PulseStream{};
    const uint64_t p = pos;
    s.pilotSymbols = tzx.dword(p + kGdbPilotSymbols);
    s.pilotPulses = tzx.at(p + kGdbPilotPulses);
    s.pilotAlphabet = tzx.at(p + kGdbPilotAlphabet) ? tzx.at(p + kGdbPilotAlphabet) : 256;
    s.dataSymbols = tzx.dword(p + kGdbDataSymbols);
    s.dataPulses = tzx.at(p + kGdbDataPulses);
    s.dataAlphabet = tzx.at(p + kGdbDataAlphabet) ? tzx.at(p + kGdbDataAlphabet) : 256;
    while ((1u << s.bitsPerSymbol) < s.dataAlphabet) ++s.bitsPerSymbol;

    // Each table is present only when its stream has symbols.
    uint64_t at = kGdbTables;
    // Offsets are clamped to the block size so they fit their fields; the check below still
    // rejects tables that run past the block. A definition is a flag byte plus one word per pulse,
    // and a pilot entry is a symbol byte plus a repeat word.
    s.pilotTable = uint32_t(std::min<uint64_t>(at, size));
    if (s.pilotSymbols) at += (2 * uint64_t(s.pilotPulses) + 1) * s.pilotAlphabet;
    s.pilotStream = uint32_t(std::min<uint64_t>(at, size));
    if (s.pilotSymbols) at += 3 * uint64_t(s.pilotSymbols);
    s.dataTable = uint32_t(std::min<uint64_t>(at, size));
    if (s.dataSymbols) at += (2 * uint64_t(s.dataPulses) + 1) * s.dataAlphabet;
    s.dataStream = uint32_t(std::min<uint64_t>(at, size));
    if (s.dataSymbols) at += (uint64_t(s.dataSymbols) * s.bitsPerSymbol + 7) / 8;
    if (size < kGdbTables || at > size) return StreamStart::Malformed;
    if (!s.pilotSymbols && !s.dataSymbols) return StreamStart::Silent;
    // Phase 0 plays the pilot entries, 1 the data symbols, and 2 is the end.
    s.phase = s.pilotSymbols ? 0 : 1;
    return StreamStart::Ready;
}

bool NextGeneralizedPulse(PulseStream& s, const TzxImage& tzx, uint32_t pos, StreamPulse& pulse) {
    const uint64_t p = pos;
    while (s.phase < 2) {
        const bool pilot = s.phase == 0;
        const uint32_t count = pilot ? s.pilotSymbols : s.dataSymbols;
        if (s.entry >= count) {
            s.phase++, s.entry = 0, s.repeats = 0, s.pulseIndex = 0;
            continue;
        }
        const uint8_t pulses = pilot ? s.pilotPulses : s.dataPulses;
        const uint16_t alphabet = pilot ? s.pilotAlphabet : s.dataAlphabet;
        const uint64_t table = p + (pilot ? s.pilotTable : s.dataTable);
        // A zero repeat count means the current entry has not been read yet.
        if (s.repeats == 0) { // fetch the entry's symbol
            if (pilot) {
                const uint64_t e = p + s.pilotStream + 3 * uint64_t(s.entry);
                s.symbol = tzx.at(e);
                s.repeats = tzx.word(e + 1);
            } else {
                // Symbols of bitsPerSymbol bits, most significant bit first.
                const uint64_t first = uint64_t(s.entry) * s.bitsPerSymbol;
                uint16_t v = 0;
                for (uint64_t b = first; b < first + s.bitsPerSymbol; ++b)
                    v = uint16_t(v << 1 | ((tzx.at(p + s.dataStream + b / 8) >> (7 - b % 8)) & 1));
                s.symbol = v;
                s.repeats = 1;
            }
            s.pulseIndex = 0;
            const uint64_t def = table + s.symbol * (2 * uint64_t(pulses) + 1);
            if (s.repeats == 0 || s.symbol >= alphabet || symbolIsEmpty(tzx, def, pulses)) {
                // Nothing to play, however often it repeats. With no data
                // bits every symbol is this one, so the stream is over.
                s.repeats = 0;
                // With zero bits per symbol every data symbol is symbol 0, so skipping one entry
                // would only meet the same empty symbol again.
                s.entry = (!pilot && s.bitsPerSymbol == 0) ? count : s.entry + 1;
                continue;
            }
        }
        const uint64_t def = table + s.symbol * (2 * uint64_t(pulses) + 1);
        if (s.pulseIndex < pulses) {
            const uint16_t length = tzx.word(def + 1 + 2 * uint64_t(s.pulseIndex));
            if (length != 0) { // a zero ends a symbol shorter than the table's width
                pulse.length = length;
                pulse.action =
                    s.pulseIndex == 0 ? PulseAction(tzx.at(def) & 3) : PulseAction::Toggle;
                ++s.pulseIndex;
                return true;
            }
        }
        s.pulseIndex = 0;
        // The symbol is over, either after all its columns or at a zero length. It plays again
        // until its repeats run out, and then the next entry follows.
        if (--s.repeats == 0) ++s.entry;
    }
    return false;
}

} // namespace quib
