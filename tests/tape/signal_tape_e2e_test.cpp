// PZX, CSW and WAV tapes made here from the sample software load through the
// EAR signal to the same screen as the TAP (or TZX) they were made from.
#include <gtest/gtest.h>

#include <string>

#include "tests/files/zip_fixture.h"
#include "tests/scratch_dir.h"
#include "tests/tape/recording_fixture.h"
#include "tests/tape/tape_fixture.h"

namespace quib::test {
namespace {

constexpr const char* kProgram = "software/hello_tap_00.tap";
// Caps the frames played while the player still runs, so a tape that never stops fails the test
// instead of hanging it.
constexpr int kFrameLimit = 40000;

// The screen a tape leaves once it has loaded through the traps, when the
// program it holds has run.
Bytes screenAfterTrapLoad(const char* tap) {
    Spectrum s(Model48K, Rig::Booted);
    EXPECT_TRUE(OpenCorpus(s, tap));
    // A thousand frames covers the trap load and the program's run; the HELLO WORLD check makes
    // sure the reference is the program's own output and not a screen caught mid-load.
    s.frames(1000);
    EXPECT_TRUE(s.shows("HELLO WORLD")) << s.screen();
    return s.screenBytes();
}

// Opens the file (which starts it), plays it to its end and on for two seconds.
Bytes screenAfterPlaying(const std::filesystem::path& file) {
    Spectrum s(Model48K, Rig::Booted);
    EXPECT_TRUE(s.open(file.string()));
    // Opening must start the player by itself; otherwise the loop below would end at once and
    // compare a screen from before any loading.
    EXPECT_TRUE(s.m->tape.player.playing);
    int frame = 0;
    // Stepping ends as soon as the player stops at the signal's end, and the frame count then
    // shows whether that came in time.
    for (; frame < kFrameLimit && s.m->tape.player.playing; ++frame) s.frame();
    EXPECT_LT(frame, kFrameLimit) << "the tape never ended";
    // The extra 100 frames let the loaded program run and draw after the last pulse.
    s.frames(100);
    EXPECT_FALSE(s.shows("Tape loading error")) << s.screen();
    return s.screenBytes();
}

// One generated tape: a scratch file name carrying its format's extension, and the file's bytes.
struct Made {
    const char* name;
    Bytes bytes;
};

TEST(SignalTapeE2e, EachFormatLoadsTheProgramToTheScreenItsTapGives) {
    const Bytes tap = readCorpus(kProgram);
    const Bytes expected = screenAfterTrapLoad(kProgram);
    // One EAR signal of the TAP feeds every CSW and WAV case, so those cases differ only in how
    // the signal is stored.
    const Signal signal = SignalOfTap(tap);
    // Version 2 CSWs with true are Z-RLE and with false plain RLE; the trailing 7 adds a header
    // extension the player has to step over, and 31337 is a rate that divides into no round number
    // of T-states.
    const Made cases[] = {
        {"tape.pzx", PzxOfTap(tap, {"Hello", "Author", "Tests"})},
        {"rle-v1.csw", Csw1Of(signal, 22050, true)},
        {"rle-v2.csw", Csw2Of(signal, 44100, false)},
        {"zrle-v2-extended.csw", Csw2Of(signal, 48000, true, 7)},
        {"odd-rate.csw", Csw2Of(signal, 31337, true)},
        {"tape.wav", WavOf(signal, {})},
    };
    ScratchDir dir;
    for (const Made& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.path / c.name, c.bytes);
        // Each format must reproduce the reference screen byte for byte.
        EXPECT_EQ(screenAfterPlaying(dir.path / c.name), expected);
    }
    // From a ZIP archive: its first entry the program opens.
    Bytes zip;
    // README.TXT comes before the CSW in the archive, so opening the ZIP has to pass over a text
    // entry to reach the tape.
    ZipEntryRecipe readme, tape;
    readme.name = "README.TXT", readme.content = {'h', 'i'};
    tape.name = "TAPE.CSW", tape.content = Csw2Of(signal, 44100, true);
    AppendEntry(zip, readme), AppendEntry(zip, tape);
    WriteFile(dir.path / "tape.zip", zip);
    EXPECT_EQ(screenAfterPlaying(dir.path / "tape.zip"), expected);
}

TEST(SignalTapeE2e, RecordingsLoadWhateverTheRecorderDidToThem) {
    const Bytes tap = readCorpus(kProgram);
    const Bytes expected = screenAfterTrapLoad(kProgram);
    const Signal signal = SignalOfTap(tap);
    struct Case {
        const char* name;
        Recording r;
    };
    // Builds a default Recording and applies one change, so each case below lists only what
    // differs from a clean recording.
    auto with = [](auto change) {
        Recording r;
        change(r);
        return r;
    };
    // Each case spoils the WAV one way (sample size, rate, channel layout, polarity, level shifts,
    // noise, rounded edges or speed); the last one stacks several together.
    const Case cases[] = {
        {"8-bit", with([](Recording& r) { r.bits = 8, r.rate = 22050; })},
        {"16-bit", with([](Recording& r) { r.bits = 16; })},
        {"8 kHz, 8-bit", with([](Recording& r) { r.bits = 8, r.rate = 8000; })},
        {"192 kHz", with([](Recording& r) { r.rate = 192000; })},
        {"24-bit at 96 kHz", with([](Recording& r) { r.bits = 24, r.rate = 96000; })},
        {"stereo, signal on the right",
         with([](Recording& r) { r.channels = 2, r.signalChannel = 1; })},
        {"stereo, signal on the left",
         with([](Recording& r) { r.channels = 2, r.signalChannel = 0; })},
        {"inverted", with([](Recording& r) { r.inverted = true; })},
        {"DC offset", with([](Recording& r) { r.offset = 0.45, r.amplitude = 0.3; })},
        {"slow level drift", with([](Recording& r) { r.drift = 0.4, r.fade = 0.6; })},
        {"noise",
         with([](Recording& r) { r.noise = 0.12, r.amplitude = 0.4, r.roundingSeconds = 30e-6; })},
        {"low-pass rounded", with([](Recording& r) { r.roundingSeconds = 60e-6; })},
        {"quiet", with([](Recording& r) { r.amplitude = 0.03; })},
        {"3% fast", with([](Recording& r) { r.speed = 1.03; })},
        {"3% slow", with([](Recording& r) { r.speed = 0.97; })},
        {"all at once, 8-bit", with([](Recording& r) {
             r.bits = 8, r.channels = 2, r.signalChannel = 1, r.inverted = true, r.offset = 0.1;
             r.drift = 0.1, r.noise = 0.04, r.roundingSeconds = 40e-6, r.speed = 0.97;
         })},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file name is reused, each case overwriting the previous WAV before it is
        // opened.
        const std::filesystem::path file = dir.path / "tape.wav";
        WriteFile(file, WavOf(signal, c.r));
        EXPECT_EQ(screenAfterPlaying(file), expected);
    }
}

TEST(SignalTapeE2e, ATurboLoaderLoadsFromARecordingOfItsTape) {
    // A loader of its own at 543/1086 T a bit: the picture it unpacks is the
    // one the TZX gives.
    constexpr const char* kTurbo = "software/rle-demo.tzx";
    Signal signal;
    // The turbo TZX's pulses become a plain signal to re-record; the assertion stops the test if
    // that conversion fails.
    ASSERT_TRUE(SignalOfTzx(readCorpus(kTurbo), signal));
    // The reference here is the TZX itself played through its EAR signal, not a trap load, so it
    // is the screen this loader produces.
    const Bytes expected = screenAfterPlaying(corpusPath(kTurbo));
    Recording r;
    // A milder mix of faults than the WAV cases: 2% fast, light noise, some rounding and a
    // negative offset.
    r.noise = 0.03, r.roundingSeconds = 20e-6, r.speed = 1.02, r.offset = -0.1;
    ScratchDir dir;
    WriteFile(dir.path / "turbo.wav", WavOf(signal, r));
    EXPECT_EQ(screenAfterPlaying(dir.path / "turbo.wav"), expected);
    // The same signal stored as a Z-RLE CSW at 44.1 kHz must give the same screen.
    WriteFile(dir.path / "turbo.csw", Csw2Of(signal, 44100, true));
    EXPECT_EQ(screenAfterPlaying(dir.path / "turbo.csw"), expected);
}

} // namespace
} // namespace quib::test
