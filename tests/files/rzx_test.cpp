// RZX recordings: what quib records it plays back frame for frame; rollback,
// resets, recordings out of step or cut short; files as the format has them.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "automation/typing.h"
#include "disk/disk_image.h"
#include "files/rzx_file.h"
#include "files/rzx_player.h"
#include "files/rzx_recorder.h"
#include "files/szx.h"
#include "files/zlib_stream.h"
#include "run/history.h"
#include "tests/files/snapshot_fixture.h"
#include "tests/scratch_dir.h"

namespace quib::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Where two runs of frame hashes part, for the failure message.
std::string firstDifference(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
    // Frames are numbered from 1 in the message. When one run is a prefix of the other, the
    // reported frame is the first one past the shorter run.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
           ", first difference at frame " + std::to_string(i + 1);
}
// Compares the whole vectors, so lengths must match as well as hashes.
#define EXPECT_SAME_FRAMES(a, b) EXPECT_TRUE((a) == (b)) << firstDifference((a), (b))

// The picture of the frame just run (screen memory, the copy the display
// draws from, border) and the AY registers.
uint64_t frameHash(const MachineState& m) {
    // A 64-bit hash that XORs in each byte and then multiplies; any change to a mixed byte changes
    // the result.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    // Both the screen memory in use and the snapshot copy the display draws from are mixed, so a
    // recording that changes when lines are copied is caught even if memory agrees.
    mix(m.displayedScreen(), kScreenBytes);
    mix(m.snapshot.pixels.data(), m.snapshot.pixels.size());
    mix(m.snapshot.attributes.data(), m.snapshot.attributes.size());
    const uint8_t border = BorderColour(m);
    mix(&border, 1);
    mix(m.ports.ay.data(), m.ports.ay.size());
    return h;
}

// A machine being recorded: every frame it runs is hashed.
struct Take {
    std::unique_ptr<MachineState> m;
    ScratchDir dir;
    std::filesystem::path path = dir.path / "take.rzx";
    std::vector<uint64_t> hashes;
    std::array<uint8_t, 16> firstAy{};
    bool ayChanged = false;

    // Recording starts before any frame is run. The AY registers are taken at this point so that
    // ayChanged reports whether any recorded frame moved them.
    explicit Take(std::unique_ptr<MachineState> machine) : m(std::move(machine)) {
        StartRzxRecording(*m, path);
        firstAy = m->ports.ay;
    }
    void frame() {
        RunMachineFrame(*m);
        hashes.push_back(frameHash(*m));
        ayChanged = ayChanged || m->ports.ay != firstAy;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void type(const char* text) {
        std::vector<KeyChord> chords;
        std::string error;
        ASSERT_TRUE(ParseKeys(text, chords, error)) << error;
        // Every frame the typing runs goes through frame(), so key presses are both recorded and
        // hashed.
        TypeKeys(*m, chords, {}, [this](MachineState&) { frame(); });
    }
    Bytes finish() {
        EXPECT_TRUE(FinishRzxRecording(*m));
        return ReadBytes(path);
    }
};

// Plays `file` on a machine configured as another model (contention on, as
// where it was recorded: it decides when each screen line is copied and
// whether an EI comes in time for the INT), hashing every frame.
std::vector<uint64_t> play(const Bytes& file, RzxPlayState expected,
                           std::string* message = nullptr) {
    // The 48K configuration differs from most recorded models, so the model must come from the
    // recording's snapshot.
    auto m = PoweredOn(Model48K);
    m->bSlowMemory = true;
    SelectHandlerSet(*m, true);
    std::string problem;
    EXPECT_TRUE(StartRzxPlayback(*m, file, problem)) << problem;
    if (!m->rzxPlayer) return {};
    // Keeps the player alive after the machine drops it, so its final state and message can still
    // be read.
    const std::shared_ptr<RzxPlayer> player = m->rzxPlayer;
    std::vector<uint64_t> hashes;
    // Runs until playback detaches the player; the 100000-frame cap keeps a player that never ends
    // from hanging the test.
    while (m->rzxPlayer && hashes.size() < 100000) {
        RunMachineFrame(*m);
        hashes.push_back(frameHash(*m));
    }
    EXPECT_EQ(player->state.load(), expected) << player->message;
    if (message) *message = player->message;
    // One more frame must run after playback stops, for every end state.
    RunMachineFrame(*m); // the machine is the user's now, and runs on
    return hashes;
}

TEST(Rzx, PlaybackShowsEveryRecordedFrame48K) {
    Take take(Booted(Model48K));
    take.type("10 border 1: beep .1,0: go to 10\nrun\n");
    take.frames(300); // a rollback snapshot lies in here
    take.type("{SPACE}");
    take.frames(20);
    const Bytes file = take.finish();
    EXPECT_SAME_FRAMES(play(file, RzxPlayState::Finished), take.hashes);
}

TEST(Rzx, PlaybackShowsEveryRecordedFrame128WithAy) {
    auto m = Booted(Model128);
    Take take(std::move(m));
    take.type("{CS+6}\n"); // 128 BASIC from the menu
    take.frames(30);
    take.type("play \"cdefgabCDEFGAB\"\n");
    take.frames(200);
    const Bytes file = take.finish();
    EXPECT_TRUE(take.ayChanged) << "the AY registers are in the hashes, and they moved";
    EXPECT_SAME_FRAMES(play(file, RzxPlayState::Finished), take.hashes);
}

TEST(Rzx, PlaybackShowsEveryRecordedFramePlus3ReadingADisk) {
    auto m = Booted(ModelPlus3);
    Bytes disk = ReadBytes(CorpusPath("software/msnampac_a358e68.dsk"));
    AttachMemoryImage(m->diskState, 0, disk);
    Take take(std::move(m));
    take.type("\n"); // the menu's loader boots the disk
    take.frames(400);
    // Bit 3 of the +3 paging port shows the disk motor ran during the take.
    EXPECT_NE(take.m->ports.pagingPlus3 & 0x08, 0) << "the disk motor ran";
    const Bytes file = take.finish();
    EXPECT_SAME_FRAMES(play(file, RzxPlayState::Finished), take.hashes);
}

TEST(Rzx, AResetStartsANewSnapshotAndPlaysThrough) {
    Take take(Booted(Model48K));
    take.type("p 1\n");
    take.frames(10);
    ResetCommand(*take.m);
    take.frames(120);
    const Bytes file = take.finish();
    RzxRecording rec;
    ASSERT_EQ(ParseRzx(file, rec), RzxParseResult::Ok);
    // The reset adds a second snapshot after the boot one, and playback crosses it without a gap.
    EXPECT_EQ(rec.snapshots.size(), 2u);
    EXPECT_SAME_FRAMES(play(file, RzxPlayState::Finished), take.hashes);
}

TEST(Rzx, RollbackReturnsToTheLatestPointAndDropsWhatFollowed) {
    Take take(Booted(Model48K));
    take.frames(int(kRzxRollbackFrames));
    const Bytes atPoint = BuildSzx(*take.m);
    // After exactly kRzxRollbackFrames frames the recorder holds its rollback point, which the SZX
    // taken just above must match after rolling back.
    take.frame(); // the rollback point is taken before this frame
    take.type("p 12345\n");
    take.frames(30);
    ASSERT_TRUE(RollBackRzx(*take.m));
    EXPECT_EQ(take.m->rzxRecorder->framesRecorded.load(), kRzxRollbackFrames);
    EXPECT_TRUE(BuildSzx(*take.m) == atPoint) << "the machine is as it was at the point";
    // The frames after the point are dropped from the recording, so the expected hashes are cut to
    // match.
    take.hashes.resize(kRzxRollbackFrames);
    take.type("p 9\n");
    take.frames(10);
    const Bytes file = take.finish();
    EXPECT_SAME_FRAMES(play(file, RzxPlayState::Finished), take.hashes);
}

TEST(Rzx, ARewindTakesTheRecordingBackToTheFrameShown) {
    // Back to frame 240, across the rollback point at frame 250, and on
    // with other keys: the recording plays what the user finally did.
    Take take(Booted(Model48K));
    MachineHistory history;
    SetHistoryDepth(history, 60);
    CaptureFrame(history, *take.m);
    auto frame = [&](MachineState&) {
        take.frame();
        CaptureFrame(history, *take.m);
    };
    std::vector<KeyChord> chords;
    std::string error;
    ASSERT_TRUE(ParseKeys("10 border 2: beep .1,0: go to 10\nrun\n", chords, error)) << error;
    TypeKeys(*take.m, chords, {}, frame);
    while (take.hashes.size() < 300) frame(*take.m);
    ASSERT_GT(take.hashes.size(), kRzxRollbackFrames);
    // 300 frames minus 240 kept gives 60 steps back, all of the history's depth. Each step back in
    // history is paired with a one-frame rewind of the recorder.
    const size_t kept = 240, back = take.hashes.size() - kept;
    for (size_t n = 0; n < back; ++n) {
        ASSERT_TRUE(StepBack(history, *take.m));
        ASSERT_TRUE(RewindRzxRecording(*take.m, 1));
    }
    take.hashes.resize(kept);
    EXPECT_EQ(take.m->rzxRecorder->framesRecorded.load(), kept);
    ASSERT_TRUE(ParseKeys("{SPACE}", chords, error)) << error;
    TypeKeys(*take.m, chords, {}, [&](MachineState&) { take.frame(); });
    take.frames(20);
    const Bytes file = take.finish();
    EXPECT_SAME_FRAMES(play(file, RzxPlayState::Finished), take.hashes);
}

// A recording whose frames do not match the machine stops in the frame
// where it parts, names it, and leaves a running machine.
TEST(Rzx, OutOfStepRecordingsStopAtTheirFrame) {
    Take take(Booted(Model48K));
    take.frames(40);
    const Bytes file = take.finish();
    RzxRecording rec;
    ASSERT_EQ(ParseRzx(file, rec), RzxParseResult::Ok);
    // Frame index 20 is damaged, so at least 21 frames must exist.
    ASSERT_GT(rec.inputs[0].frames.size(), 20u);
    struct Case {
        const char* what;
        void (*damage)(RzxFrame&);
        const char* says;
    };
    const Case cases[] = {
        {"a read missing", [](RzxFrame& f) { --f.readCount; }, "more often than recorded"},
        {"a read too many", [](RzxFrame& f) { ++f.readCount; }, "less often than recorded"},
        {"far too many fetches", [](RzxFrame& f) { f.fetches = 0xFFFF; }, "more instructions"},
    };
    for (const Case& c : cases) {
        RzxRecording bad = rec;
        RzxFrame& f = bad.inputs[0].frames[20];
        ASSERT_GT(f.readCount, 0) << "the ROM reads the keyboard every frame";
        c.damage(f);
        // A repeat marker would carry the damage on; keep the next frame's reads its own.
        bad.inputs[0].values.push_back(0);
        std::string message;
        const std::vector<uint64_t> played = play(BuildRzx(bad), RzxPlayState::OutOfStep, &message);
        // Frame index 20 is the 21st: playback shows the frame in which it went out of step, then
        // stops, and its message counts frames from 1.
        EXPECT_EQ(played.size(), 21u) << c.what;
        EXPECT_NE(message.find("frame 21"), std::string::npos) << c.what << ": " << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
    }
}

TEST(Rzx, ARecordingCutShortPlaysWhatItHoldsAndSaysWhere) {
    Take take(Booted(Model48K));
    take.type("p 1234567890\n"); // reads that differ from frame to frame
    take.frames(10);
    const Bytes file = take.finish();
    const size_t frames = take.hashes.size();
    // One cut lands in the last byte and one 30 bytes earlier; either way the parse flags
    // truncation, and playback shows a prefix of the take, then names the last frame it held.
    for (size_t keep : {file.size() - 1, file.size() - 30}) {
        const Bytes cut(file.begin(), file.begin() + long(keep));
        RzxRecording rec;
        ASSERT_EQ(ParseRzx(cut, rec), RzxParseResult::Ok);
        EXPECT_TRUE(rec.truncated);
        std::string message;
        const std::vector<uint64_t> played = play(cut, RzxPlayState::OutOfStep, &message);
        ASSERT_LE(played.size(), frames);
        EXPECT_TRUE(std::equal(played.begin(), played.end(), take.hashes.begin()));
        EXPECT_NE(message.find("cut short after frame " + std::to_string(played.size())),
                  std::string::npos)
            << message;
    }
}

// ---- the file format ---------------------------------------------------------

struct RzxBuilder {
    // "RZX!" followed by version bytes. Byte 4 is the major version: the refused "major version 1"
    // case changes only it.
    Bytes f = {'R', 'Z', 'X', '!', 0, 13, 0, 0, 0, 0};
    RzxBuilder& block(uint8_t id, const Bytes& body) {
        // A block's length counts its own 5-byte id-and-length header.
        const uint32_t n = uint32_t(body.size() + 5);
        f.insert(f.end(), {id, uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
        f.insert(f.end(), body.begin(), body.end());
        return *this;
    }
    RzxBuilder& snapshot(const Bytes& szx, uint32_t flags = 0) {
        // The body holds a flags word, the "SZX" extension, the 32-bit data length, then the data.
        // RefusesWhatItCannotPlay shows that flag 1 makes the snapshot external and flag 2 makes
        // it compressed.
        Bytes body = {uint8_t(flags), 0, 0, 0, 'S', 'Z', 'X', 0};
        const uint32_t n = uint32_t(szx.size());
        body.insert(body.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
        body.insert(body.end(), szx.begin(), szx.end());
        return block(0x30, body);
    }
    RzxBuilder& input(uint32_t frames, const Bytes& data, uint32_t flags = 0) {
        Bytes body = {
            uint8_t(frames), uint8_t(frames >> 8), 0, 0, 0, 0, 0, 0, 0, uint8_t(flags), 0, 0, 0};
        body.insert(body.end(), data.begin(), data.end());
        return block(0x80, body);
    }
};

TEST(RzxFile, ReadsRepeatMarkersSecurityBlocksAndCreator) {
    auto m = Booted(Model48K);
    const Bytes szx = BuildSzx(*m);
    Bytes creator(24, 0);
    std::memcpy(creator.data(), "Peer", 4);
    // Bytes 20 and 22 become the "1.2" after the creator's name.
    creator[20] = 1, creator[22] = 2;
    // Each frame holds a 16-bit fetch count and a 16-bit read count, then that many reads. A count
    // of 0xFFFF repeats the previous frame's reads, so frame 2 reads 0xAA and 0xBB again.
    const Bytes frames = {100, 0, 2,    0,    0xAA, 0xBB, // two reads
                          90,  0, 0xFF, 0xFF,             // the same again
                          80,  0, 0,    0};               // none
    RzxBuilder b;
    // The 0x20 and 0x21 blocks surround the data without stopping the parse.
    b.block(0x10, creator).block(0x20, Bytes(8, 0)).snapshot(szx).input(3, frames);
    b.block(0x21, Bytes(30, 0));
    RzxRecording rec;
    ASSERT_EQ(ParseRzx(b.f, rec), RzxParseResult::Ok);
    EXPECT_EQ(rec.creator, "Peer 1.2");
    ASSERT_EQ(rec.inputs.size(), 1u);
    const RzxInputBlock& in = rec.inputs[0];
    ASSERT_EQ(in.frames.size(), 3u);
    EXPECT_EQ(in.frames[1].fetches, 90);
    EXPECT_EQ(in.frames[1].readCount, 2);
    EXPECT_EQ(in.values[in.frames[1].firstValue + 1], 0xBB);
    EXPECT_EQ(in.frames[2].readCount, 0);

    // Written again (compressed), it reads the same.
    RzxRecording again;
    // BuildRzx writes the recording compressed, and it parses back to the same frames and snapshot
    // bytes.
    ASSERT_EQ(ParseRzx(BuildRzx(rec), again), RzxParseResult::Ok);
    ASSERT_EQ(again.inputs[0].frames.size(), 3u);
    EXPECT_EQ(again.inputs[0].frames[1].readCount, 2);
    EXPECT_EQ(again.snapshots[0].bytes, szx);
}

TEST(RzxFile, RefusesWhatItCannotPlay) {
    auto m = Booted(Model48K);
    const Bytes szx = BuildSzx(*m);
    struct Case {
        const char* what;
        Bytes file;
        RzxParseResult result;
    };
    const std::vector<Case> cases = {
        {"another signature", Bytes{'R', 'Z', 'Y', '!', 0, 13, 0, 0, 0, 0}, RzxParseResult::NotRzx},
        {"major version 1", Bytes{'R', 'Z', 'X', '!', 1, 13, 0, 0, 0, 0}, RzxParseResult::NotRzx},
        {"a snapshot in a file of its own",
         RzxBuilder().snapshot({1, 2, 3, 4, 'g', '.', 's', 'z', 'x', 0}, 1).f,
         RzxParseResult::External},
        {"encrypted frames", RzxBuilder().snapshot(szx).input(1, {1, 0, 0, 0}, 1).f,
         RzxParseResult::Protected},
        {"a block length below its header",
         [] {
             RzxBuilder b;
             b.f.insert(b.f.end(), {0x10, 3, 0, 0, 0});
             return b.f;
         }(),
         RzxParseResult::Damaged},
        {"a snapshot cut short",
         [&] {
             Bytes f = RzxBuilder().snapshot(szx).f;
             f.resize(f.size() - 10);
             return f;
         }(),
         RzxParseResult::Damaged},
        {"a compressed snapshot that does not inflate",
         RzxBuilder().snapshot({0x78, 0xDA, 1, 2, 3}, 2).f, RzxParseResult::Damaged},
        {"more frames than the block has bytes",
         RzxBuilder().snapshot(szx).input(50, {1, 0, 0, 0}).f, RzxParseResult::Damaged},
        {"a frame's reads past its block",
         RzxBuilder().snapshot(szx).input(1, {1, 0, 9, 0, 1}).input(0, {}).f,
         RzxParseResult::Damaged},
    };
    for (const Case& c : cases) {
        RzxRecording rec;
        EXPECT_EQ(ParseRzx(c.file, rec), c.result) << c.what;
        // Every refusal must leave a 128 target as it was: same model, same memory, no player, and
        // a non-empty problem text.
        auto target = Booted(Model128);
        const auto memory = target->memory.store.bytes;
        std::string problem;
        EXPECT_FALSE(StartRzxPlayback(*target, c.file, problem)) << c.what;
        EXPECT_FALSE(problem.empty()) << c.what;
        EXPECT_EQ(target->model, Model128) << c.what;
        EXPECT_TRUE(target->memory.store.bytes == memory) << c.what;
        EXPECT_FALSE(target->rzxPlayer) << c.what;
    }
}

} // namespace
} // namespace quib::test
