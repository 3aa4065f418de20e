#include "sound/ay.h"

#include "machine/machine_state.h"

namespace quib {

namespace {

// Builds the table from its two halves: the first ramp and what follows it.
struct ShapeTable {
    uint8_t level[16][32];
    constexpr ShapeTable() : level{} {
        enum Part { Decay, Attack, Zero, High };
        constexpr Part parts[16][2] = {
            {Decay, Zero},    {Decay, Zero},  {Decay, Zero},   {Decay, Zero},
            {Attack, Zero},   {Attack, Zero}, {Attack, Zero},  {Attack, Zero},
            {Decay, Decay},   {Decay, Zero},  {Decay, Attack}, {Decay, High},
            {Attack, Attack}, {Attack, High}, {Attack, Decay}, {Attack, Zero}};
        for (int shape = 0; shape < 16; ++shape) {
            for (int half = 0; half < 2; ++half) {
                for (int i = 0; i < 16; ++i) {
                    const Part p = parts[shape][half];
                    level[shape][half * 16 + i] = uint8_t(p == Decay    ? 15 - i
                                                          : p == Attack ? i
                                                          : p == Zero   ? 0
                                                                        : 15);
                }
            }
        }
    }
};

constexpr ShapeTable kShapes;

// Measured output levels of the AY-3-8910/8912 DAC, normalised to the loudest
// step: each step roughly 3 dB below the next, so quiet passages stay quiet.
constexpr double kMeasuredLevels[16] = {0.0,          0.00999465934, 0.0144502937, 0.0210574502,
                                        0.0307011521, 0.0455481804,  0.0644998856, 0.107362478,
                                        0.126588846,  0.204989700,   0.292210269,  0.372838941,
                                        0.492530709,  0.635324636,   0.805584802,  1.0};

struct DacTable {
    int32_t level[16];
    constexpr DacTable() : level{} {
        for (int i = 0; i < 16; ++i) level[i] = int32_t(kMeasuredLevels[i] * kAyFullLevel + 0.5);
    }
};

constexpr DacTable kDac;

// A channel at full level in mono moves the 8-bit sample by this much, so
// the three channels and their noise keep within the byte.
constexpr int32_t kSampleSwing = 20;

// Parts of four of each channel A, B, C on the left and on the right. The
// far side hears a quarter of a side channel, so headphones are not lopsided.
constexpr int32_t kPan[3][2][3] = {
    {{2, 2, 2}, {2, 2, 2}}, // mono: every channel in the middle
    {{4, 2, 1}, {1, 2, 4}}, // ABC
    {{4, 1, 2}, {1, 4, 2}}, // ACB
};

constexpr uint8_t kRegisterMasks[16] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
                                        0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};
constexpr uint8_t kPowerOnRegisters[16] = {0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};

constexpr uint32_t kStep = kAyEnvelopeStep;
constexpr uint32_t kPhaseMask = kAyCycle - 1, kHalfCycle = kAyCycle / 2;

// A tone cycle is 16 AY clocks of two T-states each per period step, so a
// sample of T T-states holds T / (32 x period) cycles. Periods 0-2 are two or
// more cycles a sample: far above what the samples can carry, they hold the
// channel's level (a whole number of cycles a sample).
uint32_t toneStepFor(const AyState& ay, unsigned channel) {
    const uint32_t period = ay.regs[2 * channel + 1] * 256u + ay.regs[2 * channel];
    const uint64_t step = (uint64_t(ay.tStatesPerSample) << (kAyPhaseBits - 16)) / 32;
    if (period <= 2) {
        const uint64_t cycles = (step / (period ? period : 1) + kHalfCycle) / kAyCycle;
        return uint32_t(cycles * kAyCycle);
    }
    return uint32_t(step / period);
}

uint32_t noiseStepFor(const AyState& ay) {
    return ay.regs[6] ? 0x10000u / ay.regs[6] : 0x10000u;
}

// The envelope moves a step every 16 AY clocks of its period: as fast as a
// tone of the same period cycles. Period 0 counts as half of period 1.
uint32_t envelopeStepFor(const AyState& ay) {
    const uint32_t period = ay.regs[12] * 256u + ay.regs[11];
    const uint64_t step = uint64_t(ay.tStatesPerSample) * (kStep >> 16) / 32;
    return period ? uint32_t(step / period) : uint32_t(2 * step);
}

// The repeating shapes go back a whole cycle after step 31; the others hold
// their second half.
uint32_t envelopeRewind(const AyState& ay) {
    const unsigned shape = ay.regs[13] & 15;
    return (shape == 8 || shape == 10 || shape == 12 || shape == 14) ? 32 : 16;
}

void recomputeEnvelopeInUse(AyState& ay) {
    ay.envInUse = ((ay.regs[8] | ay.regs[9] | ay.regs[10]) & 0x10) != 0;
}

// Mix values from the volumes; a volume that selects the envelope counts as
// `level`. `digitalRule` lets digital mode sound a channel whose tone is off.
void computeMix(AyState& ay, uint32_t level, bool digitalRule) {
    const uint8_t mixer = ay.regs[7];
    for (unsigned c = 0; c < 3; ++c) {
        const uint8_t r = ay.regs[8 + c];
        const int32_t dac = kDac.level[(r & 0x10) ? level & 15 : (r & 0x0F)];
        ay.noiseAmp[c] = (mixer & (8u << c)) ? 0 : dac;
        const bool toneOn = !(mixer & (1u << c)) || (digitalRule && ay.digital);
        ay.toneAmp[c] = toneOn ? dac : 0;
    }
}

// A side's sample from the three channels' signed levels (parts of kAyFullLevel).
uint8_t sideSample(const int32_t (&pan)[3], int32_t a, int32_t b, int32_t c) {
    const int64_t sum = int64_t(pan[0]) * a + int64_t(pan[1]) * b + int64_t(pan[2]) * c;
    return uint8_t(kSilence + sum * kSampleSwing / (2 * kAyFullLevel));
}

uint32_t synthesiseDigital(AyState& ay, uint8_t* block, uint32_t pos, uint32_t count,
                           uint8_t* right, AyStereo stereo) {
    int32_t level[3];
    for (unsigned c = 0; c < 3; ++c)
        level[c] = ay.toneAmp[c] ? ay.toneAmp[c] * 30 / kAyFullLevel + 2 : 0;
    // Writes at one moment still each leave their mark on its sample.
    const uint32_t n = count ? count : 1;
    for (int side = 0; side < (right ? 2 : 1); ++side) {
        uint8_t* out = side ? right : block;
        const int32_t(&pan)[3] = kPan[stereo][side];
        const int32_t value =
            kSilence + (pan[0] * level[0] + pan[1] * level[1] + pan[2] * level[2]) / 2;
        for (uint32_t i = pos; i < pos + n; ++i) out[i] = uint8_t(value + (out[i] & 0x7F) / 4);
    }
    return pos + count;
}

} // namespace

const uint8_t (&EnvelopeShapeTable)[16][32] = kShapes.level;
const int32_t (&AyDacLevel)[16] = kDac.level;

void RecordAyWrite(MachineState& m, unsigned reg, uint8_t value, uint32_t tstate) {
    if (reg > 13) return;
    SoundState& s = m.sound;
    const uint32_t frameLength = s.geometry.frameLength;
    if (tstate >= frameLength) tstate = frameLength - 1;
    // A full list keeps taking the newest write in its last entry.
    if (s.ayEventCount == kAyEventCapacity) --s.ayEventCount;
    s.ayEvents[s.ayEventCount++] = AyEvent{tstate, uint8_t(reg), value};
}

void ResetAy(AyState& ay, const uint8_t* registers) {
    const uint8_t* r = registers ? registers : kPowerOnRegisters;
    const uint32_t grid = ay.tStatesPerSample;
    ay = AyState{};
    ay.tStatesPerSample = grid;
    for (unsigned i = 0; i < 16; ++i) ay.regs[i] = r[i] & kRegisterMasks[i];
    for (unsigned c = 0; c < 3; ++c) ay.toneStep[c] = toneStepFor(ay, c);
    ay.noiseStep = ay.noiseStepNow = noiseStepFor(ay);
    ay.envStep = ay.envStepNow = envelopeStepFor(ay);
    recomputeEnvelopeInUse(ay);
    computeMix(ay, 0, true);
}

void SetAySampleGrid(AyState& ay, uint32_t frameLength, uint32_t samples) {
    if (!samples) return;
    ay.tStatesPerSample = uint32_t((uint64_t(frameLength) << 16) / samples);
    for (unsigned c = 0; c < 3; ++c) ay.toneStep[c] = toneStepFor(ay, c);
    ay.envStep = ay.envStepNow = envelopeStepFor(ay);
}

bool AyIsSilent(const AyState& ay) {
    const uint8_t mixer = ay.regs[7];
    const unsigned shape = ay.regs[13] & 15;
    const uint32_t step = ay.envPos / kStep;
    // Past its first ramp a shape that does not repeat holds its last level.
    const bool envelopeHeld = step >= 16 && envelopeRewind(ay) == 16;
    const bool envelopeAtZero = envelopeHeld && EnvelopeShapeTable[shape][31] == 0;
    for (unsigned c = 0; c < 3; ++c) {
        const bool toneOn = !(mixer & (1u << c)) || ay.digital;
        const bool noiseOn = !(mixer & (8u << c));
        if (!toneOn && !noiseOn) continue;
        const uint8_t volume = ay.regs[8 + c];
        if (volume & 0x10 ? !envelopeAtZero : (volume & 0x0F) != 0) return false;
    }
    return true;
}

void ApplyAyWrite(AyState& ay, unsigned reg, uint8_t value) {
    if (reg > 15) return;
    value &= kRegisterMasks[reg];
    ay.regs[reg] = value;
    bool volumeAsSample = false;
    switch (reg) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: {
        const unsigned c = reg / 2;
        const uint32_t step = toneStepFor(ay, c);
        const uint32_t period = ay.regs[2 * c + 1] * 256u + ay.regs[2 * c];
        // A channel already further into its cycle than the new period allows
        // turns over at the next sample.
        if (ay.toneStep[c] && ay.tonePhase[c] / ay.toneStep[c] >= period)
            ay.tonePhase[c] = (2 * kAyCycle - step) & kPhaseMask;
        ay.toneStep[c] = step;
        break;
    }
    case 6: ay.noiseStep = noiseStepFor(ay); break;
    case 8:
    case 9:
    case 10:
        // Programs that switch every channel off and write volumes in quick
        // succession are playing samples.
        if ((ay.regs[7] & 0x3F) == 0x3F) {
            volumeAsSample = true;
            if (++ay.digitalCount >= 9) ay.digital = true;
        }
        break;
    case 11:
    case 12: ay.envStep = envelopeStepFor(ay); break;
    case 13:
        // Each sample takes the level at its middle: half a step in.
        ay.envPos = kStep / 2;
        ay.envStepNow = ay.envStep;
        break;
    default: break;
    }
    if (!volumeAsSample) {
        ay.digitalCount = 0;
        ay.digital = false;
    }
    recomputeEnvelopeInUse(ay);
    if (ay.envInUse) ay.digital = false;
}

void PrepareAySegment(AyState& ay, uint32_t samples) {
    if (ay.envInUse) return; // worked out sample by sample
    // Keep the envelope roughly in step while nothing listens to it.
    uint64_t pos = ay.envPos + uint64_t(ay.envStepNow) * samples;
    if (pos >= 32 * kStep) {
        if (envelopeRewind(ay) == 32) {
            pos %= 32 * kStep;
        } else {
            pos = 16 * kStep + (pos - 16 * kStep) % (16 * kStep);
        }
    }
    ay.envPos = uint32_t(pos);
    computeMix(ay, 0, true);
}

uint32_t SynthesiseAy(AyState& ay, uint8_t* block, uint32_t pos, uint32_t count, uint8_t* right,
                      AyStereo stereo) {
    if (stereo < AyMono || stereo > AyStereoACB || !right) stereo = AyMono, right = nullptr;
    if (ay.digital) return synthesiseDigital(ay, block, pos, count, right, stereo);
    // Locals throughout: stores into the block could otherwise alias the
    // state and force it back to memory on every sample.
    uint32_t phase[3] = {ay.tonePhase[0], ay.tonePhase[1], ay.tonePhase[2]};
    const uint32_t step[3] = {ay.toneStep[0], ay.toneStep[1], ay.toneStep[2]};
    int32_t amp[3] = {ay.toneAmp[0], ay.toneAmp[1], ay.toneAmp[2]};
    int32_t noiseAmp[3] = {ay.noiseAmp[0], ay.noiseAmp[1], ay.noiseAmp[2]};
    uint32_t noisePhase = ay.noisePhase, noiseStepNow = ay.noiseStepNow;
    uint32_t noiseShift = ay.noiseShift, noiseOut = ay.noiseOut;
    uint32_t envPos = ay.envPos;
    const uint32_t envStepNow = ay.envStepNow, noiseStep = ay.noiseStep;
    const bool envInUse = ay.envInUse;
    const uint8_t(&shape)[32] = EnvelopeShapeTable[ay.regs[13] & 15];
    const uint32_t rewind = envelopeRewind(ay) * kStep;
    const int32_t(&panLeft)[3] = kPan[stereo][0];
    const int32_t(&panRight)[3] = kPan[stereo][1];
    uint32_t mixLevel = 16; // the level the mix was last worked out for; none yet
    for (uint32_t i = 0; i < count; ++i, ++pos) {
        if (envInUse) {
            const uint32_t level = shape[(envPos / kStep) & 31];
            envPos += envStepNow;
            if (envPos / kStep > 31) envPos -= rewind;
            if (level != mixLevel) {
                computeMix(ay, mixLevel = level, false);
                for (unsigned c = 0; c < 3; ++c)
                    amp[c] = ay.toneAmp[c], noiseAmp[c] = ay.noiseAmp[c];
            }
        }
        noisePhase = (noisePhase & 0xFFFF) + noiseStepNow;
        if (noisePhase >= 0x10000) {
            noiseStepNow = noiseStep;
            // The output toggles when the two lowest bits differ.
            if ((noiseShift ^ (noiseShift >> 1)) & 1) noiseOut ^= 1;
            noiseShift = ((noiseShift & 1) ? noiseShift ^ 0x28000u : noiseShift) >> 1;
        }
        int32_t channel[3];
        for (unsigned c = 0; c < 3; ++c) {
            const uint32_t before = phase[c];
            const uint32_t after = (before + step[c]) & kPhaseMask;
            phase[c] = after;
            channel[c] = noiseOut ? noiseAmp[c] : -noiseAmp[c];
            if (!amp[c]) continue;
            const bool high = (after & kHalfCycle) != 0;
            if (!((before ^ after) & kHalfCycle)) {
                channel[c] += high ? amp[c] : -amp[c];
            } else {
                // An edge inside the sample: weigh both levels by their time.
                const int64_t b = int64_t((before < kHalfCycle ? kHalfCycle : kAyCycle) - before);
                const int64_t a = int64_t(step[c]) - b;
                channel[c] += int32_t((high ? a - b : b - a) * amp[c] / int64_t(step[c]));
            }
        }
        block[pos] = sideSample(panLeft, channel[0], channel[1], channel[2]);
        if (right) right[pos] = sideSample(panRight, channel[0], channel[1], channel[2]);
    }
    for (unsigned c = 0; c < 3; ++c) ay.tonePhase[c] = phase[c];
    ay.noisePhase = noisePhase, ay.noiseStepNow = noiseStepNow;
    ay.noiseShift = noiseShift, ay.noiseOut = uint8_t(noiseOut);
    ay.envPos = envPos;
    return pos;
}

} // namespace quib
