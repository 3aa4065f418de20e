// The rewind history: stepping back N frames gives exactly the machine of N
// frames before, on machines whose state moves in every part (AY music, a
// disk being read, a tape loading through the signal); the machine then runs
// on as it did the first time; the history stops at its start and forgets
// what no longer fits the media.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "disk/fdc.h"
#include "run/history.h"
#include "sound/sound_frame.h"
#include "tests/machine_rigs.h"
#include "video/video_tick.h"

namespace quib {
namespace {

const std::string kSoftware = std::string(QUIB_TESTDATA_DIR) + "/corpus/software/";

bool sameBytes(const void* a, const void* b, size_t n) {
    return std::memcmp(a, b, n) == 0;
}

// Field by field, written apart from the history's own list so that a field
// the history forgot shows here.
void ExpectSameMachine(const MachineState& a, const MachineState& b) {
    const Z80State &x = a.cpu, &y = b.cpu;
    EXPECT_EQ(x.AF, y.AF);
    EXPECT_EQ(x.BC, y.BC);
    EXPECT_EQ(x.DE, y.DE);
    EXPECT_EQ(x.HL, y.HL);
    EXPECT_EQ(x.AF_, y.AF_);
    EXPECT_EQ(x.BC_, y.BC_);
    EXPECT_EQ(x.DE_, y.DE_);
    EXPECT_EQ(x.HL_, y.HL_);
    EXPECT_EQ(x.IX, y.IX);
    EXPECT_EQ(x.IY, y.IY);
    EXPECT_EQ(x.PC, y.PC);
    EXPECT_EQ(x.SP, y.SP);
    EXPECT_EQ(x.I, y.I);
    EXPECT_EQ(x.R, y.R);
    EXPECT_EQ(x.rBit7, y.rBit7);
    EXPECT_EQ(x.IFF1, y.IFF1);
    EXPECT_EQ(x.IFF2, y.IFF2);
    EXPECT_EQ(x.IM, y.IM);
    EXPECT_EQ(x.tstate, y.tstate);
    EXPECT_EQ(x.nextEventT, y.nextEventT);
    EXPECT_EQ(x.halted, y.halted);
    EXPECT_EQ(x.WZ, y.WZ);
    EXPECT_EQ(x.Q, y.Q);

    for (int page = 0; page < kFirstRomPage; ++page)
        EXPECT_TRUE(sameBytes(a.memory.store.page(page), b.memory.store.page(page), kPageSize))
            << "RAM bank " << page;
    for (unsigned slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(a.memory.map.page[slot], b.memory.map.page[slot]) << "slot " << slot;
        // Each machine's map points into its own pages.
        EXPECT_EQ(a.memory.map.read[slot] - a.memory.store.bytes.data(),
                  b.memory.map.read[slot] - b.memory.store.bytes.data());
        EXPECT_EQ(a.memory.map.contended[slot], b.memory.map.contended[slot]);
    }
    EXPECT_EQ(a.screenOffset, b.screenOffset);

    EXPECT_EQ(a.ports.ula, b.ports.ula);
    EXPECT_EQ(a.ports.paging128, b.ports.paging128);
    EXPECT_EQ(a.ports.pagingPlus3, b.ports.pagingPlus3);
    EXPECT_EQ(a.ports.aySelect, b.ports.aySelect);
    EXPECT_EQ(a.ports.ay, b.ports.ay);
    EXPECT_EQ(a.gateArrayLatch.offset, b.gateArrayLatch.offset);
    EXPECT_EQ(a.gateArrayLatch.time, b.gateArrayLatch.time);
    EXPECT_EQ(a.events.intPending, b.events.intPending);
    EXPECT_EQ(a.video.beam.position, b.video.beam.position);

    const AyState &p = a.sound.ay, &q = b.sound.ay;
    EXPECT_EQ(p.regs, q.regs);
    EXPECT_EQ(p.toneStep, q.toneStep);
    EXPECT_EQ(p.tonePhase, q.tonePhase);
    EXPECT_EQ(p.noisePhase, q.noisePhase);
    EXPECT_EQ(p.noiseShift, q.noiseShift);
    EXPECT_EQ(p.envPos, q.envPos);
    EXPECT_EQ(p.envStepNow, q.envStepNow);
    EXPECT_EQ(p.toneAmp, q.toneAmp);
    EXPECT_EQ(a.sound.ayEventCount, b.sound.ayEventCount);
    EXPECT_EQ(a.sound.beeperHighStart, b.sound.beeperHighStart);

    const TapeState &s = a.tape, &t = b.tape;
    EXPECT_EQ(s.tap.position, t.tap.position);
    EXPECT_EQ(s.tap.remaining, t.tap.remaining);
    EXPECT_EQ(s.tzx.position, t.tzx.position);
    EXPECT_EQ(s.tapeBusy, t.tapeBusy);
    EXPECT_EQ(s.player.playing, t.player.playing);
    EXPECT_EQ(s.player.state, t.player.state);
    EXPECT_EQ(s.player.edgeTime, t.player.edgeTime);
    EXPECT_EQ(s.player.level, t.player.level);
    EXPECT_EQ(s.player.pulseCount, t.player.pulseCount);
    EXPECT_EQ(s.player.bitIndex, t.player.bitIndex);
    EXPECT_EQ(s.player.pendingPause, t.player.pendingPause);

    const FdcState &f = a.diskState.fdc, &g = b.diskState.fdc;
    EXPECT_EQ(f.phase, g.phase);
    EXPECT_EQ(f.command, g.command);
    EXPECT_EQ(f.byteCount, g.byteCount);
    EXPECT_EQ(f.byteIndex, g.byteIndex);
    EXPECT_EQ(f.sectorPosition, g.sectorPosition);
    EXPECT_EQ(f.st0, g.st0);
    EXPECT_EQ(f.result, g.result);
    EXPECT_EQ(f.step, g.step);
    EXPECT_EQ(f.stepAt, g.stepAt);
    EXPECT_EQ(f.transferAt, g.transferAt);
    EXPECT_EQ(f.now, g.now);
    EXPECT_EQ(a.diskState.clockBase, b.diskState.clockBase);
    EXPECT_EQ(f.unit[0].pcn, g.unit[0].pcn);
    EXPECT_EQ(f.unit[0].busy, g.unit[0].busy);
    for (unsigned n = 0; n < kDriveCount; ++n) {
        const DiskImage &d = a.diskState.drive[n], &e = b.diskState.drive[n];
        EXPECT_EQ(d.head, e.head) << "drive " << n;
        EXPECT_EQ(d.track.loaded, e.track.loaded);
        EXPECT_EQ(d.track.cylinder, e.track.cylinder);
        EXPECT_EQ(d.track.nextCopy, e.track.nextCopy);
        EXPECT_EQ(d.changed, e.changed);
    }

    EXPECT_EQ(a.video.border.count, b.video.border.count);
    EXPECT_TRUE(sameBytes(a.video.border.tstate.data(), b.video.border.tstate.data(),
                          sizeof(uint32_t) * a.video.border.count));
    EXPECT_EQ(a.video.flashCounter, b.video.flashCounter);
    EXPECT_EQ(a.video.FlashPhase, b.video.FlashPhase);
    EXPECT_EQ(a.snapshot.pixels, b.snapshot.pixels);
    EXPECT_EQ(a.snapshot.attributes, b.snapshot.attributes);
}

// One cycle of the emulation thread: the sound and video of the frame before
// (the AY's synthesis moves on there, the border list restarts), the frame,
// and its capture.
void Cycle(test::Spectrum& s, MachineHistory& h) {
    s.settings.bSound = 1;
    SoundFrameTick(*s.m, s.settings, s.host);
    VideoFrameTick(*s.m, s.settings, s.host);
    s.frame();
    CaptureFrame(h, *s.m);
}

// A machine that is busy in the part of it the case is about.
struct Busy {
    const char* name;
    MachineModel model;
    std::function<void(test::Spectrum&)> start;
    int settle; // frames after the start before the history begins
    // Whether the frame just run used the part: the window must have some.
    std::function<bool(const MachineState&)> active;
};

const Busy kBusyMachines[] = {
    // FOR i=0 TO 255: POKE 16384+i,i: BORDER i/37: NEXT i: GOTO 10
    {"48K running BASIC", Model48K,
     [](test::Spectrum& s) { s.type("10 fi=0{SS+F}255:oi+16384,i:bi/37:ni:g10\nr\n"); }, 20,
     [](const MachineState& m) { return m.video.border.count > 1; }},
    {"128 playing AY music", Model128,
     // Loaded through the traps; the music starts with the game.
     [](test::Spectrum& s) {
         ASSERT_TRUE(s.open(kSoftware + "impossamal128-RC2.tap"));
         s.frames(1200);
         s.type("1");
     },
     100, [](const MachineState& m) { return m.sound.ayEventCount > 0; }},
    {"+3 reading a disk", ModelPlus3,
     [](test::Spectrum& s) { ASSERT_TRUE(s.open(kSoftware + "msnampac_a358e68.dsk")); }, 40,
     [](const MachineState& m) { return !FdcIdle(m.diskState); }},
    {"48K loading a TZX through the signal", Model48K,
     [](test::Spectrum& s) { ASSERT_TRUE(s.open(kSoftware + "simple-demo.tzx")); }, 400,
     [](const MachineState& m) { return m.tape.player.playing && m.tape.player.edgeTime != 0; }},
};

TEST(History, SteppingBackGivesTheMachineOfThatFrameWhichThenRunsOnAsBefore) {
    constexpr int kWindow = 120; // frames captured
    constexpr int kBack = 75;    // frames stepped back
    for (const Busy& busy : kBusyMachines) {
        SCOPED_TRACE(busy.name);
        test::Spectrum s(busy.model, test::Rig::Booted);
        busy.start(s);
        s.frames(busy.settle);

        MachineHistory h;
        SetHistoryDepth(h, kHistoryDefaultSeconds);
        auto before = std::make_unique<MachineState>();
        int activeFrames = 0;
        for (int i = 0; i < kWindow; ++i) {
            Cycle(s, h);
            activeFrames += busy.active(*s.m);
            if (i == kWindow - 1 - kBack) CloneMachine(*before, *s.m);
        }
        EXPECT_GT(activeFrames, 0) << "the window shows nothing of what the case is about";
        ASSERT_EQ(HistoryFrames(h), uint32_t(kWindow - 1));
        auto after = std::make_unique<MachineState>();
        CloneMachine(*after, *s.m);

        ASSERT_EQ(StepBack(h, *s.m, kBack), uint32_t(kBack));
        ExpectSameMachine(*s.m, *before);
        if (HasFailure()) return;

        // Frames run again from there reach the same machine.
        for (int i = 0; i < kBack; ++i) Cycle(s, h);
        ExpectSameMachine(*s.m, *after);
        EXPECT_EQ(HistoryFrames(h), uint32_t(kWindow - 1));
    }
}

TEST(History, SteppingBackStopsAtTheOldestFrameKept) {
    test::Spectrum s(Model48K, test::Rig::Booted);
    s.type("10 fi=0{SS+F}255:oi+16384,i:bi/37:ni:g10\nr\n");
    MachineHistory h;
    SetHistoryDepth(h, kHistoryMinSeconds);
    const uint32_t depth = kHistoryMinSeconds * kHistoryFramesPerSecond;
    auto oldest = std::make_unique<MachineState>();
    // The first capture is the image alone; after depth + 40 more, the
    // oldest frame within reach is the 40th.
    for (uint32_t i = 0; i <= depth + 40; ++i) {
        s.frame();
        CaptureFrame(h, *s.m);
        if (i == 40) CloneMachine(*oldest, *s.m);
    }
    EXPECT_EQ(HistoryFrames(h), depth);
    EXPECT_EQ(StepBack(h, *s.m, depth + 100), depth);
    ExpectSameMachine(*s.m, *oldest);
    EXPECT_FALSE(StepBack(h, *s.m));
    ExpectSameMachine(*s.m, *oldest);
}

TEST(History, DepthOffKeepsNothingAndAShallowerDepthDropsTheOldest) {
    test::Spectrum s(Model48K, test::Rig::Booted);
    MachineHistory h;
    for (int i = 0; i < 5; ++i) CaptureFrame(h, *s.m); // off by default
    EXPECT_EQ(HistoryFrames(h), 0u);
    EXPECT_EQ(HistoryBytes(h), 0u);

    SetHistoryDepth(h, 20);
    for (int i = 0; i < 800; ++i) {
        s.frame();
        CaptureFrame(h, *s.m);
    }
    EXPECT_EQ(HistoryFrames(h), 799u);
    SetHistoryDepth(h, 3); // below the least depth: the least
    EXPECT_EQ(HistoryFrames(h), kHistoryMinSeconds * kHistoryFramesPerSecond);
    SetHistoryDepth(h, 0);
    EXPECT_EQ(HistoryFrames(h), 0u);
    EXPECT_FALSE(StepBack(h, *s.m));
}

TEST(History, NewMediaStartTheHistoryAfresh) {
    test::Spectrum s(Model48K, test::Rig::Booted);
    MachineHistory h;
    SetHistoryDepth(h, kHistoryDefaultSeconds);
    for (int i = 0; i < 30; ++i) {
        s.frame();
        CaptureFrame(h, *s.m);
    }
    ASSERT_EQ(HistoryFrames(h), 29u);
    // A tape inserted between frames: the frames before it cannot come back
    // with it in the deck, and stepping back says so.
    ASSERT_TRUE(s.open(kSoftware + "hello_tap_00.tap"));
    EXPECT_FALSE(StepBack(h, *s.m));
    EXPECT_EQ(HistoryFrames(h), 0u);
    for (int i = 0; i < 10; ++i) {
        s.frame();
        CaptureFrame(h, *s.m);
    }
    EXPECT_EQ(HistoryFrames(h), 9u);
    EXPECT_EQ(StepBack(h, *s.m, 100), 9u);
}

} // namespace
} // namespace quib
