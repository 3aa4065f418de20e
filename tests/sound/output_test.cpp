// The output streams: their geometry, the slot each frame goes to, and the
// set-up, pause and settings around them.
#include <gtest/gtest.h>

#include "tests/sound/sound_rig.h"

namespace quib::test {
namespace {

// The sample rate is samples × clock / frameLength, rounded to nearest: 547 × 3500000 / 69888 =
// 27393.6, so 27394. Each stream holds 12 frame slots, silent at 128 and already playing after
// set-up.
TEST(SoundOutput, FrameGeometryFollowsTheModel) {
    const struct {
        MachineModel model;
        uint32_t frameLength, baseRate, samples;
        uint32_t sampleRate; // the samples of a frame over its time: x clock / frameLength
    } cases[] = {{Model48K, 69888, 27300, 547, 27394},       // 3500000
                 {Model128, 70908, 27698, 554, 27712},       // 3546900
                 {ModelPlus3, 70908, 27698, 554, 27712},     // 3546900
                 {ModelPentagon, 71680, 28000, 561, 27393}}; // 3500000
    for (const auto& c : cases) {
        SoundRig rig(c.model);
        const SoundGeometry& g = rig.m->sound.geometry;
        EXPECT_EQ(g.frameLength, c.frameLength) << ModelName(c.model);
        EXPECT_EQ(g.baseRate, c.baseRate) << ModelName(c.model);
        EXPECT_EQ(g.samplesPerFrame, c.samples) << ModelName(c.model);
        EXPECT_EQ(g.sampleRate, c.sampleRate) << ModelName(c.model);
        for (const HeadlessSoundStream& s : rig.headless.sound.streams) {
            EXPECT_EQ(s.sampleRate, c.sampleRate);
            EXPECT_EQ(s.bytes, std::vector<uint8_t>(12 * c.samples, 128)) << "silent at first";
            EXPECT_TRUE(s.playing);
        }
    }
}

// The playback rate is the frame's sample rate times speed over 50, truncated: speed 40 gives
// 27394 × 40 / 50 = 21915.2, so 21915. Stored values outside the speed range, such as 27702 and
// 22050, come back as speeds 50 and 39.
TEST(SoundOutput, SpeedSetsThePlaybackRate) {
    const struct {
        uint32_t stored, speed, rate;
    } cases[] = {{50, 50, 27394}, {40, 40, 21915}, {27702, 50, 27394}, {22050, 39, 21367}};
    for (const auto& c : cases) {
        Settings settings;
        settings.dwFrequency = c.stored;
        // Each case builds its own host and machine, so SoundSetUp reads only that case's stored
        // value.
        HeadlessHost headless{std::filesystem::path()};
        const Host host = headless.host();
        auto m = std::make_unique<MachineState>();
        m->model = Model48K;
        ResetMachine(*m);
        SoundSetUp(*m, settings, host);
        EXPECT_EQ(settings.dwFrequency.load(), c.speed) << "stored " << c.stored;
        EXPECT_EQ(headless.sound.streams[AyStream].sampleRate, c.rate) << "stored " << c.stored;
    }
    SoundRig rig(Model48K);
    SetSoundSpeed(*rig.m, rig.settings, rig.host, 70);
    EXPECT_EQ(rig.headless.sound.streams[BeeperStream].sampleRate, 27394u * 70 / 50);
    // The volume goes to the AY stream, reads back through GetSoundVolume and is kept in the
    // settings.
    SetSoundVolume(*rig.m, rig.settings, rig.host, -1250);
    EXPECT_EQ(rig.headless.sound.streams[AyStream].volume, -1250);
    EXPECT_EQ(GetSoundVolume(*rig.m, rig.settings, rig.host), -1250);
    EXPECT_EQ(rig.settings.lVolume.load(), -1250);
}

TEST(SoundOutput, EachFrameGoesToTheNextSlotUnlessThatOneIsPlaying) {
    SoundRig rig(Model48K);
    HeadlessSound& device = rig.headless.sound;
    // The test places each stream's play position itself and then reads which slot each frame
    // landed in.
    device.followWriter = false;
    const uint32_t slot = rig.samplesPerFrame();
    auto slotOf = [&](int stream, uint32_t k) {
        const auto& bytes = device.streams[stream].bytes;
        return std::vector<uint8_t>(bytes.begin() + k * slot, bytes.begin() + (k + 1) * slot);
    };

    // Both players sit inside slot 6. The writer starts from slot 0, so slots 1 to 4 are free for
    // the next four frames.
    device.streams[BeeperStream].position = device.streams[AyStream].position = 6 * slot + 100;
    for (int f = 1; f <= 4; ++f) {
        rig.beeper(true, 0);
        rig.beeper(false, 128 * f); // frame f: its first f samples high
        rig.tick();
    }
    EXPECT_EQ(rig.m->sound.output.slot[BeeperStream], 4u);
    // Frame f lands in slot f with its first f samples high. So sample f−1 of slot f is 192, and
    // sample 1 of slot 1 stays at 128.
    for (uint32_t k = 1; k <= 4; ++k) EXPECT_EQ(slotOf(BeeperStream, k)[k - 1], 192) << k;
    EXPECT_EQ(slotOf(BeeperStream, 1)[1], 128);

    // The player is inside slot 5: the frame is lost, the slot index stays.
    device.streams[BeeperStream].position = 5 * slot + 3;
    rig.beeper(true, 0);
    rig.beeper(false, 128);
    rig.tick();
    EXPECT_EQ(rig.m->sound.output.slot[BeeperStream], 4u);
    EXPECT_EQ(slotOf(BeeperStream, 5), std::vector<uint8_t>(slot, 128));
    EXPECT_EQ(rig.m->sound.output.slot[AyStream], 5u) << "the AY stream is judged on its own";

    // From slot 11 the writer wraps to slot 0.
    device.streams[BeeperStream].position = device.streams[AyStream].position = 3 * slot;
    for (int f = 0; f < 7; ++f) rig.tick();
    EXPECT_EQ(rig.m->sound.output.slot[BeeperStream], 11u);
    rig.tick();
    EXPECT_EQ(rig.m->sound.output.slot[BeeperStream], 0u);
}

TEST(SoundOutput, ToggledOffAndOnSoundsAsTheChipsRegistersSay) {
    // Silent streams at first; the synthesiser then follows the chip, whose
    // registers the toggle leaves alone: a tone set before sounds at once.
    SoundRig rig;
    // Mixer 0x3E enables tone A only, here at volume 15.
    rig.ay(7, 0x3E, 0);
    rig.ay(8, 15, 0);
    rig.tick();
    ASSERT_NE(rig.lastAy(), std::vector<uint8_t>(554, 128));

    rig.settings.bSound = 0;
    SoundRelease(*rig.m, rig.host);
    EXPECT_FALSE(rig.headless.sound.streams[AyStream].exists);
    rig.tick();
    rig.settings.bSound = 1;
    SoundSetUp(*rig.m, rig.settings, rig.host);
    // Setting up again while the chip still sounds keeps its registers, yet both streams start
    // silent.
    EXPECT_EQ(rig.m->sound.ay.regs[7], 0x3E);
    EXPECT_EQ(rig.m->sound.ay.regs[8], 15);
    for (const HeadlessSoundStream& s : rig.headless.sound.streams)
        EXPECT_EQ(s.bytes, std::vector<uint8_t>(12 * 554, 128));
    rig.tick();
    EXPECT_NE(rig.lastAy(), std::vector<uint8_t>(554, 128));

    // A chip left silent starts from power-on, as after a reset.
    rig.ay(8, 0, 0);
    rig.tick();
    rig.settings.bSound = 0;
    SoundRelease(*rig.m, rig.host);
    rig.settings.bSound = 1;
    SoundSetUp(*rig.m, rig.settings, rig.host);
    EXPECT_EQ(rig.m->sound.ay.regs[7], 0xFF);
    rig.tick();
    EXPECT_EQ(rig.lastAy(), std::vector<uint8_t>(554, 128));
}

TEST(SoundOutput, PauseAndResumeStopAndRestartBothStreams) {
    SoundRig rig;
    const auto& streams = rig.headless.sound.streams;
    SoundPause(*rig.m, rig.settings, rig.host);
    EXPECT_FALSE(streams[0].playing || streams[1].playing);
    // Streams made again while paused stay stopped.
    SoundStreamsSetUp(*rig.m, rig.settings, rig.host);
    EXPECT_FALSE(streams[0].playing || streams[1].playing);
    SoundResume(*rig.m, rig.settings, rig.host);
    EXPECT_TRUE(streams[0].playing && streams[1].playing);

    // With sound off, pausing does nothing and the streams keep playing.
    rig.settings.bSound = 0;
    SoundPause(*rig.m, rig.settings, rig.host);
    EXPECT_TRUE(streams[0].playing) << "nothing to do with sound off";
}

TEST(SoundOutput, AModelChangeRemakesTheStreamsForItsFrame) {
    SoundRig rig(Model48K);
    EXPECT_EQ(rig.headless.sound.streams[0].bytes.size(), 12u * 547);
    // After the next frame tick, both streams hold 12 slots of 561 samples at 27393 Hz, and the
    // block written is 561 samples long.
    ChangeModel(*rig.m, ModelPentagon, true);
    rig.tick();
    for (const HeadlessSoundStream& s : rig.headless.sound.streams) {
        EXPECT_EQ(s.bytes.size(), 12u * 561);
        EXPECT_EQ(s.sampleRate, 27393u); // 561 x 3500000 / 71680
    }
    EXPECT_EQ(rig.written[AyStream].back().size(), 561u);
}

TEST(SoundOutput, WithoutADeviceTheMachineRunsSilently) {
    HeadlessHost headless{std::filesystem::path()};
    // With no device, SoundAvailable is false and set-up creates no stream. A frame with a beeper
    // write (bit 4 of port 0xFE at T-state 10) still ticks without one.
    headless.sound.available = false;
    const Host host = headless.host();
    Settings settings;
    auto m = std::make_unique<MachineState>();
    m->model = Model128;
    ResetMachine(*m);
    EXPECT_FALSE(SoundAvailable(*m, host));
    SoundSetUp(*m, settings, host);
    m->cpu.tstate = 10;
    PortWrite(*m, 0xFE, 0x10);
    SoundFrameTick(*m, settings, host);
    EXPECT_FALSE(headless.sound.streams[0].exists);

    // A default Host offers no sound services. SoundAvailable is false for it, and the frame tick
    // is still called with it.
    Host none; // no sound services at all
    EXPECT_FALSE(SoundAvailable(*m, none));
    SoundFrameTick(*m, settings, none);
}

} // namespace
} // namespace quib::test
