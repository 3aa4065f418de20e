// A whole machine making sound through the SDL device at real speed: BEEP
// typed in BASIC reaches the device's output at its pitch, and with sound off
// the emulation never opens the device. And the device's clock as the sound
// measures it, against the steady clock.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "automation/typing.h"
#include "core/z80.h"
#include "machine/ports.h"
#include "machine/reset.h"
#include "platform/headless_input.h"
#include "platform/sdl_sound.h"
#include "run/standard_frame_steps.h"
#include "run/start_machine.h"
#include "sound/sound_frame.h"
#include "sound/sound_output.h"
#include "sound/sound_state.h"
#include "tests/platform/sdl_audio_driver.h"
#include "tests/scratch_dir.h"
#include "tests/sound/tone.h"

namespace quib::test {
namespace {

SdlSound& SoundOf(void* context) {
    return *static_cast<SdlSound*>(context);
}

// The system clock and the SDL sound device, nothing else.
Host SoundHost(SdlSound& sound) {
    Host host;
    host.context = &sound;
    InstallSystemClock(host);
    InstallSdlSound<SoundOf>(host);
    return host;
}

TEST(SdlSoundE2e, BeepInBasicReachesTheDeviceAtItsPitch) {
    ScratchDir dir;
    const auto file = dir.path / "out.raw";
    UseAudioDriver("disk", file);
    SdlSound sound;
    sound.maxRateTrim = 0; // the device keeps the time here: the pitch is the machine's own
    const Host host = SoundHost(sound);
    Settings settings;
    auto m = std::make_unique<MachineState>();
    m->iZXModel = Model48K;
    StartMachine(*m);
    for (int f = 0; f < 150; ++f) RunFrame(*m); // to the BASIC prompt, quickly
    SoundSetUp(*m, settings, host);
    ASSERT_TRUE(m->sound.output.streamsExist);

    // From here at the device's speed: the disk driver keeps time by sleeping,
    // which a busy machine stretches, so after the first frame another runs
    // for every frame's worth of samples the device has played (a little
    // early, as this loop sees the device's progress only after each of its
    // buffers). The frame's sound is handed over before the next frame runs,
    // as on the emulation thread.
    const SoundOutputState& out = m->sound.output;
    const int64_t early = int64_t(sound.bufferFrames) * 27300 / 48000 / 2;
    int64_t frames = 0, played = 0;
    uint32_t last = 0;
    auto runFrame = [&](MachineState& mm) {
        const uint32_t size = out.samplesPerFrame, length = kSoundSlots * size;
        while (frames && played + early < frames * size) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const uint32_t now = sound.streamPosition(BeeperStream);
            const uint32_t step = (now + length - last) % length;
            played += step < length / 2 ? step : int64_t(step) - length; // back: a resync
            last = now;
        }
        SoundFrameTick(mm, settings, host);
        if (++frames == 1) last = sound.streamPosition(BeeperStream); // after the first write
        RunFrame(mm);
    };
    std::vector<KeyChord> chords;
    std::string error;
    ASSERT_TRUE(ParseKeys("{CS+SS}{SS+Z}1,0\n", chords, error)) << error; // BEEP 1,0
    TypeKeys(*m, chords, {}, runFrame);
    for (int f = 0; f < 75; ++f) runFrame(*m);
    SoundRelease(*m, host); // closes the device: the file is complete
    EXPECT_FALSE(sound.deviceOpen());

    // Middle C: 13372 T-states a cycle, at 69888 T-states a frame and 50
    // frames a second; the device plays a frame's 547 samples in 20 ms. A
    // frame's last sample lengthens one cycle in five by nearly two device
    // samples.
    const double expected = 50.0 * 69888 / 13372;
    const std::vector<int16_t> samples = ReadRawSamples(file);
    const Tone tone = longestTone(samples, sound.deviceRate(), 32 * 256, 4);
    EXPECT_NEAR(tone.hz, expected, expected * 0.01);
    EXPECT_NEAR(tone.seconds, 1.0, 0.05);
}

TEST(SdlSoundE2e, AnAyToneReachesTheDeviceAtTheChipsPitch) {
    // Channel A at period 0xFB: the AY's clock (half the processor's) over
    // 16 x 251, through the device's resampling from the rate the samples
    // are made at.
    const struct {
        MachineModel model;
        double ayClock;
    } cases[] = {{Model128, 1773450}, {ModelPentagon, 1750000}};
    for (const auto& c : cases) {
        ScratchDir dir;
        const auto file = dir.path / "out.raw";
        UseAudioDriver("disk", file);
        SdlSound sound;
        sound.maxRateTrim = 0; // the pitch is the stream's own
        const Host host = SoundHost(sound);
        Settings settings;
        auto m = std::make_unique<MachineState>();
        m->iZXModel = m->model = c.model;
        ResetMachine(*m);
        SoundSetUp(*m, settings, host);
        ASSERT_TRUE(m->sound.output.streamsExist);
        for (auto [reg, value] : {std::pair{7, 0x3E}, {0, 0xFB}, {1, 0}, {8, 15}}) {
            PortWrite(*m, 0xFFFD, uint8_t(reg));
            PortWrite(*m, 0xBFFD, uint8_t(value));
        }
        // A frame's sound for every frame the device has played, as in the
        // test above; the processor is not needed.
        const SoundOutputState& out = m->sound.output;
        const uint32_t size = out.samplesPerFrame, length = kSoundSlots * size;
        const int64_t early = int64_t(sound.bufferFrames) * out.baseRate / 48000 / 2;
        int64_t played = 0;
        uint32_t last = 0;
        for (int64_t frames = 0; frames < 100; ++frames) {
            while (frames && played + early < frames * size) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const uint32_t now = sound.streamPosition(AyStream);
                const uint32_t step = (now + length - last) % length;
                played += step < length / 2 ? step : int64_t(step) - length;
                last = now;
            }
            SoundFrameTick(*m, settings, host);
            if (frames == 0) last = sound.streamPosition(AyStream);
        }
        SoundRelease(*m, host);
        const double expected = c.ayClock / (16 * 251);
        const Tone tone = longestTone(ReadRawSamples(file), sound.deviceRate(), 0, 4);
        EXPECT_NEAR(tone.hz, expected, expected * 0.0005) << ModelName(c.model);
        EXPECT_GT(tone.seconds, 0.5) << ModelName(c.model); // unbroken by an underrun
    }
}

TEST(SdlSoundE2e, WithSoundOffTheEmulationOpensNothing) {
    for (const int on : {0, 1}) {
        SCOPED_TRACE(on ? "sound on" : "sound off");
        ScratchDir dir;
        const auto file = dir.path / "out.raw";
        UseAudioDriver("disk", file);
        SdlSound sound;
        const Host host = SoundHost(sound);
        auto m = std::make_unique<MachineState>();
        Settings settings;
        settings.bSound = on;
        InputState input;
        ProgramParts parts{*m, settings, host, input};
        {
            Emulation e(*m, settings, host, StandardFrameSteps(parts));
            StartEmulation(e, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            EXPECT_EQ(sound.deviceOpen(), on != 0);
            StopEmulation(e);
        }
        const SdlSoundStatistics st = sound.statistics();
        EXPECT_EQ(st.deviceOpens > 0, on != 0);
        EXPECT_EQ(st.callbacks > 0, on != 0);
        EXPECT_EQ(std::filesystem::exists(file), on != 0);
    }
}

// The rate correction starts from the device's clock. SDL's dummy driver
// keeps time by sleeping 10 ms for each buffer; buffers of 489 frames
// (10.19 ms) make it play a little fast, by as much as the sleeps are prompt.
TEST(SdlSoundE2e, TheDeviceClockIsMeasuredAgainstTheSteadyClock) {
    UseAudioDriver("dummy");
    SdlSound sound;
    sound.bufferFrames = 489;
    ASSERT_TRUE(sound.openDevice());
    ASSERT_TRUE(sound.createStream(0, 27300, 12 * 547));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto begun = std::chrono::steady_clock::now();
    const uint64_t before = sound.statistics().callbacks;
    std::this_thread::sleep_for(std::chrono::seconds(6));
    const SdlSoundStatistics st = sound.statistics();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    const double clock = double(st.callbacks - before) * 489 / sound.deviceRate() / seconds;
    EXPECT_NE(st.deviceClock, 1.0) << "not measured";
    EXPECT_NEAR(st.deviceClock, clock, 0.004);
    sound.releaseStream(0);
}

} // namespace
} // namespace quib::test
