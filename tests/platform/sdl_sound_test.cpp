// The SDL sound device through SDL's disk driver, which writes exactly what
// the callback mixed to a file, and a driver that does not exist.
#include "platform/sdl_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "machine/ports.h"
#include "machine/reset.h"
#include "sound/sound_frame.h"
#include "sound/sound_output.h"
#include "tests/platform/sdl_audio_driver.h"
#include "tests/scratch_dir.h"

namespace quib::test {
namespace {

SdlSound& SoundOf(void* context) {
    return *static_cast<SdlSound*>(context);
}

// A reset machine whose sound goes to an SdlSound on the audio driver chosen before.
struct MachineOnSdl {
    SdlSound sound;
    Host host;
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();
    Settings settings;

    explicit MachineOnSdl(MachineModel model = Model48K) {
        host.context = &sound;
        InstallSdlSound<SoundOf>(host);
        m->iZXModel = m->model = model;
        ResetMachine(*m);
    }
};

TEST(SdlSound, WithoutADeviceNothingOpensAndTheEngineRunsSilent) {
    UseAudioDriver("no-such-driver");
    MachineOnSdl rig;
    SdlSound& sound = rig.sound;
    EXPECT_FALSE(sound.openDevice());
    EXPECT_FALSE(sound.createStream(0, 27300, 6564));
    EXPECT_FALSE(sound.writeStream(0, 0, nullptr, 0));
    EXPECT_EQ(sound.streamPosition(0), 0u);

    EXPECT_FALSE(SoundAvailable(*rig.m, rig.host));
    SoundSetUp(*rig.m, rig.settings, rig.host);
    EXPECT_FALSE(rig.m->sound.output.streamsExist);
    EXPECT_FALSE(sound.deviceOpen());
}

TEST(SdlSound, TheDeviceIsHeldOnlyWhileAStreamExists) {
    ScratchDir dir;
    UseAudioDriver("disk", dir.path / "out.raw");
    SdlSound sound;
    ASSERT_TRUE(sound.openDevice()) << "the disk driver always opens";
    EXPECT_FALSE(sound.deviceOpen()) << "a probe only";
    ASSERT_TRUE(sound.createStream(0, 27300, 12 * 547));
    ASSERT_TRUE(sound.createStream(1, 27300, 12 * 547));
    EXPECT_TRUE(sound.deviceOpen());
    sound.releaseStream(0);
    EXPECT_TRUE(sound.deviceOpen());
    sound.releaseStream(1);
    EXPECT_FALSE(sound.deviceOpen());
    EXPECT_FALSE(sound.writeStream(1, 0, std::vector<uint8_t>(10).data(), 10));
}

// Plays the two streams for `seconds` and returns the device's samples.
std::vector<int16_t> Play(SdlSound& sound, const std::filesystem::path& file, double seconds) {
    sound.playStream(0, true);
    sound.playStream(1, true);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    sound.releaseStream(0);
    sound.releaseStream(1); // closes the device, so the file is complete
    return ReadRawSamples(file);
}

TEST(SdlSound, MixesBothStreamsWithTheirVolumes) {
    ScratchDir dir;
    const auto file = dir.path / "out.raw";
    UseAudioDriver("disk", file);
    SdlSound sound;
    ASSERT_TRUE(sound.openDevice());
    const uint32_t length = 12 * 547;
    for (int s : {0, 1}) ASSERT_TRUE(sound.createStream(s, 27300, length));
    // Beeper high throughout (+64) at full volume; the AY at +32, 6 dB down.
    sound.writeStream(0, 0, std::vector<uint8_t>(length, 192).data(), length);
    sound.writeStream(1, 0, std::vector<uint8_t>(length, 160).data(), length);
    sound.setStreamVolume(1, -600);
    EXPECT_EQ(sound.streamVolume(1), -600);
    const std::vector<int16_t> out = Play(sound, file, 0.3);
    ASSERT_GT(out.size(), 4800u);
    const int expected = 64 * 256 + 32 * 256 * 501 / 1000; // 10^(-6/20) = 0.501
    // The device's first buffer (10 ms) may go out before the streams play.
    const size_t skip = 480;
    const size_t steady = std::count_if(out.begin() + skip, out.end(),
                                        [&](int16_t v) { return std::abs(v - expected) <= 2; });
    EXPECT_EQ(steady, out.size() - skip);
}

// Rising crossings of zero a second in a device recording.
double Frequency(const std::vector<int16_t>& samples, uint32_t rate) {
    size_t first = 0, last = 0, rises = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (!rises++) first = i;
            last = i;
        }
    return rises > 1 ? double(rises - 1) * rate / double(last - first) : 0;
}

TEST(SdlSound, ResamplesEachStreamFromItsOwnRate) {
    const struct {
        uint32_t rate;
        double hz; // a 100-sample square wave
    } cases[] = {{27300, 273}, {21840, 218.4}, {44100, 441}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        ScratchDir dir;
        const auto file = dir.path / "out.raw";
        UseAudioDriver("disk", file);
        SdlSound sound;
        ASSERT_TRUE(sound.openDevice());
        const uint32_t length = 6000;
        std::vector<uint8_t> wave(length);
        for (uint32_t i = 0; i < length; ++i) wave[i] = (i / 50) % 2 ? 100 : 156;
        ASSERT_TRUE(sound.createStream(0, 10000, length));
        ASSERT_TRUE(sound.createStream(1, 10000, length));
        sound.setStreamRate(0, c.rate);
        sound.writeStream(0, 0, wave.data(), length);
        sound.writeStream(1, 0, std::vector<uint8_t>(length, 128).data(), length);
        const std::vector<int16_t> out = Play(sound, file, 0.5);
        EXPECT_NEAR(Frequency(out, sound.deviceRate()), c.hz, c.hz * 0.005);
    }
}

TEST(SdlSound, APausedStreamHoldsItsPlaceAndIsSilent) {
    ScratchDir dir;
    const auto file = dir.path / "out.raw";
    UseAudioDriver("disk", file);
    SdlSound sound;
    ASSERT_TRUE(sound.openDevice());
    const uint32_t length = 12 * 547;
    for (int s : {0, 1}) {
        ASSERT_TRUE(sound.createStream(s, 27300, length));
        sound.writeStream(s, 0, std::vector<uint8_t>(length, 200).data(), length);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sound.streamPosition(0), 0u) << "made stopped";
    sound.playStream(0, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sound.playStream(0, false);
    const uint32_t stopped = sound.streamPosition(0);
    EXPECT_GT(stopped, 1000u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sound.streamPosition(0), stopped);
    sound.releaseStream(0);
    sound.releaseStream(1);
    // Silence, one run of the stream's level while it played, silence again.
    const std::vector<int16_t> out = ReadRawSamples(file);
    const int16_t level = 72 * 256;
    const auto first = std::find(out.begin(), out.end(), level);
    ASSERT_NE(first, out.end());
    const auto after = std::find_if(first, out.end(), [&](int16_t v) { return v != level; });
    EXPECT_TRUE(std::all_of(out.begin(), first, [](int16_t v) { return v == 0; }));
    EXPECT_GT(after - first, 1000);
    EXPECT_NE(after, out.end());
    // The step back to silence is the one interpolated sample, if any.
    EXPECT_TRUE(
        std::all_of(std::min(after + 1, out.end()), out.end(), [](int16_t v) { return v == 0; }));
}

// The level of each side of a stereo recording: the mean distance of its
// samples from their mean, past the first buffers.
std::pair<double, double> SideLevels(const std::vector<int16_t>& out) {
    double level[2] = {}, mean[2] = {};
    const size_t skip = 4800, frames = out.size() / 2;
    if (frames <= skip) return {0, 0};
    for (size_t i = skip; i < frames; ++i)
        for (int c : {0, 1}) mean[c] += out[2 * i + c];
    for (int c : {0, 1}) mean[c] /= double(frames - skip);
    for (size_t i = skip; i < frames; ++i)
        for (int c : {0, 1}) level[c] += std::abs(out[2 * i + c] - mean[c]);
    return {level[0] / double(frames - skip), level[1] / double(frames - skip)};
}

TEST(SdlSound, TheAyInStereoPlaysEachChannelOnItsSide) {
    const struct {
        AyStereo stereo;
        int channel; // the one sounding
        int side;    // -1 left louder, 0 both alike, 1 right louder
    } cases[] = {
        {AyStereoABC, 0, -1}, {AyStereoABC, 1, 0}, {AyStereoABC, 2, 1},
        {AyStereoACB, 0, -1}, {AyStereoACB, 1, 1}, {AyStereoACB, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "arrangement " << c.stereo << " channel " << c.channel);
        ScratchDir dir;
        const auto file = dir.path / "out.raw";
        UseAudioDriver("disk", file);
        MachineOnSdl rig(Model128);
        auto& [sound, host, m, settings] = rig;
        settings.iAYStereo = c.stereo;
        SoundSetUp(*m, settings, host);
        ASSERT_TRUE(m->sound.output.rightStream);
        EXPECT_EQ(sound.deviceChannels(), 2);

        // A 440 Hz tone on the one channel, at full volume.
        const auto ay = [&](uint8_t reg, uint8_t value) {
            PortWrite(*m, 0xFFFD, reg);
            PortWrite(*m, 0xBFFD, value);
        };
        ay(uint8_t(2 * c.channel), 252);
        ay(7, uint8_t(0x3F & ~(1 << c.channel)));
        ay(uint8_t(8 + c.channel), 15);
        // A frame's sound every 20 ms, as the emulation thread hands it over.
        for (int frame = 0; frame < 25; ++frame) {
            SoundFrameTick(*m, settings, host);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        SoundRelease(*m, host); // closes the device, so the file is complete
        const auto [left, right] = SideLevels(ReadRawSamples(file));
        ASSERT_GT(left + right, 1000.0) << "the tone was heard";
        if (c.side < 0) {
            EXPECT_GT(left, 3 * right);
        } else if (c.side > 0) {
            EXPECT_GT(right, 3 * left);
        } else {
            EXPECT_NEAR(left, right, left * 0.02);
        }
    }
}

TEST(SdlSound, StereoChosenWhileRunningOpensTheDeviceWithTwoChannels) {
    ScratchDir dir;
    UseAudioDriver("disk", dir.path / "out.raw");
    MachineOnSdl rig;
    auto& [sound, host, m, settings] = rig;
    SoundSetUp(*m, settings, host);
    ASSERT_TRUE(m->sound.output.streamsExist);
    EXPECT_FALSE(m->sound.output.rightStream);
    EXPECT_EQ(sound.deviceChannels(), 1);
    // Stereo chosen while running: the next frame makes the right side's stream.
    settings.iAYStereo = AyStereoACB;
    SoundFrameTick(*m, settings, host);
    EXPECT_TRUE(m->sound.output.rightStream);
    EXPECT_EQ(sound.deviceChannels(), 2);
    settings.iAYStereo = AyMono;
    SoundFrameTick(*m, settings, host);
    EXPECT_FALSE(m->sound.output.rightStream);
    EXPECT_EQ(sound.deviceChannels(), 1);
    SoundRelease(*m, host);
}

} // namespace
} // namespace quib::test
