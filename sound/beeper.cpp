/*
 * Turns beeper pulses into per-sample loudness. RecordBeeperLevel notes when the level rises. When
 * it falls, it adds 8 to a sample's byte for each 16-T-state sub-slot of that sample the pulse
 * covered. CloseBeeperBlock credits a pulse still high at the end of the frame. Both read the old
 * level from the ULA port, so they must run before the latch changes.
 */
#include "sound/beeper.h"

#include "machine/machine_state.h"

namespace quib {

namespace {

constexpr uint32_t kSubSlot = 16;          // T-states
constexpr uint32_t kSubSlotsPerSample = 8; // kTStatesPerSample / kSubSlot
constexpr uint8_t kHighSubSlot = 8;        // added per sub-slot spent high

bool beeperHigh(const MachineState& m) {
    return (m.ports.ula & 0x10) != 0;
}

} // namespace

void RecordBeeperLevel(MachineState& m, unsigned bit, uint32_t tstate) {
    SoundState& s = m.sound;
    const bool wasHigh = beeperHigh(m);
    if (bit && !wasHigh) {
        s.beeperHighStart = tstate;
        return;
    }
    if (bit || !wasHigh) return;
    // The pulse just ended: credit each whole sub-slot it lasted, counted
    // from the one it began in.
    const uint32_t start = s.beeperHighStart;
    uint32_t subSlots = tstate > start ? (tstate - start) / kSubSlot : 0;
    uint32_t sample = start / kTStatesPerSample;
    if (subSlots == 0) {
        // A pulse shorter than one sub-slot still adds half a sub-slot's credit (4), so very short
        // clicks stay audible.
        if (sample < kSoundBlockSize) s.beeperBlock[sample] += kHighSubSlot / 2;
        return;
    }
    // These are the sub-slots left in the starting sample. For example, a pulse from T-state 40 to
    // 100 has 60 / 16 = 3 sub-slots and starts in sub-slot 2, so left is 6 and its sample gains
    // 24.
    uint32_t left = kSubSlotsPerSample - (start / kSubSlot) % kSubSlotsPerSample;
    // Credit past the end of the block is dropped.
    while (subSlots > 0 && sample < kSoundBlockSize) {
        // Whole runs inside one sample at once.
        const uint32_t run = subSlots < left ? subSlots : left;
        s.beeperBlock[sample] += uint8_t(run * kHighSubSlot);
        subSlots -= run;
        left -= run;
        if (left == 0) {
            ++sample;
            left = kSubSlotsPerSample;
        }
    }
}

void CloseBeeperBlock(MachineState& m) {
    SoundState& s = m.sound;
    if (!beeperHigh(m)) return;
    const uint32_t frameLength = s.geometry.frameLength;
    // A start at or past the frame's end is clamped to the frame length.
    const uint32_t start = s.beeperHighStart < frameLength ? s.beeperHighStart : frameLength;
    const uint32_t sample = start / kTStatesPerSample;
    const uint32_t end = s.geometry.samplesPerFrame;
    if (sample >= kSoundBlockSize) return;
    s.beeperBlock[sample] +=
        uint8_t(kHighSubSlot * (kSubSlotsPerSample - (start / kSubSlot) % kSubSlotsPerSample));
    // Later samples are set rather than added to: 8 sub-slots × 8 gives a fully high sample of
    // kSilence + 64.
    for (uint32_t i = sample + 1; i < end; ++i) s.beeperBlock[i] = kSilence + 64;
}

} // namespace quib
