#include "tape/signal_player.h"

namespace quib {

namespace {

// TzxPlayer::state while segments play; 0 waits for a time base, as after a
// reset, a stop or a seek.
constexpr uint8_t kRunning = 14;

// The tape stops by itself; started again, it takes a new time base.
void stop(TzxPlayer& p) {
    p.playing = false;
    p.state = 0;
    p.signalData = false;
}

} // namespace

uint8_t SignalPlayerRead(MachineState& m, uint8_t portValue) {
    TzxPlayer& p = m.tape.player;
    if (!p.playing) return portValue;
    const int64_t now = m.cpu.tstate;
    if (p.state != kRunning) {
        // The start delay (after an auto-load) is a silence before the first segment.
        p.state = kRunning;
        p.edgeTime = now;
        p.bitPulse = p.pendingPause;
        p.pendingPause = 0;
        p.level = 0;
        p.signalData = false;
    }
    // Every segment lasts at least a T-state: the loop ends.
    while (p.edgeTime + p.bitPulse <= now) {
        p.edgeTime += p.bitPulse;
        SignalSegment s;
        switch (NextSignalSegment(m.tape.signal, m.model < Model128, s)) {
        case SignalStep::Segment:
            p.level = s.level;
            p.bitPulse = s.length;
            p.signalData = s.data;
            continue;
        case SignalStep::Stop: stop(p); break;
        case SignalStep::End: // rewound, as a TZX is at its end
            SignalTapeSeek(m.tape.signal, 0);
            stop(p);
            p.level = 0;
            break;
        }
        break;
    }
    return p.level ? uint8_t(portValue ^ 0x40) : portValue;
}

bool SignalPlayerRunning(const MachineState& m) {
    return m.tape.player.state == kRunning;
}

} // namespace quib
