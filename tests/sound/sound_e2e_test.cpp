// Whole machines making sound: BASIC's BEEP through quibrun --audio, and a
// BASIC program driving the AY through its ports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "automation/typing.h"
#include "automation/wav_file.h"
#include "core/z80.h"
#include "run/start_machine.h"
#include "sound/ay.h"
#include "tests/quibrun_command.h"
#include "tests/scratch_dir.h"
#include "tests/sound/sound_rig.h"
#include "tests/sound/tone.h"

namespace quib::test {
namespace {

int runQuibrun(const std::string& arguments, std::string& output) {
    QuibrunResult r = RunQuibrun(arguments);
    output += r.out;
    return r.status;
}

TEST(SoundE2e, BeepInBasicGivesMiddleCForASecond) {
    // The ROM times BEEP's loop for a 3.5 MHz clock: middle C takes 13372
    // T-states a cycle, so the 128's faster clock sounds sharper. The WAV
    // plays the machine's own time: a frame's samples over its T-states.
    const struct {
        const char* model;
        const char* menu;    // keys that reach BASIC
        const char* command; // as typed
        unsigned keys;       // in the command
        uint32_t rate, samplesPerFrame;
        double clock;
    } cases[] = {
        {"48k", "", "{CS+SS}{SS+Z}1,0\\n", 6, 27394, 547, 3500000}, // 547 x 3500000 / 69888
        {"128", "{CS+6}\\n", "BORDER 2: BEEP 1,0\\n", 19, 27712, 554, 3546900}, // / 70908
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const auto wav = dir.path / "beep.wav";
        std::string out;
        // Boot, reach BASIC, then record from the typing of the command on.
        const int status = runQuibrun(std::string("--model ") + c.model + " --frames 150 --type '" +
                                          c.menu + "' --frames 50 --audio " + wav.string() +
                                          " --type '" + c.command + "' --frames 100",
                                      out);
        ASSERT_EQ(status, 0) << out;
        WavSound sound;
        std::string error;
        ASSERT_TRUE(ReadWav(wav, sound, error)) << error;
        EXPECT_EQ(sound.sampleRate, c.rate) << c.model;
        EXPECT_EQ(sound.channels, 1);
        EXPECT_EQ(sound.bitsPerSample, 8);
        // Every frame: 12 for each key typed, then 100.
        EXPECT_EQ(sound.samples.size(), (c.keys * 12 + 100) * c.samplesPerFrame) << c.model;

        const double expected = c.clock / 13372; // 261.7 Hz at 3.5 MHz
        const Tone tone = longestTone(sound.samples, sound.sampleRate, 160);
        EXPECT_NEAR(tone.hz, expected, expected * 0.01) << c.model;
        EXPECT_NEAR(tone.seconds, 1.0, 0.05) << c.model;
    }
}

TEST(SoundE2e, ASnapshotSavedWhileATonePlaysOpensSounding) {
    // Channel A at period 251 set from BASIC, saved, and opened by another run
    // that records from the start: 1773450 / 16 / 251 = 441.6 Hz at once.
    ScratchDir dir;
    const auto snapshot = dir.path / "tone.z80", wav = dir.path / "tone.wav";
    std::string out;
    ASSERT_EQ(runQuibrun("--model 128 --frames 150 --type '{CS+6}\\n' --frames 50 --type 'out "
                         "65533,7: out 49149,62: out 65533,0: out 49149,251: out 65533,1: out "
                         "49149,0: out 65533,8: out 49149,15: out 65533,8: out 49149,15\\n' "
                         "--frames 200 --save " +
                             snapshot.string(),
                         out),
              0)
        << out;
    ASSERT_EQ(
        runQuibrun("--open " + snapshot.string() + " --audio " + wav.string() + " --frames 100",
                   out),
        0)
        << out;
    WavSound sound;
    std::string error;
    ASSERT_TRUE(ReadWav(wav, sound, error)) << error;
    const Tone tone = longestTone(sound.samples, sound.sampleRate, 128);
    EXPECT_NEAR(tone.hz, 1773450.0 / 16 / 251, 441.6 * 0.0005);
    EXPECT_GT(tone.seconds, 1.9) << "sounding from the first frame";
}

TEST(SoundE2e, BasicOutsToTheAyPlayA440ToneOnChannelA) {
    SoundRig rig(Model128);
    MachineState& m = *rig.m;
    m.bSlowMemory = true;
    StartMachine(m);
    std::vector<uint8_t> mixed;
    std::vector<uint8_t> frame(rig.samplesPerFrame());
    auto runFrame = [&](MachineState& mm) {
        RunFrame(mm);
        const size_t before = rig.written[AyStream].size();
        rig.tick();
        if (rig.written[AyStream].size() == before) return;
        MixSoundBlocks(rig.lastBeeper().data(), rig.lastAy().data(), uint32_t(frame.size()),
                       frame.data());
        mixed.insert(mixed.end(), frame.begin(), frame.end());
    };
    auto type = [&](const char* text) {
        std::vector<KeyChord> chords;
        std::string error;
        ASSERT_TRUE(ParseKeys(text, chords, error)) << error;
        TypeKeys(m, chords, {}, runFrame);
    };
    for (int f = 0; f < 150; ++f) runFrame(m);
    type("{CS+6}\n");
    for (int f = 0; f < 50; ++f) runFrame(m);
    // Channel A alone, tone period 252: 3546900 / 2 / 16 / 252 = 440 Hz. The
    // 128's interrupt routine selects register 14 to scan the keypad, so an
    // interrupt between a select and its write sends the value there, as on
    // the real machine. This line's frame interrupt falls inside the volume's
    // pair; the second pair sets it.
    type("out 65533,7: out 49149,62: out 65533,0: out 49149,252: out 65533,1: out 49149,0: "
         "out 65533,8: out 49149,15: out 65533,8: out 49149,15\n");
    for (int f = 0; f < 80; ++f) runFrame(m);

    EXPECT_NEAR(double(m.sound.ay.toneStep[0]) / kAyCycle, 70908.0 / 554 / (32 * 252), 1e-6);
    EXPECT_EQ(m.sound.ay.toneAmp[0], kAyFullLevel);
    EXPECT_EQ(m.sound.ay.toneAmp[1] + m.sound.ay.toneAmp[2] + m.sound.ay.noiseAmp[0] +
                  m.sound.ay.noiseAmp[1] + m.sound.ay.noiseAmp[2],
              0);

    ScratchDir dir;
    const auto path = dir.path / "ay.wav";
    {
        WavWriter writer;
        std::string error;
        ASSERT_TRUE(writer.open(path, rig.m->sound.geometry.baseRate, error)) << error;
        ASSERT_TRUE(writer.append(mixed.data(), uint32_t(mixed.size())));
        ASSERT_TRUE(writer.close());
    }
    WavSound sound;
    std::string error;
    ASSERT_TRUE(ReadWav(path, sound, error)) << error;
    ASSERT_EQ(sound.samples, mixed);
    const Tone tone = longestTone(sound.samples, sound.sampleRate, 128);
    EXPECT_NEAR(tone.hz, 440, 440 * 0.01);
    EXPECT_GT(tone.seconds, 1.2) << "sounding on after the program ended";
}

} // namespace
} // namespace quib::test
