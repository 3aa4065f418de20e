// The beeper block: each sample counts the 16-T-state sub-slots spent high.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "tests/sound/sound_rig.h"

namespace quib::test {
namespace {

// One table row: each pair sets the beeper high at its first T-state and low at its second, in
// order; any sample not listed in `expected` must stay at silence, 128.
struct PulseCase {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> pulses; // high at first, low at second
    std::map<uint32_t, uint8_t> expected;              // samples other than 128
};

// Going by the rows, a 48K sample spans about 128 T-states, or eight 16-T-state sub-slots worth 8
// each, so a whole sample reads 192. For example, high from 100 to 300 counts sub-slots 6 and 7 of
// sample 0 (144), all of sample 1 (192) and two of sample 2 (144).
TEST(Beeper, PulsesCountTheirSubSlots) {
    const PulseCase cases[] = {
        {"under 16 T-states adds half a sub-slot", {{0, 10}}, {{0, 132}}},
        {"16 to 31 T-states is one sub-slot", {{0, 16}}, {{0, 136}}},
        {"31 T-states is still one sub-slot", {{300, 331}}, {{2, 136}}},
        {"counted from the sub-slot it began in", {{100, 300}}, {{0, 144}, {1, 192}, {2, 144}}},
        {"a whole sample high", {{128, 256}}, {{1, 192}}},
        {"two pulses in one sample", {{0, 20}, {64, 100}}, {{0, 152}}},
        {"across a sample boundary", {{0, 5}, {1000, 1050}}, {{0, 132}, {7, 144}, {8, 136}}},
    };
    for (const PulseCase& c : cases) {
        // A fresh rig for each case, so no level carries over from the case before.
        SoundRig rig(Model48K);
        for (auto [high, low] : c.pulses) {
            rig.beeper(true, high);
            rig.beeper(false, low);
        }
        rig.tick();
        const std::vector<uint8_t>& block = rig.lastBeeper();
        for (uint32_t s = 0; s < block.size(); ++s) {
            const auto it = c.expected.find(s);
            EXPECT_EQ(block[s], it == c.expected.end() ? 128 : it->second)
                << c.name << ", sample " << s;
        }
    }
}

TEST(Beeper, WritesThatKeepTheLevelChangeNothing) {
    SoundRig rig(Model48K);
    // Only bit 4 of port 0xFE decides the level: 0x10 and 0x17 are high, 0x03 and 0x02 low. Sample
    // 2 therefore counts 256 to 300, two sub-slots.
    rig.out(0xFE, 0x10, 0);
    rig.out(0xFE, 0x17, 200); // border changes, beeper stays high
    rig.out(0xFE, 0x03, 300);
    rig.out(0xFE, 0x02, 400); // stays low
    rig.tick();
    const std::vector<uint8_t>& block = rig.lastBeeper();
    EXPECT_EQ(block[0], 192);
    EXPECT_EQ(block[1], 192);
    EXPECT_EQ(block[2], 128 + 16);
    EXPECT_EQ(block[3], 128);
}

TEST(Beeper, ALevelLeftHighFillsTheRestOfTheFrameAndCarriesOn) {
    SoundRig rig(Model48K);
    ASSERT_EQ(rig.samplesPerFrame(), 547u);
    rig.beeper(true, 0);
    rig.tick();
    const std::vector<uint8_t> first = rig.lastBeeper();
    EXPECT_EQ(first, std::vector<uint8_t>(547, 192)) << "high from T-state 0 all frame";

    // Still high at the start of the next frame, low after 64 T-states.
    rig.beeper(false, 64);
    rig.beeper(true, 69888 - 64); // half of the last sample but one
    rig.tick();
    const std::vector<uint8_t>& second = rig.lastBeeper();
    // The level carried over from the last frame counts from T-state 0: 64 T-states is four
    // sub-slots, so 160.
    EXPECT_EQ(second[0], 128 + 32);
    EXPECT_EQ(second[1], 128);
    EXPECT_EQ(second[545], 128 + 32);
    EXPECT_EQ(second[546], 192);

    rig.beeper(false, 0); // a pulse of no length still counts half a sub-slot
    rig.tick();
    std::vector<uint8_t> third(547, 128);
    third[0] = 132;
    EXPECT_EQ(rig.lastBeeper(), third) << "the block starts afresh";
}

// Each output sample averages its input with the two before it. So 192 at sample 1 adds 64/3,
// about 21, to samples 1, 2 and 3, giving 149.
TEST(Beeper, LowPassFilterSpreadsASampleOverThree) {
    SoundRig rig(Model48K);
    rig.settings.bLowPassFilter = 1;
    rig.beeper(true, 128);
    rig.beeper(false, 256); // sample 1 is 192, before filtering
    rig.tick();
    const std::vector<uint8_t>& block = rig.lastBeeper();
    EXPECT_EQ(block[0], 128);
    EXPECT_EQ(block[1], 149);
    EXPECT_EQ(block[2], 149);
    EXPECT_EQ(block[3], 149);
    EXPECT_EQ(block[4], 128);
}

TEST(Beeper, SoundOffOnlyForgetsTheFrame) {
    SoundRig rig(Model48K);
    rig.settings.bSound = 0;
    rig.beeper(true, 1000);
    rig.tick();
    // With sound off, the frame writes nothing to the beeper stream and the high-level start is
    // cleared, so nothing carries into the next frame.
    EXPECT_TRUE(rig.written[BeeperStream].empty());
    EXPECT_EQ(rig.m->sound.beeperHighStart, 0u);
}

} // namespace
} // namespace quib::test
