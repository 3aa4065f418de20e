// Fast-forward and rewind on the emulation thread: held, fast-forward runs
// as fast as the host allows, silent and showing at most a display's worth
// of frames, and on release the set speed returns; rewind steps back at the
// set speed, silently.
#include <gtest/gtest.h>

#include <functional>

#include "run/emulation_thread.h"
#include "tests/run/emulation_fixture.h"

namespace quib::test {
namespace {

struct Counts {
    std::atomic<int> quietSound{0}, shown{0}, unseen{0}, back{0}, typed{0};
};

// Counting steps on the fixture's clock, the rewind and fast-forward ones
// among them, and `atFrame` called after each frame run or stepped back.
struct Rig {
    EmulationFixture f;
    Counts counts;
    std::function<void(Emulation&, int frame)> atFrame;
    int cycles = 0;

    Emulation& make() {
        FrameSteps s;
        s.context = this;
        static auto rig = [](void* c) -> Rig& { return *static_cast<Rig*>(c); };
        s.soundPause = [](void* c) { ++rig(c).f.soundPauses; };
        s.soundResume = [](void* c) { ++rig(c).f.soundResumes; };
        s.showStatistics = [](void* c, const EmulationStatistics& st) {
            Rig& r = rig(c);
            r.f.shown.push_back({r.cycles, r.f.clock.ms(), st});
        };
        s.soundStep = [](void* c) { rig(c).f.clock.now += rig(c).f.soundUs; };
        s.quietSoundStep = [](void* c) {
            ++rig(c).counts.quietSound;
            rig(c).f.clock.now += rig(c).f.soundUs;
        };
        s.videoStep = [](void* c) { ++rig(c).counts.shown; };
        s.unseenVideoStep = [](void* c) { ++rig(c).counts.unseen; };
        s.typingStep = [](void* c) { ++rig(c).counts.typed; };
        s.runFrame = [](void* c) { rig(c).frameDone(false); };
        s.stepBack = [](void* c) {
            rig(c).frameDone(true);
            return true;
        };
        f.emulation = std::make_unique<Emulation>(*f.m, f.settings, f.clock.host(), s);
        return *f.emulation;
    }
    void frameDone(bool back) {
        f.clock.now += f.runUs;
        if (back) ++counts.back;
        ++cycles;
        if (atFrame) atFrame(*f.emulation, cycles);
    }
    void run() {
        Emulation& e = f.emulation ? *f.emulation : make();
        StartEmulationThread(e);
        e.thread.join();
    }
    // Frames per second in each second the statistics showed.
    std::vector<uint64_t> rates() const {
        std::vector<uint64_t> r;
        for (const auto& s : f.shown) r.push_back(s.statistics.frames);
        return r;
    }
};

TEST(FastForward, RunsAsFastAsTheHostAllowsSilentlyThenTheSetSpeedReturns) {
    Rig r;
    r.f.runUs = 2000; // the host manages about 500 frames a second
    uint64_t fastStart = 0, fastEnd = 0;
    int shownWhileFast = 0;
    r.atFrame = [&](Emulation& e, int frame) {
        if (frame == 100) e.fastForward = true, fastStart = r.f.clock.now;
        if (frame == 1600) {
            e.fastForward = false, fastEnd = r.f.clock.now;
            shownWhileFast = r.counts.shown;
        }
        if (frame == 1850) e.stopRequest = true;
    };
    r.run();
    const std::vector<uint64_t> rates = r.rates();
    ASSERT_GE(rates.size(), 7u);
    int fastSeconds = 0, setSeconds = 0;
    for (size_t i = 0; i < r.f.shown.size(); ++i) {
        const EmulationStatistics& st = r.f.shown[i].statistics;
        if (st.fastForward) {
            ++fastSeconds;
            if (i > 2) {
                EXPECT_GT(st.frames, 400u) << "second " << i;
            }
        } else if (r.f.shown[i].ms * 1000 > fastEnd + 1000000) {
            ++setSeconds; // a whole second after the release: the set speed
            EXPECT_NEAR(double(st.frames), 50, 1) << "second " << i;
        }
    }
    EXPECT_GE(fastSeconds, 2);
    EXPECT_GE(setSeconds, 2);
    // Silent throughout, heard again after: one pause, and the resume of the
    // start-up plus the one at the release.
    EXPECT_EQ(r.f.soundPauses, 1);
    EXPECT_EQ(r.f.soundResumes, 2);
    EXPECT_GE(r.counts.quietSound, 1499);
    // At most one frame shown per display refresh while fast.
    const uint64_t fastMs = (fastEnd - fastStart) / 1000;
    EXPECT_LE(uint64_t(shownWhileFast - 99), fastMs / kFastForwardShowMs + 2);
    EXPECT_GT(r.counts.unseen, 1000);
}

TEST(Rewind, StepsBackAtTheSetSpeedSilentlyAndTypesNothing) {
    Rig r;
    r.f.runUs = 1000;
    r.atFrame = [&](Emulation& e, int frame) {
        if (frame == 50) e.rewinding = true;
        if (frame == 250) e.rewinding = false;
        if (frame == 300) e.stopRequest = true;
    };
    r.run();
    EXPECT_EQ(r.counts.back, 200);
    EXPECT_EQ(r.counts.typed, 100);
    EXPECT_EQ(r.counts.quietSound, 200);
    EXPECT_EQ(r.counts.unseen, 0); // every frame going back is shown
    for (const auto& s : r.f.shown) EXPECT_NEAR(double(s.statistics.frames), 50, 1);
    EXPECT_EQ(r.f.soundPauses, 1);
}

} // namespace
} // namespace quib::test
