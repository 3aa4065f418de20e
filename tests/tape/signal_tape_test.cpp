// PZX, CSW and WAV tapes: the signal each gives (levels as the file says,
// repeats, long pulses, stops, polarity), what the browser lists and the
// Properties show, and files whose headers lie, refused at the door.
#include <gtest/gtest.h>

#include "files/tape_details.h"
#include "tape/auto_load.h"
#include "tests/files/notice_log.h"
#include "tests/scratch_dir.h"
#include "tests/tape/recording_fixture.h"
#include "tests/tape/tape_fixture.h"

namespace quib::test {
namespace {

// A machine that only plays a signal tape, read at every T-state.
struct SignalDeck {
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();

    // Resets the chosen model, inserts the file as a signal tape of the given format and starts
    // the player; the expectation flags a refused insert without stopping the constructor.
    SignalDeck(SignalFormat format, const Bytes& file, MachineModel model = Model48K) {
        m->iZXModel = m->model = model;
        ResetMachine(*m);
        EXPECT_TRUE(InsertSignalTapeFile(*m, format, PaddedBytes::CopyOf(file)));
        TzxPlayerStart(*m, false);
    }
    // Puts the clock at t (cut to 32 bits) and reads the EAR port through the player; bit 6 of the
    // result is the tape level.
    int level(int64_t t) {
        m->cpu.tstate = uint32_t(t);
        return (TzxPlayerRead(*m, 0) >> 6) & 1;
    }
    // Every change from `from` until the tape stops or `until`.
    std::vector<Edge> record(int64_t from, int64_t until) {
        // The first entry is the level at from, whatever it is; after that an entry is added only
        // on a change, and since every T-state is sampled each edge time is exact. The loop ends
        // at until or when the player stops, whichever comes first.
        std::vector<Edge> edges{{from, level(from)}};
        for (int64_t t = from + 1; t < until && m->tape.player.playing; ++t) {
            const int l = level(t);
            if (l != edges.back().level) edges.push_back({t, l});
        }
        return edges;
    }
};

TEST(PzxPlayer, LevelsAreTheFilesOwnSoABlockAtTheSameLevelMakesNoEdge) {
    PzxFile f;
    f.header({"t"});
    f.pulses({{1, 1000}, {1, 2000}});                     // low, then high
    f.data({0x00}, true, 300, {500, 500}, {900, 900}, 1); // starts high: no edge at 3000
    f.pause(4000, false);
    SignalDeck d(SignalFormat::Pzx, f.bytes);
    const std::vector<Edge> edges = d.record(0, 100000);
    // The pulse block is low from 0 to 1000 and high to 3000. The data block's single zero bit is
    // two 500 pulses starting high (high to 3500, low to 4000), its 300 tail is high to 4300, and
    // the pause is low.
    const std::vector<Edge> expected = {{0, 0}, {1000, 1}, {3500, 0}, {4000, 1}, {4300, 0}};
    EXPECT_EQ(edges, expected);
    EXPECT_FALSE(d.m->tape.player.playing); // the end: stopped and rewound
    EXPECT_EQ(d.m->tape.signal.pzx.block, 0u);
}

TEST(PzxPlayer, RepeatsLongPulsesAndPulsesOfNoLength) {
    PzxFile f;
    f.header({});
    // Three of 100; one of no length turns the level back; two of no length
    // leave it; a pulse of 31 bits.
    f.pulses({{3, 100}, {1, 0}, {2, 0}, {1, 0x12345}, {1, 50}});
    SignalDeck d(SignalFormat::Pzx, f.bytes);
    // Each pulse ends with a flip: the three 100s give low, high, low up to 300. The lone
    // zero-length pulse cancels the flip due at 300, and the pair cancel each other, so the level
    // stays low through the 0x12345 pulse, goes high for the last 50, then the end brings it low.
    const std::vector<Edge> edges = d.record(0, 200000);
    // The end of the tape leaves the level low.
    const std::vector<Edge> expected = {
        {0, 0}, {100, 1}, {200, 0}, {300 + 0x12345, 1}, {350 + 0x12345, 0}};
    EXPECT_EQ(edges, expected);
}

// Flag 1 stops only the 48K here; flag 0 stops the 128 as well.
TEST(PzxPlayer, StopBlocksStopTheTapeOnTheModelsTheyName) {
    for (const auto& [flags, model, stops] :
         {std::tuple{uint16_t(1), Model48K, true}, std::tuple{uint16_t(1), Model128, false},
          std::tuple{uint16_t(0), Model128, true}}) {
        SCOPED_TRACE("flags " + std::to_string(flags) + " on the " + ModelName(model));
        PzxFile f;
        f.header({});
        f.pulses({{1, 1000}});
        f.stop(flags);
        f.pulses({{1, 500}, {1, 500}});
        SignalDeck d(SignalFormat::Pzx, f.bytes, model);
        const std::vector<Edge> edges = d.record(0, 10000);
        if (stops) {
            // A stopping tape records only its starting level: playing ends at 1000 before the
            // level is seen to change.
            EXPECT_EQ(edges.size(), 1u);
            EXPECT_FALSE(d.m->tape.player.playing);
            // Play goes on after the stop, from a new time base.
            TzxPlayStop(*d.m);
            // Resuming treats the first read as the start of the rest of the tape, so the two 500
            // pulses end at 20500 and 21000.
            const std::vector<Edge> more = d.record(20000, 30000);
            const std::vector<Edge> expected = {{20000, 0}, {20500, 1}, {21000, 0}};
            EXPECT_EQ(more, expected);
        } else {
            // The level holds low across 1000 because the second pulse block starts low again, so
            // the first edge comes only at 1500.
            const std::vector<Edge> expected = {{0, 0}, {1500, 1}, {2000, 0}};
            EXPECT_EQ(edges, expected);
        }
    }
}

TEST(CswPlayer, PulsesFollowTheRateFromTheFlaggedPolarity) {
    Signal s;
    s.add(1000), s.add(2000), s.add(700);
    // 35 000 samples a second: a sample is 100 T-states. Version 2 skips its
    // header extension; version 1 starts low.
    const struct {
        const char* name;
        Bytes file;
        int first;
    } cases[] = {
        {"2.00 RLE", Csw2Of(s, 35000, false, 9), 0},
        {"2.00 Z-RLE", Csw2Of(s, 35000, true), 0},
        {"1.01 high", Csw1Of(s, 35000, true), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignalDeck d(SignalFormat::Csw, c.file);
        const std::vector<Edge> edges = d.record(0, 10000);
        // The last pulse ends the tape, which leaves the level low.
        std::vector<Edge> expected = {{0, c.first}, {1000, 1 - c.first}, {3000, c.first}};
        // Starting low, the third pulse is low and the end keeps it low, so no edge; starting
        // high, the third pulse is high and its end at 3700 drops to low.
        if (c.first == 1) expected.push_back({3700, 0});
        EXPECT_EQ(edges, expected);
        EXPECT_FALSE(d.m->tape.player.playing);
    }
}

// ---- Browser and Properties --------------------------------------------------

Bytes headerBlock(const std::string& name, uint16_t length) {
    // A type-0 header for the given name and length, without the two-byte length a TAP puts before
    // each block, since a PZX data block carries just the block's bytes.
    const Bytes tap = tapHeader(0, name, length, 10, length);
    return Bytes(tap.begin() + 2, tap.end());
}

TEST(SignalTapeList, PzxListsItsTitleBrowsePointsAndFiles) {
    PzxFile f;
    f.header({"Game", "Publisher", "Soft Co", "Year", "1984"});
    // The pilot's offset is taken before the pulses are added, because the program's entry must
    // point at its pilot and not at its data block.
    const uint32_t pilot = uint32_t(f.bytes.size());
    f.pulses({{8063, 2168}, {1, 667}, {1, 735}});
    f.data(headerBlock("hello", 300), true, 945, {855, 855}, {1710, 1710});
    f.pulses({{3223, 2168}, {1, 667}, {1, 735}});
    f.data(Bytes(302, 0xFF), true, 945, {855, 855}, {1710, 1710});
    const uint32_t browse = uint32_t(f.bytes.size());
    f.browse("Level 2");
    f.data(Bytes(52, 0x55), true, 0, {600, 600}, {1200, 1200});

    SignalTape tape;
    ASSERT_TRUE(SetSignalTape(tape, SignalFormat::Pzx, PaddedBytes::CopyOf(f.bytes)));
    const TapeBrowserList list = BuildSignalTapeList(tape);
    EXPECT_TRUE(list.tzx);
    ASSERT_EQ(list.entries.size(), 4u);
    EXPECT_EQ(list.entries[0].name, "Game");
    EXPECT_EQ(list.entries[0].info, "Publisher: Soft Co; Year: 1984");
    EXPECT_EQ(list.entries[0].offset, 0u);
    // The program starts with its pilot; its data block belongs to it.
    EXPECT_EQ(list.entries[1].type, 0);
    EXPECT_EQ(list.entries[1].name, "hello");
    EXPECT_EQ(list.entries[1].size, 300u);
    // The header's 300 is listed as the size, though its data block holds 302 bytes; the 52-byte
    // headerless block below is likewise listed as 50.
    EXPECT_EQ(list.entries[1].baud, 1350);
    EXPECT_EQ(list.entries[1].offset, pilot);
    EXPECT_EQ(list.entries[2].name, "Level 2");
    EXPECT_EQ(list.entries[2].offset, browse);
    EXPECT_EQ(list.entries[3].name, "HEADERLESS");
    EXPECT_EQ(list.entries[3].size, 50u);
    EXPECT_EQ(list.entries[3].baud, 69888 / 1800 * 50);

    // Choosing the program plays from its pilot.
    MachineState m;
    ResetMachine(m);
    ASSERT_TRUE(InsertSignalTapeFile(m, SignalFormat::Pzx, PaddedBytes::CopyOf(f.bytes)));
    // Index 1 is the hello program in the list built from the inserted tape.
    ApplyBrowserChoice(m, BuildPlayerTapeList(m.tape), 1, true);
    EXPECT_TRUE(m.tape.player.playing);
    m.cpu.tstate = 0;
    // This first read sets where play starts at T-state 0, so 2168 T-states later falls on the
    // second pilot pulse.
    TzxPlayerRead(m, 0);
    m.cpu.tstate = 2168;
    EXPECT_EQ(TzxPlayerRead(m, 0) & 0x40, 0x40); // the second pilot pulse is high
}

TEST(SignalTapeList, ARecordingIsOneSignalWithItsLength) {
    Signal s;
    s.add(3500000, 4); // four seconds
    s.add(1750000);
    SignalTape csw, wav;
    ASSERT_TRUE(SetSignalTape(csw, SignalFormat::Csw, PaddedBytes::CopyOf(Csw2Of(s, 44100, true))));
    ASSERT_TRUE(SetSignalTape(wav, SignalFormat::Wav, PaddedBytes::CopyOf(WavOf(s, {}))));
    for (const SignalTape* t : {&csw, &wav}) {
        const TapeBrowserList list = BuildSignalTapeList(*t);
        ASSERT_EQ(list.entries.size(), 1u);
        EXPECT_EQ(list.entries[0].name, "signal");
        EXPECT_EQ(list.entries[0].type, TapeEntryWaveform);
        // Four one-second pulses and a half-second one make 4.5 s of signal, listed as 4 s.
        EXPECT_EQ(list.entries[0].info, "4 s");
    }
}

TEST(SignalTapeList, PzxInfoBecomesTheFileDetails) {
    PzxInfo info;
    info.title = "Game";
    info.pairs = {{"Author", "A. Coder"}, {"Publisher", "Soft Co"}, {"Year", "1984"},
                  {"Type", "Arcade"},     {"Comment", "Side A"},    {"Price", "1.99"}};
    const FileDetails d = DetailsOfPzx(info);
    EXPECT_EQ(d.name, "Game");
    EXPECT_EQ(d.copyright, "Soft Co");
    EXPECT_EQ(d.creationDate, "1984");
    EXPECT_EQ(d.genre, "Arcade");
    // Comments start with the Comment value, then the pairs with no field of their own as "key:
    // value" lines; Price comes before Author even though Author is first in the pairs.
    EXPECT_EQ(d.comments, "Side A\nPrice: 1.99\nAuthor: A. Coder");
}

// ---- Hostile files -------------------------------------------------------------

constexpr const char* kOpenFailed = "ERROR: Unable to open file.";

// Copies the file and overwrites one byte; at() throws std::out_of_range on a bad offset, so a
// wrong index shows up as a test failure instead of a write past the end.
Bytes withByte(Bytes b, size_t at, uint8_t v) {
    b.at(at) = v;
    return b;
}
// Writes v little-endian over four bytes starting at at, on a copy of the file.
Bytes withDword(Bytes b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.at(at + size_t(k)) = uint8_t(v >> (8 * k));
    return b;
}

TEST(SignalTapeFiles, HeadersThatLieAreRefusedWithTheOpenFailureNotice) {
    Signal s;
    s.add(2168, 200);
    const Bytes pzx = PzxOfTap(tapBlock(0xFF, {1, 2, 3}), {"x"});
    const Bytes csw2 = Csw2Of(s, 44100, true);
    const Bytes wav = WavOf(s, {});
    PzxFile dataPastBlock;
    // A data block claiming 1000 bits while holding only two bytes.
    dataPastBlock.header({}).data({1, 2}, true, 0, {855}, {1710}, 1000);
    // The first 36 bytes are the RIFF header and the fmt chunk, with no data chunk after them.
    Bytes fmtOnly(wav.begin(), wav.begin() + 36);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"no-header.pzx", Bytes(pzx.begin() + 10, pzx.end())},
        {"version-2.pzx", withByte(pzx, 8, 2)},
        {"block-past-end.pzx", withDword(pzx, 4, 1000000)},
        {"bits-past-block.pzx", dataPastBlock.bytes},
        {"cut.pzx", Bytes(pzx.begin(), pzx.end() - 3)},
        {"0-hz.csw", withDword(csw2, 0x19, 0)},
        {"0-hz-v1.csw", withByte(withByte(Csw1Of(s, 22050, false), 0x19, 0), 0x1A, 0)},
        {"extension-past-end.csw", withByte(Csw2Of(s, 44100, false), 0x23, 255)},
        {"not-deflate.csw", withByte(withByte(csw2, 0x34, 0x12), 0x35, 0x34)},
        {"cut-deflate.csw", Bytes(csw2.begin(), csw2.end() - 6)},
        {"unknown-packing.csw", withByte(csw2, 0x21, 3)},
        {"version-3.csw", withByte(csw2, 0x17, 3)},
        {"no-pulses.csw", Bytes(csw2.begin(), csw2.begin() + 0x34)},
        {"0-hz.wav", withDword(wav, 24, 0)},
        {"7-khz.wav", withDword(wav, 24, 7000)},
        {"no-data.wav", fmtOnly},
        {"data-past-end.wav", withDword(wav, 40, uint32_t(wav.size()))},
        {"12-bit.wav", withByte(wav, 34, 12)},
        {"float.wav", withByte(wav, 20, 3)},
        {"lying-block-align.wav", withByte(wav, 32, 4)},
        {"no-wave.wav", withByte(wav, 8, 'X')},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.path / c.name, c.bytes);
        NoticeLog log;
        // Not booted: the open has to fail on the file alone, whatever the machine is doing.
        Spectrum sp(Model48K);
        sp.host = log.host();
        EXPECT_FALSE(sp.open((dir.path / c.name).string()));
        // rfind from position 0 can only match at the start, so this checks that the one notice
        // begins with the open-failure text.
        EXPECT_EQ(log.only().rfind(kOpenFailed, 0), 0u) << log.only();
        // A refused file must leave no signal tape behind.
        EXPECT_FALSE(SignalTapePresent(sp.m->tape.signal));
    }
}

} // namespace
} // namespace quib::test

namespace quib::test {
namespace {

TEST(SignalTapeFiles, AContainerKeepsAPzxTapesDetailsButNotTheTape) {
    // Like a TZX, a signal tape is no TAP record: the container stores the
    // TAP tape only, and the details the PZX gave.
    ScratchDir dir;
    const std::filesystem::path pzx = dir.path / "game.pzx";
    WriteFile(pzx, PzxOfTap(tapBlock(0xFF, {1, 2, 3}), {"Game", "Publisher", "Soft Co"}));
    Spectrum s(Model48K);
    ASSERT_TRUE(s.open(pzx.string()));
    EXPECT_TRUE(SignalTapePresent(s.m->tape.signal));
    EXPECT_EQ(s.files.details.name, "Game");
    EXPECT_EQ(s.files.details.copyright, "Soft Co");
    FileContext c{*s.m, s.host, s.settings, s.files, {}};
    const std::string zxs = (dir.path / "game.zxs").string();
    // Saving as .zxs while the PZX is inserted.
    ASSERT_TRUE(SaveFileAs(c, zxs, 0));

    Spectrum t(Model48K);
    ASSERT_TRUE(t.open(zxs));
    EXPECT_FALSE(SignalTapePresent(t.m->tape.signal));
    // With no TAP tape ever filled, the reopened container has no tape to insert, only the
    // details.
    EXPECT_FALSE(t.m->tape.tapeLoaded);
    EXPECT_EQ(t.files.details.name, "Game");
}

} // namespace
} // namespace quib::test
