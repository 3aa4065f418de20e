/*
 * Builds tapes and tape-playing machines for the tests. TzxFile appends TZX blocks one call at a
 * time, each writing its block ID and then its fields little-endian through the tape_bytes
 * helpers, and returns itself so calls chain. Deck resets a bare MachineState, inserts those
 * bytes, starts the player, and samples the EAR level one T-state at a time into Edges, which
 * pulseLengths turns into durations. The corpus helpers find files under QUIB_TESTDATA_DIR for
 * reading or for a booted Spectrum to open.
 */
#pragma once
// Tapes for the tests: TZX files put together block by block, corpus files,
// machines that run with the tape, and the signal the player gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "automation/screen_text.h"
#include "automation/typing.h"
#include "core/z80.h"
#include "files/file_door.h"
#include "machine/reset.h"
#include "run/machine_frame.h"
#include "run/start_machine.h"
#include "tape/rom_traps.h"
#include "tape/tape_deck.h"
#include "tape/tzx_player.h"
#include "tests/machine_rigs.h"
#include "tests/tape/tape_bytes.h"

namespace quib::test {

// A TZX file, block by block.
struct TzxFile {
    // The "ZXTape!" signature, the 0x1A end-of-text byte, and version 1.20 as major then minor.
    Bytes bytes{'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};

    // Block 0x10 holds the pause and then a 16-bit length; the data should carry its own flag and
    // checksum, as a tapBlock without its two length bytes does.
    TzxFile& standard(const Bytes& data, uint16_t pauseMs = 0) {
        bytes.push_back(0x10);
        putWord(bytes, pauseMs), putWord(bytes, uint32_t(data.size()));
        return append(bytes, data), *this;
    }
    // Pulse lengths are in T-states; usedBits is how many bits of the last data byte are played.
    struct Turbo {
        uint16_t pilot = 2168, sync1 = 667, sync2 = 735, zero = 855, one = 1710;
        uint16_t pilotCount = 3220;
        uint8_t usedBits = 8;
        uint16_t pauseMs = 0;
    };
    TzxFile& turbo(const Turbo& t, const Bytes& data) {
        bytes.push_back(0x11);
        for (uint16_t w : {t.pilot, t.sync1, t.sync2, t.zero, t.one, t.pilotCount})
            putWord(bytes, w);
        bytes.push_back(t.usedBits);
        // The pause comes before a three-byte length, as block 0x11 lays out its fields.
        putWord(bytes, t.pauseMs), putTriple(bytes, uint32_t(data.size()));
        return append(bytes, data), *this;
    }
    TzxFile& tone(uint16_t pulse, uint16_t count) {
        bytes.push_back(0x12);
        return putWord(bytes, pulse), putWord(bytes, count), *this;
    }
    TzxFile& pulses(std::initializer_list<uint16_t> lengths) {
        bytes.push_back(0x13), bytes.push_back(uint8_t(lengths.size()));
        for (uint16_t l : lengths) putWord(bytes, l);
        return *this;
    }
    TzxFile& pureData(uint16_t zero, uint16_t one, uint8_t usedBits, uint16_t pauseMs,
                      const Bytes& data) {
        bytes.push_back(0x14);
        putWord(bytes, zero), putWord(bytes, one), bytes.push_back(usedBits);
        putWord(bytes, pauseMs), putTriple(bytes, uint32_t(data.size()));
        return append(bytes, data), *this;
    }
    // In block 0x15 the pause precedes usedBits, unlike in blocks 0x11 and 0x14.
    TzxFile& direct(uint16_t sampleT, uint8_t usedBits, uint16_t pauseMs, const Bytes& data) {
        bytes.push_back(0x15);
        putWord(bytes, sampleT), putWord(bytes, pauseMs), bytes.push_back(usedBits);
        putTriple(bytes, uint32_t(data.size()));
        return append(bytes, data), *this;
    }
    TzxFile& csw(uint32_t rate, uint8_t compression, uint32_t pulseCount, const Bytes& data,
                 uint16_t pauseMs = 0) {
        bytes.push_back(0x18);
        // The block length counts the ten bytes that follow it (pause 2, rate 3, compression 1,
        // pulse count 4) plus the data: 6 data bytes give 16.
        putDword(bytes, uint32_t(10 + data.size())), putWord(bytes, pauseMs);
        putTriple(bytes, rate), bytes.push_back(compression), putDword(bytes, pulseCount);
        return append(bytes, data), *this;
    }
    TzxFile& pause(uint16_t ms) { return bytes.push_back(0x20), putWord(bytes, ms), *this; }
    TzxFile& jump(int16_t blocks) {
        // The relative block offset is stored as 16-bit two's complement, so -2 is written as
        // 0xFE, 0xFF.
        return bytes.push_back(0x23), putWord(bytes, uint16_t(blocks)), *this;
    }
    TzxFile& loopStart(uint16_t passes) {
        return bytes.push_back(0x24), putWord(bytes, passes), *this;
    }
    TzxFile& loopEnd() { return bytes.push_back(0x25), *this; }
    TzxFile& call(std::initializer_list<int16_t> offsets) {
        // The count is written as a 16-bit word and each offset as a signed relative block number.
        bytes.push_back(0x26), putWord(bytes, uint32_t(offsets.size()));
        for (int16_t o : offsets) putWord(bytes, uint16_t(o));
        return *this;
    }
    TzxFile& ret() { return bytes.push_back(0x27), *this; }
    // The block's length dword is zero: it carries no body.
    TzxFile& stopIf48K() { return bytes.push_back(0x2A), putDword(bytes, 0), *this; }
    TzxFile& text(const std::string& s) {
        bytes.push_back(0x30), bytes.push_back(uint8_t(s.size()));
        return bytes.insert(bytes.end(), s.begin(), s.end()), *this;
    }
    // Appends bytes as they stand, for blocks the builder has no call for.
    TzxFile& raw(const Bytes& b) { return append(bytes, b), *this; }
};

// The signal as (T-state, level) at every change.
struct Edge {
    // The T-state at which the level changed, or, in the first Edge that record returns, its
    // starting time.
    int64_t t;
    int level;
    bool operator==(const Edge&) const = default;
};

// Pulse lengths between the changes.
inline std::vector<int64_t> pulseLengths(const std::vector<Edge>& edges) {
    std::vector<int64_t> out;
    // n edges give n - 1 pulses; the first runs from the starting time to the first change.
    for (size_t i = 1; i < edges.size(); ++i) out.push_back(edges[i].t - edges[i - 1].t);
    return out;
}

// A 48K (or other model) that only plays tapes: no ROM, no frames. The
// player is read at every T-state, so every change shows at its exact time.
struct Deck {
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();

    explicit Deck(const Bytes& tzx, MachineModel model = Model48K) {
        // Both model fields are set before ResetMachine so the reset builds that model.
        m->iZXModel = m->model = model;
        ResetMachine(*m);
        InsertTzxFile(*m, tzx);
        TzxPlayerStart(*m, false);
    }
    // The player is read at the given T-state; bit 6 of the value it returns is the EAR level.
    int level(int64_t t) {
        m->cpu.tstate = uint32_t(t);
        return (TzxPlayerRead(*m, 0) >> 6) & 1;
    }
    // Reads from `from` until the tape stops or `until`; the first entry is
    // the level at `from`.
    std::vector<Edge> record(int64_t from, int64_t until) {
        // Every T-state from `from` to `until` is read while the player is still playing, so the
        // length of the span sets how long the test takes.
        std::vector<Edge> edges{{from, level(from)}};
        for (int64_t t = from + 1; t < until && m->tape.player.playing; ++t) {
            const int l = level(t);
            // Only changes are kept, so a steady level adds nothing.
            if (l != edges.back().level) edges.push_back({t, l});
        }
        return edges;
    }
};

// Corpus files, read in place.
inline std::filesystem::path corpusPath(const std::string& name) {
    return std::filesystem::path(QUIB_TESTDATA_DIR) / "corpus" / name;
}
inline Bytes readCorpus(const std::string& name) {
    std::ifstream f(corpusPath(name), std::ios::binary);
    // A file that cannot be opened yields empty bytes instead of an error.
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A booted Spectrum opening a corpus file.
inline bool OpenCorpus(Spectrum& s, const std::string& corpusFile) {
    // The result is whatever Spectrum::open reports for the file.
    return s.open(corpusPath(corpusFile).string());
}

} // namespace quib::test
