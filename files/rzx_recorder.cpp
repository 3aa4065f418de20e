/*
 * Records the machine's frames into an RzxRecording and writes it out. StartRzxRecording attaches
 * a recorder whose recording begins with an SZX snapshot of the machine. Each RecordRzxFrame wraps
 * the port-read hook with recordingRead, which logs each value read into the last input block, and
 * then appends one frame. A new snapshot is taken when machineChanges moves or after
 * kRzxRollbackFrames frames, giving RollBackRzx and RewindRzxRecording points to return to;
 * FinishRzxRecording detaches the recorder and writes the file.
 */
#include "files/rzx_recorder.h"

#include <memory>

#include "base/atomic_file.h"
#include "core/z80.h"
#include "files/szx.h"

namespace quib {

namespace {

uint8_t recordingRead(MachineState& m, uint16_t port) {
    RzxRecorder& r = *m.rzxRecorder;
    // Reads pass through unchanged; their values are only logged, into the block that must be the
    // last entry of inputs.
    const uint8_t value = r.innerRead ? r.innerRead(m, port) : 0xFF;
    r.recording.inputs.back().values.push_back(value);
    return value;
}

// Drops an input block that never got a frame, and a snapshot that nothing
// followed: the new snapshot replaces both.
void dropEmptyTail(RzxRecording& rec) {
    // Example: order S0, I0 with 3 frames, S1, I1 with none: I1 goes, then S1, and I0 stops the
    // loop. A lone first snapshot is kept.
    for (;;) {
        if (rec.order.empty()) return;
        const RzxBlock last = rec.order.back();
        if (!last.isSnapshot && rec.inputs[last.index].frames.empty()) {
            rec.inputs.pop_back();
        } else if (last.isSnapshot && rec.order.size() > 1) {
            rec.snapshots.pop_back();
        } else {
            return;
        }
        rec.order.pop_back();
    }
}

void openInputBlock(RzxRecorder& r, const MachineState& m) {
    RzxInputBlock block;
    block.initialT = m.cpu.tstate;
    r.recording.order.push_back({false, r.recording.inputs.size()});
    r.recording.inputs.push_back(std::move(block));
}

// A snapshot of the machine as it stands, and a new input block behind it.
void takeSnapshot(RzxRecorder& r, const MachineState& m) {
    dropEmptyTail(r.recording);
    r.recording.order.push_back({true, r.recording.snapshots.size()});
    r.recording.snapshots.push_back({"szx", BuildSzx(m)});
    openInputBlock(r, m);
    r.seenChanges = m.machineChanges;
    r.framesSinceSnapshot = 0;
}

} // namespace

void StartRzxRecording(MachineState& m, const std::filesystem::path& file) {
    m.rzxPlayer.reset();
    auto r = std::make_shared<RzxRecorder>();
    r->file = file;
    takeSnapshot(*r, m);
    m.rzxRecorder = std::move(r);
}

void RecordRzxFrame(MachineState& m) {
    const std::shared_ptr<RzxRecorder> keep = m.rzxRecorder;
    RzxRecorder& r = *keep;
    // A changed machine, or kRzxRollbackFrames frames since the last snapshot, starts a new
    // snapshot and block before this frame.
    if (m.machineChanges != r.seenChanges || r.framesSinceSnapshot >= kRzxRollbackFrames)
        takeSnapshot(r, m);
    RzxInputBlock& block = r.recording.inputs.back();
    // This frame's values start here; recordingRead appends to the same block while
    // RunFrameCounted runs.
    const uint32_t first = uint32_t(block.values.size());
    r.innerRead = m.hooks.portRead;
    m.hooks.portRead = &recordingRead;
    FetchCount count;
    RunFrameCounted(m, count);
    m.hooks.portRead = r.innerRead;
    RzxFrame frame;
    // A frame longer than the file can count (never on these models) is cut.
    frame.fetches = uint16_t(count.fetched > 0xFFFF ? 0xFFFF : count.fetched);
    uint32_t reads = uint32_t(block.values.size()) - first;
    // 0xFFFF is the repeat marker in the file, so reads beyond 0xFFFE are dropped from values.
    if (reads > 0xFFFE) {
        block.values.resize(first + 0xFFFE);
        reads = 0xFFFE;
    }
    frame.readCount = uint16_t(reads);
    frame.firstValue = first;
    block.frames.push_back(frame);
    ++r.framesSinceSnapshot;
    r.framesRecorded.fetch_add(1, std::memory_order_relaxed);
}

bool RollBackRzx(MachineState& m) {
    if (!m.rzxRecorder) return false;
    RzxRecorder& r = *m.rzxRecorder;
    RzxRecording& rec = r.recording;
    // Everything after the latest snapshot goes.
    while (!rec.order.empty() && !rec.order.back().isSnapshot) {
        const uint32_t dropped = uint32_t(rec.inputs.back().frames.size());
        r.framesRecorded.fetch_sub(dropped, std::memory_order_relaxed);
        rec.inputs.pop_back();
        rec.order.pop_back();
    }
    if (rec.snapshots.empty()) return false;
    SzxOpened opened;
    // The machine returns to the latest snapshot, and recording goes on in a fresh block after it.
    if (!LoadSzx(m, rec.snapshots.back().bytes, opened)) return false;
    openInputBlock(r, m);
    r.seenChanges = m.machineChanges;
    r.framesSinceSnapshot = 0;
    return true;
}

bool RewindRzxRecording(MachineState& m, uint32_t frames) {
    if (!m.rzxRecorder) return false;
    RzxRecorder& r = *m.rzxRecorder;
    RzxRecording& rec = r.recording;
    if (frames > r.framesRecorded.load(std::memory_order_relaxed)) {
        // Earlier than the first snapshot: nothing recorded still holds.
        rec = RzxRecording{};
        r.framesRecorded.store(0, std::memory_order_relaxed);
        takeSnapshot(r, m);
        return true;
    }
    while (frames > 0 && !rec.order.empty()) {
        const RzxBlock last = rec.order.back();
        if (last.isSnapshot) {
            // A snapshot with nothing after it cannot be the frame shown.
            if (rec.order.size() == 1) break;
            rec.snapshots.pop_back();
            rec.order.pop_back();
            continue;
        }
        RzxInputBlock& block = rec.inputs[last.index];
        if (block.frames.empty()) {
            rec.inputs.pop_back();
            rec.order.pop_back();
            continue;
        }
        // A frame's values are the tail of its block's values, so cutting at its firstValue
        // removes exactly them.
        block.values.resize(block.frames.back().firstValue);
        block.frames.pop_back();
        r.framesRecorded.fetch_sub(1, std::memory_order_relaxed);
        --frames;
    }
    // Recording goes on in the block the kept frames end in.
    if (rec.order.empty() || rec.order.back().isSnapshot) openInputBlock(r, m);
    // The last block follows the latest snapshot, so its frames are the ones since that snapshot.
    r.framesSinceSnapshot = uint32_t(rec.inputs.back().frames.size());
    r.seenChanges = m.machineChanges;
    return true;
}

bool FinishRzxRecording(MachineState& m) {
    const std::shared_ptr<RzxRecorder> r = std::move(m.rzxRecorder);
    if (!r) return false;
    // Removes a trailing empty block and any snapshot with no frames after it before building the
    // file.
    dropEmptyTail(r->recording);
    return WriteFileAtomically(r->file, BuildRzx(r->recording));
}

} // namespace quib
