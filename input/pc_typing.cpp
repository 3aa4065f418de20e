/*
 * Carries PC key presses from the user-interface thread to the Spectrum keyboard matrix. Key-down
 * and key-up events go through a one-way ring. Once a frame, PcTypingFrame moves them into the
 * pending queue and ages a model of what the ROM's key scan remembers. It then lets go of the
 * chord in the matrix, if it may, and presses the next waiting chord if the scan would accept it.
 * The shown chord and the scan model live only on the emulation thread.
 */
#include "input/pc_typing.h"

#include <algorithm>

namespace quib {

namespace {

bool push(PcTypingState& t, const PcKeyEvent& event) {
    const uint32_t w = t.written.load(std::memory_order_relaxed);
    // The unsigned difference counts events in flight even after the counters wrap; at 128 the
    // ring is full and the event is refused.
    if (w - t.read.load(std::memory_order_acquire) >= PcTypingState::kRingSize) return false;
    t.ring[w % PcTypingState::kRingSize] = event;
    // The release store comes after the slot is written, so the reader's acquire load of `written`
    // sees the whole event.
    t.written.store(w + 1, std::memory_order_release);
    return true;
}

void pressChord(MachineState& m, const ZxChord& chord, bool pressed) {
    for (uint8_t i = 0; i < chord.count; ++i) PressZxKey(m.keyboard, chord.keys[i], pressed);
}

void letGoShown(PcTypingState& t, MachineState& m) {
    pressChord(m, t.shown, false);
    t.shown = {};
    t.shownHeld = t.shownTap = false;
}

void take(PcTypingState& t, const PcKeyEvent& e) {
    if (e.down) {
        // PcTypingFrame calls take only while pendingCount is below the queue size, so this index
        // stays in range.
        t.pending[t.pendingCount++] = {e.vk, false, false, e.stroke};
        return;
    }
    // While a prefix is being tapped, the key-up only marks the pending entry, so the chord that
    // follows starts as released.
    if (t.shown.count && !t.shownTap && t.shownVk == e.vk) t.shownHeld = false;
    for (uint8_t i = 0; i < t.pendingCount; ++i)
        if (t.pending[i].vk == e.vk) t.pending[i].released = true;
}

// One frame has run with the shown chord: the key scan's memory ages.
void ageMemory(PcTypingState& t) {
    const ZxKey inMatrix = t.shown.mainKey();
    uint8_t kept = 0;
    for (uint8_t i = 0; i < t.rememberedCount; ++i) {
        PcTypingState::Remembered r = t.remembered[i];
        // Only the main key of the shown chord counts as present; with nothing shown, that key is
        // {0xFF, 0} and every remembered key ages.
        r.absentFrames = r.key == inMatrix ? 0 : uint8_t(r.absentFrames + 1);
        if (r.absentFrames < kKeyScanMemoryFrames) t.remembered[kept++] = r;
    }
    t.rememberedCount = kept;
}

// Whether the key scan would take `key` as a new press now.
bool scanTakes(const PcTypingState& t, ZxKey key) {
    for (uint8_t i = 0; i < t.rememberedCount; ++i)
        if (t.remembered[i].key == key) return false;
    // With two keys remembered, no further key is taken until one has been absent for five frames.
    return t.rememberedCount < kKeyScanMemoryKeys;
}

void remember(PcTypingState& t, ZxKey key) {
    if (t.rememberedCount < t.remembered.size()) t.remembered[t.rememberedCount++] = {key, 0};
}

void showNext(PcTypingState& t, MachineState& m) {
    PcTypingState::Pending& next = t.pending[0];
    const bool tap = next.stroke.prefix.count && !next.prefixDone;
    const ZxChord& chord = tap ? next.stroke.prefix : next.stroke.chord;
    // When the scan would not take the key, nothing changes and the same entry is tried again next
    // frame.
    if (!scanTakes(t, chord.mainKey())) return;
    pressChord(m, chord, true);
    remember(t, chord.mainKey());
    t.shown = chord;
    t.shownFrames = 0;
    t.shownTap = tap;
    // The entry stays at the front with prefixDone set, so the next call presses its own chord.
    if (tap) {
        next.prefixDone = true;
        return;
    }
    t.shownVk = next.vk;
    t.shownHeld = !next.released;
    std::copy(t.pending.begin() + 1, t.pending.begin() + t.pendingCount, t.pending.begin());
    --t.pendingCount;
}

} // namespace

void PcTypingKeyDown(PcTypingState& t, unsigned vk, char32_t character, bool ctrl) {
    // An auto-repeat finds sentDown already set and is dropped.
    if (vk >= t.sentDown.size() || t.sentDown[vk]) return;
    const ZxStroke stroke = ZxStrokeFor(vk, character, ctrl);
    if (stroke.empty()) return;
    // If the ring is full, sentDown stays clear, so the matching key-up is ignored as well.
    if (push(t, {uint8_t(vk), true, stroke})) t.sentDown[vk] = true;
}

void PcTypingKeyUp(PcTypingState& t, unsigned vk) {
    if (vk >= t.sentDown.size() || !t.sentDown[vk]) return;
    t.sentDown[vk] = false;
    // A lost key-up could leave a key stuck, so everything is released instead.
    if (!push(t, {uint8_t(vk), false, {}})) t.releaseAll.store(true, std::memory_order_relaxed);
}

void PcTypingFrame(PcTypingState& t, MachineState& m) {
    const uint32_t w = t.written.load(std::memory_order_acquire);
    // Events wait in the ring while the queue of presses is full.
    for (uint32_t r = t.read.load(std::memory_order_relaxed);
         r != w && t.pendingCount < t.pending.size(); ++r) {
        take(t, t.ring[r % PcTypingState::kRingSize]);
        t.read.store(r + 1, std::memory_order_release);
    }
    if (t.releaseAll.exchange(false, std::memory_order_relaxed)) {
        t.pendingCount = 0;
        if (t.shown.count) t.shownHeld = false;
    }

    ageMemory(t);
    if (t.shown.count && t.shownFrames < 255) ++t.shownFrames;
    // After two frames, a prefix tap is always let go, and a chord is let go once its key is up or
    // another stroke waits.
    if (t.shown.count && t.shownFrames >= kTypedHoldFrames &&
        (t.shownTap || !t.shownHeld || t.pendingCount))
        letGoShown(t, m);
    // The next chord can go down in the frame the last one came up. For "aa", though, the second a
    // waits until five frames have passed without the first.
    if (!t.shown.count && t.pendingCount) showNext(t, m);
}

} // namespace quib
