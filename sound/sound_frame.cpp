/*
 * Builds each frame's sound at its end. ResetSound sets the geometry and clears the blocks. During
 * the frame, beeper and AY writes are only recorded. SoundFrameTick then closes the beeper block
 * and replays the AY writes in order, one segment per write. It optionally filters the blocks and
 * hands them to the output. The per-frame counters are cleared even while sound is off, so they
 * never carry over between frames.
 */
#include "sound/sound_frame.h"

#include <algorithm>

#include "machine/machine_state.h"
#include "sound/ay.h"
#include "sound/beeper.h"
#include "sound/sound_output.h"

namespace quib {

namespace {

// The AY block from the frame's register writes.
void synthesiseAyBlock(SoundState& s) {
    const uint32_t samples = s.geometry.samplesPerFrame;
    uint8_t* block = s.ayBlock.data();
    const AyStereo stereo = s.ayStereo;
    uint8_t* right = stereo != AyMono ? s.ayBlockRight.data() : nullptr;
    // Both sides start silent because the silent-chip path writes nothing.
    s.ayBlock.fill(kSilence);
    s.ayBlockRight.fill(kSilence);
    const auto synthesise = [&](uint32_t pos, uint32_t count) {
        return SynthesiseAy(s.ay, block, pos, count, right, stereo);
    };
    if (s.ayEventCount == 0) {
        // A chip left alone sounds as its registers say; a silent one costs nothing.
        if (!AyIsSilent(s.ay)) synthesise(0, samples);
        return;
    }
    const AyEvent* events = s.ayEvents.data();
    const uint32_t n = s.ayEventCount;
    // Samples before the first write use the registers left from the last frame. For example, with
    // 882 samples, a write at T-state 35000 of 70000 starts at sample 441.
    uint32_t pos = uint32_t(uint64_t(samples) * events[0].tstate / s.geometry.frameLength);
    pos = std::min(pos, samples);
    if (!AyIsSilent(s.ay)) synthesise(0, pos);

    // Leftover T-states build up across segments. Once they pass a whole sample, one segment gains
    // an extra sample, so the segments do not drift early.
    uint32_t remainders = 0;
    for (uint32_t i = 0; i + 1 < n; ++i) {
        const uint32_t t0 = events[i].tstate, t1 = events[i + 1].tstate;
        const uint32_t span = t1 > t0 ? t1 - t0 : 0;
        uint32_t length = span / kTStatesPerSample;
        remainders += span % kTStatesPerSample;
        if (remainders > kTStatesPerSample) {
            ++length;
            remainders -= kTStatesPerSample;
        }
        // Keeps writes close together near the end from running past samplesPerFrame.
        length = std::min(length, samples - pos);
        // Write i governs until write i+1. A zero-length segment is still applied in order, and in
        // digital mode it still marks its sample.
        ApplyAyWrite(s.ay, events[i].reg, events[i].value);
        PrepareAySegment(s.ay, length);
        pos = synthesise(pos, length);
    }
    const AyEvent& last = events[n - 1];
    // The last write governs to the end of the frame.
    ApplyAyWrite(s.ay, last.reg, last.value);
    PrepareAySegment(s.ay, samples - pos);
    synthesise(pos, samples - pos);
    s.lastAyEvent = last;
}

} // namespace

SoundGeometry SoundGeometryFor(uint32_t frameLength, uint32_t cpuClock) {
    SoundGeometry g;
    g.frameLength = frameLength;
    // samplesPerFrame is one more than the base rate's share of a 50th of a second.
    g.baseRate = frameLength * 50 / kTStatesPerSample;
    g.samplesPerFrame = g.baseRate / 50 + 1;
    // This is samples per frame times frames per second of the real clock. For example, 3500000 /
    // 69888 is about 50.08 frames a second. A zero frame length falls back to baseRate.
    g.sampleRate =
        frameLength
            ? uint32_t((uint64_t(g.samplesPerFrame) * cpuClock + frameLength / 2) / frameLength)
            : g.baseRate;
    return g;
}

void ResetSound(MachineState& m) {
    SoundState& s = m.sound;
    s.geometry = SoundGeometryFor(m.timing.frameLength, m.timing.cpuClock);
    s.beeperBlock.fill(kSilence);
    s.ayBlock.fill(kSilence);
    s.ayBlockRight.fill(kSilence);
    s.beeperHighStart = 0;
    SetAySampleGrid(s.ay, s.geometry.frameLength, s.geometry.samplesPerFrame);
    ResetAy(s.ay);
    s.ayEventCount = 0;
    s.output.streamsStale = true;
}

// Each sample becomes the mean of itself and the two unfiltered inputs before it, with silence
// assumed before the block. For example, 128, 128, 200 turns the 200 into 152.
void LowPassFilter(uint8_t* block, uint32_t count) {
    uint32_t before1 = kSilence, before2 = kSilence;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t x = block[i];
        block[i] = uint8_t((x + before1 + before2) / 3);
        before2 = before1;
        before1 = x;
    }
}

void SoundFrameTick(MachineState& m, const Settings& settings, const Host& host) {
    SoundState& s = m.sound;
    if (settings.bSound.load(std::memory_order_relaxed)) {
        s.ayStereo = AyStereoSetting(settings);
        // Stereo turned on or off: the right side's stream comes or goes.
        if (s.output.streamsExist && (s.ayStereo != AyMono) != s.output.stereoWanted)
            s.output.streamsStale = true;
        // The streams are rebuilt before anything is written to them.
        if (s.output.streamsStale) SoundStreamsRemake(m, settings, host);
        // The beeper block must be complete before it is filtered or written.
        CloseBeeperBlock(m);
        synthesiseAyBlock(s);
        const uint32_t samples = s.geometry.samplesPerFrame;
        if (settings.bLowPassFilter.load(std::memory_order_relaxed)) {
            LowPassFilter(s.beeperBlock.data(), samples);
            LowPassFilter(s.ayBlock.data(), samples);
            if (s.ayStereo != AyMono) LowPassFilter(s.ayBlockRight.data(), samples);
        }
        if (s.ayStereo == AyMono || s.output.rightStream) {
            SoundWriteFrame(m, host, s.beeperBlock.data(), s.ayBlock.data(),
                            s.ayStereo != AyMono ? s.ayBlockRight.data() : nullptr);
        } else {
            // No stream for the right side: the AY stream carries the two sides' middle.
            SoundBlock mono;
            for (uint32_t i = 0; i < samples; ++i)
                mono[i] = uint8_t((s.ayBlock[i] + s.ayBlockRight[i] + 1) / 2);
            SoundWriteFrame(m, host, s.beeperBlock.data(), mono.data());
        }
        // The beeper block is cleared because RecordBeeperLevel adds onto it. The AY blocks are
        // refilled each frame by synthesiseAyBlock.
        s.beeperBlock.fill(kSilence);
    }
    // These are cleared even with sound off, so the event list never fills across frames.
    s.beeperHighStart = 0;
    s.ayEventCount = 0;
}

} // namespace quib
