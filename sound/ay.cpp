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

constexpr uint8_t kRegisterMasks[16] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
                                        0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};
constexpr uint8_t kPowerOnRegisters[16] = {0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};

constexpr uint32_t kStep = 1u << 16; // one envelope step in the position

uint32_t toneStepFor(const AyState& ay, unsigned channel) {
    const uint32_t period = ay.regs[2 * channel + 1] * 256u + ay.regs[2 * channel];
    return period ? 0x40000u / period : 0x40000u;
}

uint32_t noiseStepFor(const AyState& ay) {
    return ay.regs[6] ? 0x10000u / ay.regs[6] : 0x10000u;
}

uint32_t envelopeStepFor(const AyState& ay) {
    const uint32_t period = ay.regs[12] * 256u + ay.regs[11];
    return period ? 0x40000u / period : 0x80000u;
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
    uint32_t noiseSum = 0;
    for (unsigned c = 0; c < 3; ++c) {
        const uint8_t r = ay.regs[8 + c];
        const uint32_t volume = (r & 0x10) ? level : (r & 0x0F);
        if (!(mixer & (8u << c))) noiseSum += volume;
        const bool toneOn = !(mixer & (1u << c)) || (digitalRule && ay.digital);
        ay.toneAmp[c] = toneOn ? int32_t(volume) : 0;
    }
    ay.noiseAmp = int32_t(4 * noiseSum / 3);
}

uint32_t synthesiseDigital(AyState& ay, uint8_t* block, uint32_t pos, uint32_t count) {
    int32_t level = kSilence;
    for (unsigned c = 0; c < 3; ++c)
        if (ay.toneAmp[c]) level += 2 * ay.toneAmp[c] + 2;
    // Writes at one moment still each leave their mark on its sample.
    const uint32_t n = count ? count : 1;
    for (uint32_t i = pos; i < pos + n; ++i) block[i] = uint8_t(level + (block[i] & 0x7F) / 4);
    return pos + count;
}

} // namespace

const uint8_t (&EnvelopeShapeTable)[16][32] = kShapes.level;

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
    ay = AyState{};
    for (unsigned i = 0; i < 16; ++i) ay.regs[i] = r[i] & kRegisterMasks[i];
    for (unsigned c = 0; c < 3; ++c) ay.toneStep[c] = toneStepFor(ay, c);
    ay.noiseStep = ay.noiseStepNow = noiseStepFor(ay);
    ay.envStep = ay.envStepNow = envelopeStepFor(ay);
    recomputeEnvelopeInUse(ay);
    computeMix(ay, 0, true);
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
        if (ay.tonePhase[c] / ay.toneStep[c] >= period)
            ay.tonePhase[c] = (0x20000u - step) & 0xFFFF;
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
        ay.envPos = 0;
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

uint32_t SynthesiseAy(AyState& ay, uint8_t* block, uint32_t pos, uint32_t count) {
    if (ay.digital) return synthesiseDigital(ay, block, pos, count);
    // Locals throughout: stores into the block could otherwise alias the
    // state and force it back to memory on every sample.
    uint32_t phase[3] = {ay.tonePhase[0], ay.tonePhase[1], ay.tonePhase[2]};
    const uint32_t step[3] = {ay.toneStep[0], ay.toneStep[1], ay.toneStep[2]};
    int32_t amp[3] = {ay.toneAmp[0], ay.toneAmp[1], ay.toneAmp[2]};
    int32_t noiseAmp = ay.noiseAmp;
    uint32_t noisePhase = ay.noisePhase, noiseStepNow = ay.noiseStepNow;
    uint32_t noiseShift = ay.noiseShift, noiseOut = ay.noiseOut;
    uint32_t envPos = ay.envPos;
    const uint32_t envStepNow = ay.envStepNow, noiseStep = ay.noiseStep;
    const bool envInUse = ay.envInUse;
    const uint8_t(&shape)[32] = EnvelopeShapeTable[ay.regs[13] & 15];
    const uint32_t rewind = envelopeRewind(ay) * kStep;
    uint32_t mixLevel = 16; // the level the mix was last worked out for; none yet
    for (uint32_t i = 0; i < count; ++i, ++pos) {
        if (envInUse) {
            const uint32_t level = shape[(envPos >> 16) & 31];
            envPos += envStepNow;
            if ((envPos >> 16) > 31) envPos -= rewind;
            if (level != mixLevel) {
                computeMix(ay, mixLevel = level, false);
                for (unsigned c = 0; c < 3; ++c) amp[c] = ay.toneAmp[c];
                noiseAmp = ay.noiseAmp;
            }
        }
        int32_t sum = 0;
        for (unsigned c = 0; c < 3; ++c) {
            const uint32_t before = phase[c];
            const uint32_t after = (before + step[c]) & 0xFFFF;
            phase[c] = after;
            if (!amp[c]) continue;
            const bool high = (after & 0x8000) != 0;
            if (!((before ^ after) & 0x8000)) {
                sum += high ? 16 * amp[c] : -16 * amp[c];
            } else {
                // An edge inside the sample: weigh both levels by their time.
                const int32_t b = int32_t((before < 0x8000 ? 0x8000u : 0x10000u) - before);
                const int32_t a = int32_t(step[c]) - b;
                sum += (high ? 16 * (a - b) : 16 * (b - a)) / int32_t(step[c]) * amp[c];
            }
        }
        noisePhase = (noisePhase & 0xFFFF) + noiseStepNow;
        if (noisePhase >= 0x10000) {
            noiseStepNow = noiseStep;
            // The output toggles when the two lowest bits differ.
            if ((noiseShift ^ (noiseShift >> 1)) & 1) noiseOut ^= 1;
            noiseShift = ((noiseShift & 1) ? noiseShift ^ 0x28000u : noiseShift) >> 1;
        }
        block[pos] = uint8_t(kSilence + sum / 12 + (noiseOut ? noiseAmp : -noiseAmp));
    }
    for (unsigned c = 0; c < 3; ++c) ay.tonePhase[c] = phase[c];
    ay.noisePhase = noisePhase, ay.noiseStepNow = noiseStepNow;
    ay.noiseShift = noiseShift, ay.noiseOut = uint8_t(noiseOut);
    ay.envPos = envPos;
    return pos;
}

} // namespace quib
