/*
 * Plays an RzxRecording on the machine. StartRzxPlayback parses the file, loads its first snapshot
 * and attaches the player. Each PlayRzxFrame then uses reachFrame to step through order, loading
 * later snapshots and setting the T-state for each input block, swaps the port-read hook for
 * recordedRead, runs one frame up to the recorded fetch count and restores the hook. A frame that
 * reads too often, reads too rarely or runs too long, and the last frame, end in release, which
 * detaches the player and publishes its message and then its state.
 */
#include "files/rzx_player.h"

#include <memory>

#include "core/z80.h"
#include "files/sna.h"
#include "files/szx.h"
#include "files/z80_snapshot.h"

namespace quib {

namespace {

// A frame that has not ended by twice its length has left the recording.
uint32_t tLimitOf(const MachineState& m) {
    return 2 * m.timing.frameLength;
}

bool loadSnapshot(MachineState& m, const RzxSnapshot& s) {
    if (s.extension == "szx") {
        SzxOpened opened;
        return LoadSzx(m, s.bytes, opened);
    }
    if (s.extension == "z80") return LoadZ80(m, s.bytes);
    if (s.extension == "sna") return LoadSna(m, s.bytes);
    return false;
}

uint8_t recordedRead(MachineState& m, uint16_t port) {
    RzxPlayer& p = *m.rzxPlayer;
    // A read past the recorded ones marks the frame out of step but still returns a value, taken
    // from the hook that was replaced or else 0xFF.
    if (p.readsLeft == 0) {
        p.overread = true;
        return p.innerRead ? p.innerRead(m, port) : 0xFF;
    }
    --p.readsLeft;
    return p.input->values[p.readAt++];
}

// Lets go of the machine, leaving `message` for the user interface.
void release(MachineState& m, RzxPlayState state, std::string message) {
    // Moving the pointer out empties m.rzxPlayer, so later frames run normally; the local pointer
    // keeps the player alive for the rest of this call.
    const std::shared_ptr<RzxPlayer> p = std::move(m.rzxPlayer);
    p->message = std::move(message);
    // The release store orders the message write before the state change, as the header requires.
    p->state.store(state, std::memory_order_release);
}

// Every recorded frame has been played.
void releaseAtEnd(MachineState& m, const RzxPlayer& p) {
    if (p.recording.truncated) {
        release(m, RzxPlayState::OutOfStep,
                "Playback stopped: the recording is cut short after frame " +
                    std::to_string(p.framesPlayed.load()) + "; the machine is yours from there.");
    } else {
        release(m, RzxPlayState::Finished,
                "The recording has been played to its end: the machine is yours.");
    }
}

// Moves to the next frame to play, loading the snapshots on the way. False
// when there is none (the player has let go).
bool reachFrame(MachineState& m, RzxPlayer& p) {
    // A snapshot sets input to null so the loop moves on; an input block without frames passes
    // through the same way.
    while (!p.input || p.nextFrame >= p.input->frames.size()) {
        if (p.nextBlock >= p.recording.order.size()) {
            releaseAtEnd(m, p);
            return false;
        }
        const RzxBlock block = p.recording.order[p.nextBlock++];
        if (block.isSnapshot) {
            if (!loadSnapshot(m, p.recording.snapshots[block.index])) {
                release(m, RzxPlayState::OutOfStep,
                        "Playback stopped: a snapshot inside the recording cannot be read.");
                return false;
            }
            p.input = nullptr;
            continue;
        }
        p.input = &p.recording.inputs[block.index];
        p.nextFrame = 0;
        // An initial T-state outside the frame is ignored, and the machine keeps its own.
        if (p.input->initialT < m.timing.frameLength) m.cpu.tstate = p.input->initialT;
    }
    return true;
}

// Whether a frame is left after the one just played.
bool framesAhead(const RzxPlayer& p) {
    if (p.input && p.nextFrame < p.input->frames.size()) return true;
    for (size_t i = p.nextBlock; i < p.recording.order.size(); ++i) {
        const RzxBlock& b = p.recording.order[i];
        if (!b.isSnapshot && !p.recording.inputs[b.index].frames.empty()) return true;
    }
    return false;
}

} // namespace

bool StartRzxPlayback(MachineState& m, std::span<const uint8_t> file, std::string& problem) {
    auto p = std::make_shared<RzxPlayer>();
    const RzxParseResult parsed = ParseRzx(file, p->recording);
    if (parsed != RzxParseResult::Ok) {
        problem = RzxProblem(parsed);
        return false;
    }
    // Play from the first snapshot; input before it has nothing to start from.
    const std::vector<RzxBlock>& order = p->recording.order;
    size_t first = 0;
    while (first < order.size() && !order[first].isSnapshot) ++first;
    if (first == order.size()) {
        problem = "The recording holds no snapshot to start from.";
        return false;
    }
    if (!loadSnapshot(m, p->recording.snapshots[order[first].index])) {
        problem = "The recording's snapshot cannot be read.";
        return false;
    }
    // The first snapshot is loaded here, so reachFrame starts at the block after it.
    p->nextBlock = first + 1;
    for (size_t i = first; i < order.size(); ++i)
        if (!order[i].isSnapshot)
            p->totalFrames += uint32_t(p->recording.inputs[order[i].index].frames.size());
    m.rzxRecorder.reset();
    m.rzxPlayer = std::move(p);
    return true;
}

void PlayRzxFrame(MachineState& m) {
    // A copy, because release clears m.rzxPlayer while p is still in use.
    const std::shared_ptr<RzxPlayer> keep = m.rzxPlayer;
    RzxPlayer& p = *keep;
    if (!reachFrame(m, p)) {
        // The player has already let go inside reachFrame, so this frame runs as a normal one.
        RunFrame(m);
        return;
    }
    const RzxFrame& frame = p.input->frames[p.nextFrame++];
    p.readAt = frame.firstValue;
    p.readsLeft = frame.readCount;
    p.overread = false;
    // Saved on each frame, so a hook set in the meantime is the one reads fall back to and the one
    // restored.
    p.innerRead = m.hooks.portRead;
    m.hooks.portRead = &recordedRead;
    FetchCount count;
    count.budget = frame.fetches;
    count.tLimit = tLimitOf(m);
    RunFrameCounted(m, count);
    // Restored before any release, so the machine is not left calling recordedRead without a
    // player.
    m.hooks.portRead = p.innerRead;
    // A plain load and store, not an atomic increment; the atomic only lets the interface read the
    // count without the lock.
    const uint32_t number = p.framesPlayed.load(std::memory_order_relaxed) + 1;
    p.framesPlayed.store(number, std::memory_order_relaxed);
    const std::string where = " in frame " + std::to_string(number) + ".";
    if (p.overread) {
        release(m, RzxPlayState::OutOfStep,
                "Playback stopped: the recording is out of step; the program read a port more "
                "often than recorded" +
                    where);
    } else if (count.overran) {
        release(m, RzxPlayState::OutOfStep,
                "Playback stopped: the recording is out of step; more instructions ran than the "
                "frame allows" +
                    where);
    } else if (p.readsLeft != 0) {
        release(m, RzxPlayState::OutOfStep,
                "Playback stopped: the recording is out of step; the program read a port less "
                "often than recorded" +
                    where);
    } else if (!framesAhead(p)) {
        // Checked after the frame, so the player lets go on the last frame itself and the next
        // frame runs free.
        releaseAtEnd(m, p);
    }
}

void StopRzxPlayback(MachineState& m, const std::string& why) {
    if (m.rzxPlayer) release(m, RzxPlayState::Stopped, why);
}

std::string RzxProgressText(const RzxPlayer& p) {
    return "Playing recording: frame " + std::to_string(p.framesPlayed.load()) + " of " +
           std::to_string(p.totalFrames);
}

} // namespace quib
