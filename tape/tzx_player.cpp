#include "tape/tzx_player.h"

#include <algorithm>

#include "tape/signal_player.h"
#include "tape/tzx_pulse_stream.h"

namespace quib {

namespace {

// The standard-speed block's timing, in T-states.
constexpr uint32_t kPilotPulse = 2168, kSync1Pulse = 667, kSync2Pulse = 735;
constexpr uint32_t kZeroPulse = 855, kOnePulse = 1710;
constexpr uint32_t kHeaderPilotPulses = 8064, kDataPilotPulses = 3220;

// A tape that takes this many steps without moving its signal on by
// kLeastProgress T-states is running round a cycle that plays (next to)
// nothing: jumps or loops over empty blocks, pulses of no length. It is
// stopped, so that no read takes more than a little work per T-state.
constexpr uint32_t kMaxStalledSteps = 1024;
constexpr int64_t kLeastProgress = 256;

enum State : uint8_t {
    NextBlock = 0,
    Pilot = 1,
    FirstSync = 2,
    SecondSync = 3,
    BitStart = 4,
    BitFirstPulse = 5,
    BitSecondPulse = 6,
    SampleStart = 7,
    Sample = 8,
    PureTone = 9,
    PulseSequence = 10,
    BlockEnd = 11,
    PauseFirstMs = 12,
    Pause = 13,
    StreamPulses = 14,
};

uint32_t millisecondsToTstates(const MachineState& m, uint32_t ms) {
    return ms * (m.timing.frameLength / 20);
}

void toggle(TzxPlayer& p) {
    p.level ^= 1;
}

// The tape stops by itself. When it is started again the next block takes
// a new time base, as a deck's motor starts the signal afresh.
void stopTape(TzxPlayer& p) {
    p.playing = false;
    p.edgeTime = 0;
    p.progressMark = 0;
    p.stalledSteps = 0;
}

// The tape stops and is rewound.
void endTape(MachineState& m) {
    TzxPlayer& p = m.tape.player;
    m.tape.tzx.position = 0;
    stopTape(p);
    p.state = NextBlock;
    p.loopPasses = 0;
    p.inCall = false;
}

// Moves past the current block; past the last one the tape stops, rewound.
void advance(MachineState& m) {
    TzxImage& tzx = m.tape.tzx;
    m.tape.player.state = NextBlock;
    const uint64_t next = uint64_t(tzx.position) + TzxBlockSize(tzx, tzx.position);
    if (next >= tzx.length()) return endTape(m);
    tzx.position = uint32_t(next);
}

// The block number of the current position, or -1 when it is no block start.
int64_t currentBlock(const TzxImage& tzx) {
    const auto it = std::lower_bound(tzx.blockStarts.begin(), tzx.blockStarts.end(), tzx.position);
    if (it == tzx.blockStarts.end() || *it != tzx.position) return -1;
    return it - tzx.blockStarts.begin();
}

// Continues at block `index` (0 is the file header); a block outside the
// tape ends it.
void goToBlock(MachineState& m, int64_t index) {
    TzxImage& tzx = m.tape.tzx;
    m.tape.player.state = NextBlock;
    if (index < 1 || index >= int64_t(tzx.blockStarts.size())) return endTape(m);
    tzx.position = tzx.blockStarts[size_t(index)];
}

// Jumps, loops and calls: where the tape goes next.
void flowControl(MachineState& m, uint8_t id, uint32_t size) {
    TzxImage& tzx = m.tape.tzx;
    TzxPlayer& p = m.tape.player;
    const uint64_t pos = tzx.position;
    switch (id) {
    case TzxJump: {
        const int64_t here = currentBlock(tzx);
        if (here < 0) return endTape(m);
        return goToBlock(m, here + int16_t(tzx.word(pos + 1)));
    }
    case TzxLoopStart:
        // A loop start inside a loop replaces it: loops do not nest.
        p.loopPasses = std::max<uint32_t>(tzx.word(pos + 1), 1);
        p.loopStart = uint32_t(pos + size);
        return advance(m);
    case TzxLoopEnd:
        if (p.loopPasses > 1) {
            --p.loopPasses;
            p.state = NextBlock;
            if (p.loopStart >= tzx.length()) return endTape(m);
            tzx.position = p.loopStart;
            return;
        }
        p.loopPasses = 0;
        return advance(m);
    case TzxCallSequence: {
        // Calls do not nest: one inside a called block is stepped over.
        const uint16_t count = tzx.word(pos + 1);
        if (p.inCall || count == 0) return advance(m);
        const int64_t here = currentBlock(tzx);
        if (here < 0) return endTape(m);
        p.inCall = true;
        p.callBlock = uint32_t(pos);
        p.callIndex = uint32_t(here);
        p.callNext = 1;
        return goToBlock(m, here + int16_t(tzx.word(pos + 3)));
    }
    case TzxReturn: {
        if (!p.inCall) return advance(m);
        const uint16_t count = tzx.word(uint64_t(p.callBlock) + 1);
        if (p.callNext < count) {
            const int16_t offset = int16_t(tzx.word(uint64_t(p.callBlock) + 3 + 2 * p.callNext));
            ++p.callNext;
            return goToBlock(m, int64_t(p.callIndex) + offset);
        }
        p.inCall = false;
        tzx.position = p.callBlock;
        return advance(m);
    }
    default: return advance(m);
    }
}

// The state that plays the block's data, or the block end when it has none
// (no bit is ever read from outside the block).
State firstBitState(const TzxPlayer& p, State bits) {
    return p.bitIndex < p.bitEnd ? bits : BlockEnd;
}

uint32_t usedBits(uint8_t v) {
    return std::min<uint32_t>(v, 8);
}

// State 0: reads the block at the position and sets the player up for it.
// True when the block stops the tape.
bool startBlock(MachineState& m, int64_t now) {
    TzxImage& tzx = m.tape.tzx;
    TzxPlayer& p = m.tape.player;
    const uint64_t pos = tzx.position;
    if (pos >= tzx.length()) {
        endTape(m);
        return false;
    }
    const uint64_t size64 = TzxBlockSize(tzx, pos);
    if (pos + size64 > tzx.length()) { // a block that runs off the image
        endTape(m);
        return false;
    }
    const uint32_t size = uint32_t(size64);
    const uint8_t id = tzx.at(pos);

    switch (id) {
    case TzxStandardSpeed:
    case TzxTurboSpeed:
    case TzxPureTone:
    case TzxPulseSequence:
    case TzxPureData:
    case TzxDirectRecording:
    case TzxCswRecording:
    case TzxGeneralizedData:
    case TzxPause: break;
    case TzxStopIf48K:
        advance(m);
        if (m.model >= Model128) return false;
        stopTape(p); // on the 48K and the + only
        return true;
    default: flowControl(m, id, size); return false;
    }

    // A signal block: it is timed from the last edge, after the pause still due.
    if (p.edgeTime == 0) p.edgeTime = now;
    p.edgeTime += p.pendingPause;
    p.pendingPause = 0;
    const uint32_t bits = 8 * size;

    switch (id) {
    case TzxStandardSpeed: {
        const bool header = size > 5 && tzx.at(pos + 5) == 0x00;
        p.pilotPulse = kPilotPulse, p.sync1Pulse = kSync1Pulse, p.sync2Pulse = kSync2Pulse;
        p.zeroPulse = kZeroPulse, p.onePulse = kOnePulse;
        p.pilotCount = header ? kHeaderPilotPulses : kDataPilotPulses;
        p.pulseCount = 0;
        p.pendingPause = millisecondsToTstates(m, tzx.word(pos + 1));
        p.bitIndex = 40, p.bitEnd = bits;
        p.state = Pilot;
        return false;
    }
    case TzxTurboSpeed:
        p.pilotPulse = tzx.word(pos + 1), p.sync1Pulse = tzx.word(pos + 3);
        p.sync2Pulse = tzx.word(pos + 5), p.zeroPulse = tzx.word(pos + 7);
        p.onePulse = tzx.word(pos + 9), p.pilotCount = tzx.word(pos + 11);
        p.pulseCount = 0;
        p.pendingPause = millisecondsToTstates(m, tzx.word(pos + 14));
        p.bitIndex = 152, p.bitEnd = bits - 8 + usedBits(tzx.at(pos + 13));
        p.state = p.pilotCount ? Pilot : FirstSync; // no pilot tone at all
        return false;
    case TzxPureTone:
        p.pilotPulse = tzx.word(pos + 1), p.pilotCount = tzx.word(pos + 3);
        p.pulseCount = 0;
        if (p.pilotCount == 0) {
            advance(m);
        } else {
            p.state = PureTone;
        }
        return false;
    case TzxPulseSequence:
        p.pilotCount = tzx.at(pos + 1), p.pilotPulse = tzx.word(pos + 2);
        p.pulseCount = 0;
        if (p.pilotCount == 0) {
            advance(m);
        } else {
            p.state = PulseSequence;
        }
        return false;
    case TzxPureData:
        p.zeroPulse = tzx.word(pos + 1), p.onePulse = tzx.word(pos + 3);
        p.pendingPause = millisecondsToTstates(m, tzx.word(pos + 6));
        p.bitIndex = 88, p.bitEnd = bits - 8 + usedBits(tzx.at(pos + 5));
        p.state = firstBitState(p, BitStart);
        return false;
    case TzxDirectRecording:
        p.pendingPause = millisecondsToTstates(m, tzx.word(pos + 3));
        p.bitIndex = 72, p.bitEnd = bits - 8 + usedBits(tzx.at(pos + 5));
        p.state = firstBitState(p, SampleStart);
        return false;
    case TzxCswRecording:
    case TzxGeneralizedData: {
        p.pendingPause = millisecondsToTstates(m, tzx.word(pos + 5));
        const StreamStart start = id == TzxCswRecording
                                      ? StartCswStream(p.stream, tzx, uint32_t(pos), size)
                                      : StartGeneralizedStream(p.stream, tzx, uint32_t(pos), size);
        if (start == StreamStart::Malformed) {
            endTape(m);
            return false;
        }
        p.bitPulse = 0; // the first pulse begins at the block's start
        p.state = start == StreamStart::Ready ? StreamPulses : BlockEnd;
        return false;
    }
    case TzxPause: {
        const uint16_t ms = tzx.word(pos + 1);
        if (ms) {
            p.pendingPause = millisecondsToTstates(m, ms);
            p.state = BlockEnd;
            return false;
        }
        advance(m); // a stop: the next block waits for the play command
        stopTape(p);
        return true;
    }
    }
    return false;
}

// The edge `length` T-states after the last one, if it is due by `now`.
bool takeEdge(TzxPlayer& p, uint32_t length, int64_t now) {
    const int64_t at = p.edgeTime + length;
    if (at > now) return false;
    p.edgeTime = at;
    return true;
}

enum class Step { Go, Wait, StopBlock };

// One action of the current state.
Step step(MachineState& m, int64_t now) {
    TzxPlayer& p = m.tape.player;
    const TzxImage& tzx = m.tape.tzx;
    const uint64_t pos = tzx.position;
    switch (p.state) {
    case NextBlock: return startBlock(m, now) ? Step::StopBlock : Step::Go;
    case Pilot:
        if (!takeEdge(p, p.pilotPulse, now)) return Step::Wait;
        ++p.pulseCount;
        toggle(p);
        p.state = p.pulseCount < p.pilotCount ? Pilot : FirstSync;
        return Step::Go;
    case FirstSync:
        if (!takeEdge(p, p.sync1Pulse, now)) return Step::Wait;
        toggle(p);
        p.state = SecondSync;
        return Step::Go;
    case SecondSync:
        if (!takeEdge(p, p.sync2Pulse, now)) return Step::Wait;
        toggle(p);
        p.state = firstBitState(p, BitStart);
        return Step::Go;
    case BitStart: {
        const uint8_t byte = tzx.at(pos + p.bitIndex / 8);
        const bool one = (byte >> (7 - p.bitIndex % 8)) & 1;
        p.bitPulse = one ? p.onePulse : p.zeroPulse;
        p.state = BitFirstPulse;
        return Step::Go;
    }
    case BitFirstPulse:
        if (!takeEdge(p, p.bitPulse, now)) return Step::Wait;
        toggle(p);
        p.state = BitSecondPulse;
        return Step::Go;
    case BitSecondPulse:
        if (!takeEdge(p, p.bitPulse, now)) return Step::Wait;
        toggle(p);
        ++p.bitIndex;
        p.state = p.bitIndex < p.bitEnd ? BitStart : BlockEnd;
        return Step::Go;
    case SampleStart:
        p.bitPulse = tzx.word(pos + 1);
        p.level = (tzx.at(pos + p.bitIndex / 8) >> (7 - p.bitIndex % 8)) & 1;
        p.state = Sample;
        return Step::Go;
    case Sample:
        if (!takeEdge(p, p.bitPulse, now)) return Step::Wait;
        ++p.bitIndex;
        p.state = p.bitIndex < p.bitEnd ? SampleStart : BlockEnd;
        return Step::Go;
    case PureTone:
        if (!takeEdge(p, p.pilotPulse, now)) return Step::Wait;
        ++p.pulseCount;
        toggle(p);
        if (p.pulseCount >= p.pilotCount) advance(m);
        return Step::Go;
    case PulseSequence:
        if (!takeEdge(p, p.pilotPulse, now)) return Step::Wait;
        ++p.pulseCount;
        toggle(p);
        if (p.pulseCount >= p.pilotCount) {
            advance(m);
        } else {
            p.pilotPulse = tzx.word(pos + 2 + 2 * uint64_t(p.pulseCount));
        }
        return Step::Go;
    case BlockEnd:
        if (p.pendingPause) {
            p.state = PauseFirstMs;
        } else {
            advance(m);
        }
        return Step::Go;
    case PauseFirstMs:
        // The last level is held for a millisecond, then the signal goes low.
        if (p.edgeTime + m.timing.frameLength / 20 > now) return Step::Wait;
        p.level = 0;
        p.state = Pause;
        return Step::Go;
    case Pause:
        if (!takeEdge(p, p.pendingPause, now)) return Step::Wait;
        p.level = 0;
        p.pendingPause = 0;
        advance(m);
        return Step::Go;
    case StreamPulses: {
        if (!takeEdge(p, p.bitPulse, now)) return Step::Wait;
        StreamPulse pulse;
        const bool more = tzx.at(pos) == TzxCswRecording
                              ? NextCswPulse(p.stream, pulse)
                              : NextGeneralizedPulse(p.stream, tzx, uint32_t(pos), pulse);
        if (!more) {
            p.state = BlockEnd;
            return Step::Go;
        }
        switch (pulse.action) {
        case PulseAction::Toggle: toggle(p); break;
        case PulseAction::Keep: break;
        case PulseAction::Low: p.level = 0; break;
        case PulseAction::High: p.level = 1; break;
        }
        p.bitPulse = pulse.length;
        return Step::Go;
    }
    default: p.state = NextBlock; return Step::Go;
    }
}

} // namespace

uint8_t TzxPlayerRead(MachineState& m, uint8_t portValue) {
    if (SignalTapePresent(m.tape.signal)) return SignalPlayerRead(m, portValue);
    TzxPlayer& p = m.tape.player;
    if (!p.playing || !TzxPresent(m.tape.tzx)) return portValue;
    const int64_t now = m.cpu.tstate;
    while (p.playing) {
        const Step result = step(m, now);
        if (result == Step::Wait) break;
        if (result == Step::StopBlock) return portValue; // left alone at once
        // Counted across reads: a program reading the port often must not
        // split the work of such a cycle into small pieces that all pass.
        if (p.edgeTime - p.progressMark >= kLeastProgress || p.edgeTime < p.progressMark) {
            p.progressMark = p.edgeTime;
            p.stalledSteps = 0;
        } else if (++p.stalledSteps > kMaxStalledSteps) {
            endTape(m);
        }
    }
    return p.level ? uint8_t(portValue ^ 0x40) : portValue;
}

void TzxPlayerFrameEnd(MachineState& m) {
    TzxPlayer& p = m.tape.player;
    if (!p.playing || !PlayerTapePresent(m.tape)) return;
    p.edgeTime -= m.timing.frameLength;
    p.progressMark -= m.timing.frameLength;
}

void TzxPlayerReset(MachineState& m) {
    TzxPlayer& p = m.tape.player;
    const bool playing = p.playing;
    p = TzxPlayer{};
    p.playing = playing;
    // A PZX tape goes back to the start of its block; a recording, which is
    // one block, to its start.
    SignalTape& signal = m.tape.signal;
    if (SignalTapePresent(signal))
        SignalTapeSeek(signal, signal.format == SignalFormat::Pzx ? signal.pzx.block : 0);
}

void TzxPlayerStart(MachineState& m, bool startDelay) {
    if (!PlayerTapePresent(m.tape)) return;
    m.tape.player.playing = true;
    if (startDelay) m.tape.player.pendingPause = kTzxStartDelay;
}

void TzxPlayStop(MachineState& m) {
    if (PlayerTapePresent(m.tape)) m.tape.player.playing = !m.tape.player.playing;
}

void TzxSeek(MachineState& m, uint32_t position, bool play) {
    if (SignalTapePresent(m.tape.signal)) {
        SignalTapeSeek(m.tape.signal, position);
    } else {
        m.tape.tzx.position = position < m.tape.tzx.length() ? position : 0;
    }
    TzxPlayerReset(m);
    m.tape.player.playing = play && PlayerTapePresent(m.tape);
}

bool TapeLight(const MachineState& m) {
    const TzxPlayer& p = m.tape.player;
    if (SignalTapePresent(m.tape.signal))
        return m.tape.tapeBusy || (p.playing && SignalPlayerRunning(m) && p.signalData);
    const bool data = (p.state >= BitStart && p.state <= Sample) || p.state == StreamPulses;
    return m.tape.tapeBusy || (TzxPresent(m.tape.tzx) && p.playing && data);
}

} // namespace quib
