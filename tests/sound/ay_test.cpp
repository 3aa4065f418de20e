// The AY synthesis: tones, noise, envelopes, digital mode and the timing of
// register writes within a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "sound/ay.h"
#include "tests/sound/sound_rig.h"
#include "tests/sound/tone.h"

namespace quib::test {
namespace {

constexpr uint8_t kOnlyToneA = 0x3E;  // mixer: tone A on, everything else off
constexpr uint8_t kOnlyNoiseA = 0x37; // mixer: noise A on, everything else off

// Channel A with tone period 0 holds its low level: at full volume 20 below
// silence, the quieter steps as the DAC makes them.
int constantToneSample(int v) {
    return 128 + (-AyDacLevel[v] * 20) / kAyFullLevel;
}

// Measured output levels of the AY-3-8912, normalised to the loudest step.
constexpr double kMeasured[16] = {0.0,    0.0100, 0.0145, 0.0211, 0.0307, 0.0455, 0.0645, 0.1074,
                                  0.1266, 0.2050, 0.2922, 0.3728, 0.4925, 0.6353, 0.8056, 1.0};

// Samples of `frames` frames after writing `writes` at T-state 0 of the first.
std::vector<uint8_t> play(SoundRig& rig, const std::vector<std::pair<uint8_t, uint8_t>>& writes,
                          int frames) {
    for (auto [reg, value] : writes) rig.ay(reg, value, 0);
    std::vector<uint8_t> all;
    for (int f = 0; f < frames; ++f) {
        rig.tick();
        all.insert(all.end(), rig.lastAy().begin(), rig.lastAy().end());
    }
    return all;
}

// The rising edges: samples at or above silence after one below it.
int risingEdges(const std::vector<uint8_t>& samples) {
    int edges = 0;
    for (size_t i = 1; i < samples.size(); ++i) edges += samples[i - 1] < 128 && samples[i] >= 128;
    return edges;
}

TEST(Ay, EachEnvelopeShapeStepsThroughItsLevels) {
    // Steps 0-15, steps 16-31, and how far the envelope goes back after 31.
    enum Ramp { Down, Up, Low, High };
    const struct {
        Ramp first, second;
        int back;
    } shapes[16] = {{Down, Low, 16},  {Down, Low, 16}, {Down, Low, 16}, {Down, Low, 16},
                    {Up, Low, 16},    {Up, Low, 16},   {Up, Low, 16},   {Up, Low, 16},
                    {Down, Down, 32}, {Down, Low, 16}, {Down, Up, 32},  {Down, High, 16},
                    {Up, Up, 32},     {Up, High, 16},  {Up, Down, 32},  {Up, Low, 16}};
    auto levelAt = [](Ramp r, int i) {
        return r == Down ? 15 - i : r == Up ? i : r == Low ? 0 : 15;
    };
    for (int shape = 0; shape < 16; ++shape) {
        std::string expected, got;
        int step = 0;
        for (int n = 0; n < 80; ++n) {
            expected += std::to_string(constantToneSample(levelAt(
                            step < 16 ? shapes[shape].first : shapes[shape].second, step % 16))) +
                        " ";
            if (++step > 31) step -= shapes[shape].back;
        }
        SoundRig rig;
        // Envelope period 4: one step per sample.
        const std::vector<uint8_t> samples =
            play(rig, {{7, kOnlyToneA}, {8, 0x10}, {11, 4}, {12, 0}, {13, uint8_t(shape)}}, 1);
        for (int n = 0; n < 80; ++n) got += std::to_string(samples[n]) + " ";
        EXPECT_EQ(got, expected) << "shape " << shape;
    }
}

TEST(Ay, VolumeStepsAndEnvelopeLevelsFollowTheMeasuredDac) {
    for (int v = 0; v < 16; ++v) {
        SoundRig rig;
        play(rig, {{7, kOnlyToneA}, {0, 100}, {8, uint8_t(v)}}, 1);
        EXPECT_NEAR(double(rig.m->sound.ay.toneAmp[0]) / kAyFullLevel, kMeasured[v],
                    kMeasured[v] * 0.01)
            << "volume " << v;
    }
    // Shape 13 climbs one level a sample at envelope period 4, then holds.
    SoundRig rig;
    play(rig, {{7, kOnlyToneA}, {8, 0x10}, {11, 4}, {12, 0}, {13, 13}}, 0);
    for (int step = 0; step < 16; ++step) {
        AyState& ay = rig.m->sound.ay;
        if (step == 0) {
            ApplyAyWrite(ay, 7, kOnlyToneA), ApplyAyWrite(ay, 8, 0x10);
            ApplyAyWrite(ay, 11, 4), ApplyAyWrite(ay, 12, 0), ApplyAyWrite(ay, 13, 13);
        }
        uint8_t sample;
        SynthesiseAy(ay, &sample, 0, 1);
        EXPECT_NEAR(double(ay.toneAmp[0]) / kAyFullLevel, kMeasured[step], kMeasured[step] * 0.01)
            << "envelope step " << step;
    }
    // Loudness falls about 3 dB a step over the upper half.
    for (int v = 9; v < 15; ++v)
        EXPECT_NEAR(20 * std::log10(double(AyDacLevel[v + 1]) / AyDacLevel[v]), 2.4, 1.0) << v;
}

TEST(Ay, StereoPutsEachChannelOnItsSide) {
    // Swing of each side's samples with one channel sounding at full volume.
    const struct {
        AyStereo stereo;
        int channel;
        int left, right;
    } cases[] = {
        {AyMono, 0, 20, 20},      {AyStereoABC, 0, 40, 10}, {AyStereoABC, 1, 20, 20},
        {AyStereoABC, 2, 10, 40}, {AyStereoACB, 0, 40, 10}, {AyStereoACB, 1, 10, 40},
        {AyStereoACB, 2, 20, 20},
    };
    for (const auto& c : cases) {
        AyState ay;
        ResetAy(ay);
        ApplyAyWrite(ay, 7, uint8_t(0x3F & ~(1u << c.channel)));
        ApplyAyWrite(ay, 2 * c.channel, 100);
        ApplyAyWrite(ay, 8 + c.channel, 15);
        PrepareAySegment(ay, 400);
        std::vector<uint8_t> left(400), right(400);
        SynthesiseAy(ay, left.data(), 0, 400, right.data(), c.stereo);
        const auto swing = [](const std::vector<uint8_t>& s) {
            return *std::max_element(s.begin(), s.end()) - 128;
        };
        EXPECT_EQ(swing(left), c.left) << int(c.stereo) << " channel " << c.channel;
        EXPECT_EQ(swing(right), c.right) << int(c.stereo) << " channel " << c.channel;
        EXPECT_EQ(*std::min_element(left.begin(), left.end()), 128 - c.left);
    }
    // The AY stream, mono, carries the middle of the two sides.
    SoundRig rig;
    rig.settings.iAYStereo = AyStereoABC;
    const std::vector<uint8_t> samples = play(rig, {{7, kOnlyToneA}, {0, 100}, {8, 15}}, 1);
    EXPECT_EQ(*std::max_element(samples.begin(), samples.end()), 128 + 25);
}

TEST(Ay, EnvelopePeriodWaitsForTheShapeWrite) {
    SoundRig rig;
    std::vector<uint8_t> samples = play(rig, {{7, kOnlyToneA}, {8, 0x10}, {11, 4}, {13, 8}}, 1);
    EXPECT_EQ(samples[0], constantToneSample(15));
    EXPECT_EQ(samples[1], constantToneSample(14));

    // A slower period alone changes nothing: still one step per sample, from
    // wherever the ramp stands.
    samples = play(rig, {{11, 8}, {12, 0}}, 1);
    bool oneStepASample = false;
    for (int start = 0; start < 16 && !oneStepASample; ++start) {
        oneStepASample = true;
        for (int n = 0; n < 40; ++n)
            oneStepASample &= samples[n] == constantToneSample((start - n + 48) % 16);
    }
    EXPECT_TRUE(oneStepASample);

    // The shape write starts it over at the new speed: two samples a step.
    samples = play(rig, {{13, 8}}, 1);
    for (int n = 0; n < 8; ++n) EXPECT_EQ(samples[n], constantToneSample(15 - n / 2)) << n;
}

TEST(Ay, TonePeriodsGiveFourOverPeriodCyclesPerSample) {
    for (uint16_t period : {16, 252, 1000, 4095}) {
        SoundRig rig;
        const std::vector<uint8_t> samples = play(
            rig, {{7, kOnlyToneA}, {0, uint8_t(period)}, {1, uint8_t(period >> 8)}, {8, 15}}, 40);
        const double cycles = samples.size() * 4.0 / period;
        EXPECT_NEAR(risingEdges(samples), cycles, 1.0) << "period " << period;
        EXPECT_EQ(*std::min_element(samples.begin(), samples.end()), 128 - 20);
        EXPECT_EQ(*std::max_element(samples.begin(), samples.end()), 128 + 20);
    }
}

TEST(Ay, AnEdgeInsideASampleWeighsBothLevels) {
    // Period 12: about a third of a cycle per sample. Each sample is the time
    // spent high less the time spent low, over the sample.
    SoundRig rig;
    const std::vector<uint8_t> samples = play(rig, {{7, kOnlyToneA}, {0, 12}, {8, 15}}, 1);
    const double perSample = 70908.0 / 554 / (32 * 12); // cycles
    for (int n = 0; n < 9; ++n) {
        double high = 0; // of the sample's time
        for (int k = 0; k < 1000; ++k) {
            const double at = (n + (k + 0.5) / 1000) * perSample;
            high += (at - std::floor(at) >= 0.5) / 1000.0;
        }
        EXPECT_NEAR(samples[n], 128 + 20 * (2 * high - 1), 1.0) << "sample " << n;
    }
}

TEST(Ay, TonePeriodsZeroToTwoHoldOneLevel) {
    for (uint8_t period : {0, 1, 2}) {
        SoundRig rig;
        const std::vector<uint8_t> samples =
            play(rig, {{7, kOnlyToneA}, {0, period}, {1, 0}, {8, 12}}, 3);
        EXPECT_EQ(samples, std::vector<uint8_t>(samples.size(), constantToneSample(12)))
            << int(period);
    }
}

TEST(Ay, NoiseChangesOnlyOnItsClock) {
    for (uint8_t period : {1, 5, 17}) {
        SoundRig rig;
        const std::vector<uint8_t> samples =
            play(rig, {{7, kOnlyNoiseA}, {6, period}, {8, 15}}, 10);
        std::vector<size_t> changes;
        for (size_t i = 1; i < samples.size(); ++i) {
            ASSERT_TRUE(samples[i] == 128 + 20 || samples[i] == 128 - 20) << int(samples[i]);
            if (samples[i] != samples[i - 1]) changes.push_back(i);
        }
        // The output changes on about half of the clocks.
        const size_t clocks = samples.size() / period;
        EXPECT_GT(changes.size(), clocks / 4) << "period " << int(period);
        EXPECT_LT(changes.size(), clocks * 3 / 4) << "period " << int(period);
        // The first clock comes a sample late (the step is rounded down).
        for (size_t k = 1; k < changes.size(); ++k)
            EXPECT_EQ((changes[k] - changes[0]) % period, 0u) << "period " << int(period);
    }
}

TEST(Ay, WritesLandAtTheirSampleWithTheRemaindersCarried) {
    SoundRig rig;
    ASSERT_EQ(rig.samplesPerFrame(), 554u);
    rig.ay(7, kOnlyToneA, 12800);
    // Volume writes 10.5 samples apart: the remainders carry once they pass 128.
    for (int k = 0; k < 6; ++k) rig.ay(8, k % 2 ? 0 : 15, 12800 + 1344 * k);
    rig.tick();
    const std::vector<uint8_t>& block = rig.lastAy();
    // The first write at sample 554 x 12800 / 70908 = 100; then 10, 10, 11, 10, 11 samples.
    const std::pair<uint32_t, uint8_t> runs[] = {{0, 128},   {100, 108}, {110, 128}, {120, 108},
                                                 {131, 128}, {141, 108}, {152, 128}, {554, 0}};
    for (size_t r = 0; r + 1 < std::size(runs); ++r)
        for (uint32_t s = runs[r].first; s < runs[r + 1].first; ++s)
            EXPECT_EQ(block[s], runs[r].second) << "sample " << s;
}

TEST(Ay, NineVolumeWritesWithAllChannelsOffPlaySamples) {
    for (uint8_t mixer : {0x3F, 0xFF}) {
        SoundRig rig;
        rig.ay(7, mixer, 1280);
        for (int k = 1; k <= 9; ++k) rig.ay(8, 10, 1280 * (k + 1));
        rig.ay(0, 5, 1280 * 12); // any other register ends it
        rig.tick();
        const std::vector<uint8_t>& block = rig.lastAy();
        // Writes 10 samples apart from sample 10; the ninth volume write is at 100.
        EXPECT_EQ(block[99], 128) << "eight writes are not yet samples";
        for (uint32_t s = 100; s < 120; ++s)
            EXPECT_EQ(block[s], 128 + AyDacLevel[10] * 30 / kAyFullLevel + 2) << s;
        EXPECT_EQ(block[120], 128);
        EXPECT_FALSE(rig.m->sound.ay.digital);
    }
}

TEST(Ay, DigitalWritesAtOneMomentBlendIntoOneSample) {
    SoundRig rig;
    rig.ay(7, 0x3F, 0);
    for (int k = 0; k < 9; ++k) rig.ay(8, 15, 0);
    rig.ay(9, 15, 1280); // digital from the ninth write: A at sample 0, then A and B
    rig.ay(9, 15, 1280);
    rig.tick();
    const std::vector<uint8_t>& block = rig.lastAy();
    EXPECT_EQ(block[0], 128 + 32);
    // Two writes at the same moment: the first writes sample 10 alone, the
    // second writes it again with a quarter of what was there.
    EXPECT_EQ(block[10], 192 + (192 & 0x7F) / 4) << "blend of two writes";
    EXPECT_EQ(block[553], 128 + 64);
}

// The models with an AY, and its clock: half the processor's.
const struct {
    MachineModel model;
    double ayClock;
} kAyModels[] = {{Model128, 1773450},
                 {ModelPlus2, 1773450},
                 {ModelPlus2A, 1773450},
                 {ModelPlus3, 1773450},
                 {ModelPentagon, 1750000}};

TEST(Ay, AToneSetOnceStillSoundsTenSecondsLater) {
    for (const auto& c : kAyModels) {
        SoundRig rig(c.model);
        play(rig, {{7, kOnlyToneA}, {0, 0xFB}, {8, 15}}, 1);
        std::vector<uint8_t> last;
        for (int f = 0; f < 500; ++f) last = play(rig, {}, 1);
        // 440 Hz at about 27400 samples a second: 62 samples a cycle.
        EXPECT_EQ(*std::min_element(last.begin(), last.end()), 128 - 20) << ModelName(c.model);
        EXPECT_EQ(*std::max_element(last.begin(), last.end()), 128 + 20) << ModelName(c.model);
        EXPECT_NEAR(risingEdges(last), last.size() / 62.0, 1.0) << ModelName(c.model);
    }
}

TEST(Ay, OnlyAChipThatCannotSoundIsLeftSilent) {
    // Register writes, frames run after them, and whether anything is heard.
    const struct {
        const char* what;
        std::vector<std::pair<uint8_t, uint8_t>> writes;
        int frames;
        bool silent;
    } cases[] = {
        {"power-on", {}, 1, true},
        {"tone on, volume 0", {{7, kOnlyToneA}, {0, 100}}, 3, true},
        {"tone and noise off, volume 15", {{7, 0x3F}, {8, 15}}, 3, true},
        {"tone at volume 15", {{7, kOnlyToneA}, {0, 100}, {8, 15}}, 3, false},
        {"noise at volume 15", {{7, kOnlyNoiseA}, {6, 5}, {8, 15}}, 3, false},
        {"envelope decaying", {{7, kOnlyToneA}, {0, 100}, {8, 0x10}, {12, 8}, {13, 0}}, 1, false},
        {"envelope decayed to 0 and held",
         {{7, kOnlyToneA}, {0, 100}, {8, 0x10}, {11, 1}, {13, 0}},
         3,
         true},
        {"envelope decayed and held high",
         {{7, kOnlyToneA}, {0, 100}, {8, 0x10}, {11, 1}, {13, 11}},
         3,
         false},
        {"envelope repeating", {{7, kOnlyToneA}, {0, 100}, {8, 0x10}, {11, 1}, {13, 8}}, 3, false},
    };
    for (const auto& c : cases) {
        SoundRig rig;
        const std::vector<uint8_t> silent(rig.samplesPerFrame(), 128);
        play(rig, c.writes, c.frames);
        EXPECT_EQ(AyIsSilent(rig.m->sound.ay), c.silent) << c.what;
        rig.tick();
        EXPECT_EQ(rig.lastAy() == silent, c.silent) << c.what;
    }
}

TEST(Ay, AWriteWakesASilentChipFromItsOwnSampleOn) {
    SoundRig rig;
    play(rig, {{7, kOnlyToneA}, {0, 100}}, 2);
    rig.ay(8, 15, 35454); // the middle of the 128's frame
    rig.tick();
    const std::vector<uint8_t>& block = rig.lastAy();
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 277),
              std::vector<uint8_t>(277, 128));
    EXPECT_NE(std::vector<uint8_t>(block.begin() + 277, block.end()),
              std::vector<uint8_t>(554 - 277, 128));
}

// Ten seconds of channel A after `writes`, measured at the rate the samples
// are made at.
Tone measureChannelA(MachineModel model, const std::vector<std::pair<uint8_t, uint8_t>>& writes,
                     int middle) {
    SoundRig rig(model);
    const std::vector<uint8_t> samples = play(rig, writes, 500);
    return longestTone(samples, rig.m->sound.geometry.sampleRate, middle);
}

TEST(Ay, TonePitchIsTheChipClockOverSixteenPeriodsOnEveryModel) {
    for (const auto& c : kAyModels) {
        for (uint16_t period : {0x010, 0x0FB, 0xA00, 0xFFF}) {
            const Tone tone = measureChannelA(
                c.model,
                {{7, kOnlyToneA}, {0, uint8_t(period)}, {1, uint8_t(period >> 8)}, {8, 15}}, 128);
            const double expected = c.ayClock / (16.0 * period);
            EXPECT_NEAR(tone.hz, expected, expected * 0.0005)
                << ModelName(c.model) << " period " << period;
            EXPECT_GT(tone.seconds, 9.9) << ModelName(c.model) << " period " << period;
        }
    }
}

TEST(Ay, EnvelopePitchIsTheChipClockOver256PeriodsOnEveryModel) {
    // A held tone level (period 0) shaped by the repeating falling saw: one
    // rise through the middle of its swing each cycle of 16 steps.
    for (const auto& c : kAyModels) {
        for (uint16_t period : {0x004, 0x020, 0x0FB}) {
            const Tone tone = measureChannelA(c.model,
                                              {{7, kOnlyToneA},
                                               {8, 0x10},
                                               {11, uint8_t(period)},
                                               {12, uint8_t(period >> 8)},
                                               {13, 8}},
                                              118);
            const double expected = c.ayClock / (256.0 * period);
            EXPECT_NEAR(tone.hz, expected, expected * 0.0005)
                << ModelName(c.model) << " envelope period " << period;
        }
    }
}

TEST(Ay, A48KNeverHearsTheAyPorts) {
    SoundRig rig(Model48K);
    rig.ay(7, kOnlyToneA, 100);
    rig.ay(8, 15, 200);
    for (int f = 0; f < 3; ++f) {
        rig.tick();
        EXPECT_EQ(rig.lastAy(), std::vector<uint8_t>(547, 128));
    }
}

TEST(Ay, LowPassFilterSmoothsTheAyBlockToo) {
    SoundRig rig;
    rig.settings.bLowPassFilter = 1;
    const std::vector<uint8_t> samples = play(rig, {{7, kOnlyToneA}, {8, 15}}, 1);
    EXPECT_EQ(samples[0], (108 + 128 + 128) / 3);
    EXPECT_EQ(samples[1], (108 + 108 + 128) / 3);
    EXPECT_EQ(samples[2], 108);
}

TEST(Ay, ResetTakesASnapshotsRegistersMasked) {
    AyState ay;
    const uint8_t regs[16] = {0x34, 0xF2, 0, 0, 0, 0, 0xFF, 0x3E, 0xFF, 0, 0, 0, 0, 0xFE, 0, 0};
    ResetAy(ay, regs);
    EXPECT_EQ(ay.regs[1], 0x02);
    EXPECT_EQ(ay.regs[6], 0x1F);
    EXPECT_EQ(ay.regs[8], 0x1F);
    EXPECT_EQ(ay.regs[13], 0x0E);
    EXPECT_NEAR(double(ay.toneStep[0]) / kAyCycle, 69888.0 / 547 / (32 * 0x234), 1e-6);
    EXPECT_EQ(ay.noiseStep, 0x10000u / 0x1F);
    EXPECT_TRUE(ay.envInUse);
    ResetAy(ay);
    EXPECT_EQ(ay.regs[7], 0xFF);
    EXPECT_FALSE(ay.envInUse);
    EXPECT_EQ(ay.noiseShift, 1u);
}

} // namespace
} // namespace quib::test
