// The emulation thread: its loop, statistics, pause and resume, stopping,
// start-up and the multitasking modes.
#include "run/emulation_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "machine/reset.h"
#include "tests/run/emulation_fixture.h"

namespace quib::test {
namespace {

using namespace std::chrono_literals;

// Starts the thread and waits until the fixture's stopAfter frames have run.
void runToStop(EmulationFixture& f) {
    // The join returns only when the thread ends, which needs a nonzero stopAfter or a stop from
    // elsewhere.
    Emulation& e = f.emulation ? *f.emulation : f.make();
    StartEmulationThread(e);
    e.thread.join();
}

template <typename Condition> bool waitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        // After ten seconds it reports failure instead of hanging the test.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(EmulationThread, RunsTheStepsInOrderHoldingTheLockOnlyAroundTheFrame) {
    // Runs once with both-shifts sampling on and once with it off, to check that the shift step
    // appears only when enabled.
    for (int both : {1, 0}) {
        EmulationFixture f;
        f.settings.bBothSHIFTs = both;
        f.probeLock = true;
        f.stopAfter = 2;
        runToStop(f);
        // Tape and status run with the lock free, and every later step runs under it; with
        // stopAfter 2 the cycle appears twice.
        std::vector<std::string> cycle = {"tape:free", "status:free", "sound:locked",
                                          "video:locked", "joystick:locked"};
        if (both) cycle.push_back("shift:locked");
        cycle.push_back("run:locked");
        std::vector<std::string> expected = cycle;
        expected.insert(expected.end(), cycle.begin(), cycle.end());
        EXPECT_EQ(f.logged(), expected) << "bBothSHIFTs " << both;
        // The set-up resumes the sound and shows the machine running.
        EXPECT_EQ(f.soundResumes, 1);
        EXPECT_EQ(f.runningShown, 1);
    }
}

TEST(EmulationThread, AccumulatesStepTimesAndShowsThemOnceASecond) {
    EmulationFixture f;
    f.soundUs = 2000, f.videoUs = 3000, f.joystickUs = 1000, f.runUs = 5000;
    // 160 frames at 20 ms come to 3.2 s of fake time, so exactly three one-second reports are
    // expected.
    f.stopAfter = 160; // a little over three seconds at 20 ms a frame
    runToStop(f);
    ASSERT_EQ(f.shown.size(), 3u);
    int before = 0;
    for (const auto& s : f.shown) {
        const uint64_t n = uint64_t(s.frames - before);
        before = s.frames;
        // At 20 ms a frame, a second holds 50 frames; the tolerance of 1 covers a second boundary
        // that falls mid-frame.
        EXPECT_NEAR(double(n), 50, 1);
        // Each sum holds this second's frames only: the last second's were cleared.
        const EmulationStatistics& st = s.statistics;
        EXPECT_EQ(st.counterFrequency, FakeClock::kFrequency);
        // Each frame adds 2000 µs of sound; the upper bound allows about 10 µs a frame for the
        // counter reads, each of which moves the fake clock on by readStep.
        EXPECT_TRUE(st.snd >= n * 2000 && st.snd <= n * 2010) << st.snd;
        EXPECT_TRUE(st.joy >= n * 1000 && st.joy <= n * 1010) << st.joy;
        EXPECT_TRUE(st.z80 >= n * 5000 && st.z80 <= n * 5010) << st.z80;
        // cpu covers sound, video, joystick and run together: 2000 + 3000 + 1000 + 5000 = 11000 µs
        // a frame.
        EXPECT_TRUE(st.cpu >= n * 11000 && st.cpu <= n * 11020) << st.cpu;
    }
}

TEST(EmulationThread, ShowsStatisticsAboutOnceASecondOnASlowHost) {
    EmulationFixture f;
    // At 300 ms a frame, 25 frames last 7.5 s, which leaves room for at least six reports.
    f.runUs = 300000; // three frames a second
    f.stopAfter = 25;
    runToStop(f);
    ASSERT_GE(f.shown.size(), 6u);
    for (size_t i = 1; i < f.shown.size(); ++i) {
        const uint64_t gap = f.shown[i].ms - f.shown[i - 1].ms;
        // The lower bound allows a little rounding, and the upper is one second plus one 300 ms
        // frame plus 20 ms of slack.
        EXPECT_GE(gap, 988u) << i;
        EXPECT_LE(gap, 1320u) << i; // at most one slow frame past the second
    }
}

TEST(EmulationThread, PausingTwiceThenResumingOnceRunsAgain) {
    EmulationFixture f;
    Emulation& e = f.make();
    StartEmulationThread(e);
    ASSERT_TRUE(waitFor([&] { return f.frames > 3; }));

    // Pausing blocks the thread before its next frame, so the count stays frozen during the sleep.
    PauseEmulation(e);
    EXPECT_TRUE(e.paused);
    const int atPause = f.frames;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(f.frames, atPause); // held: no frame runs
    PauseEmulation(e);            // already paused: nothing
    // The second pause leaves the sound-pause and paused-display counts at one.
    EXPECT_EQ(f.soundPauses, 1);
    EXPECT_EQ(f.pausedShown, 1);

    ResumeEmulation(e);
    EXPECT_FALSE(e.paused);
    EXPECT_TRUE(waitFor([&] { return f.frames > atPause + 3; }));
    EXPECT_EQ(f.soundResumes, 2); // the thread's set-up, then the resume
    ResumeEmulation(e);           // not paused: nothing
    EXPECT_EQ(f.soundResumes, 2);
}

TEST(EmulationThread, StopsAndJoinsWhetherRunningPausedOrDestroyed) {
    {
        EmulationFixture f;
        Emulation& e = f.make();
        StartEmulationThread(e);
        ASSERT_TRUE(waitFor([&] { return f.frames > 2; }));
        StopEmulation(e);
        EXPECT_FALSE(e.thread.joinable());
        const int atStop = f.frames;
        std::this_thread::sleep_for(10ms);
        EXPECT_EQ(f.frames, atStop);
        PauseEmulation(e); // stopped: pause and resume do nothing
        EXPECT_FALSE(e.paused);
        // No lock is left held once the thread has been stopped.
        EXPECT_TRUE(e.emulationLock.try_lock());
        e.emulationLock.unlock();
    }
    {
        // Stopping while paused releases the pause; no frame runs after it.
        EmulationFixture f;
        Emulation& e = f.make();
        StartEmulationThread(e);
        ASSERT_TRUE(waitFor([&] { return f.frames > 2; }));
        PauseEmulation(e);
        const int atPause = f.frames;
        StopEmulation(e);
        EXPECT_FALSE(e.thread.joinable());
        EXPECT_FALSE(e.paused);
        EXPECT_EQ(f.frames, atPause);
    }
    {
        // Destroyed while paused and before its set-up finished.
        EmulationFixture f;
        Emulation& e = f.make();
        // Pausing before the thread starts means destruction must both release the pause and join
        // a thread that never ran a frame.
        PauseEmulation(e);
        StartEmulationThread(e);
        f.emulation.reset();
        EXPECT_EQ(f.frames, 0);
    }
}

TEST(MultitaskingMode, SetsThePacingStyleAndRefusesHighPriority) {
    // Mode 1 is set first so a refused mode shows up as the value it left untouched: 2, 3 and 7
    // stay at 1 and Responsive, while -1 is accepted, stored as -1 and paces Responsively.
    const struct {
        int32_t mode;
        bool accepted;
        int32_t iMLTB;
        PacingStyle style;
    } cases[] = {
        {0, true, 0, PacingStyle::Smooth},      {1, true, 1, PacingStyle::Responsive},
        {2, false, 1, PacingStyle::Responsive}, {3, false, 1, PacingStyle::Responsive},
        {7, false, 1, PacingStyle::Responsive}, {-1, true, -1, PacingStyle::Responsive},
    };
    for (const auto& c : cases) {
        EmulationFixture f;
        Emulation& e = f.make();
        ASSERT_TRUE(SetMultitaskingMode(e, 1));
        EXPECT_EQ(SetMultitaskingMode(e, c.mode), c.accepted) << c.mode;
        EXPECT_EQ(GetMultitaskingMode(e), c.iMLTB) << c.mode;
        EXPECT_EQ(e.pacingStyle.load(), c.style) << c.mode;
    }
}

TEST(StartEmulation, SwitchesTheMachineOnAndStartsTheThread) {
    auto noise = std::make_unique<MachineState>();
    // The filled screen is kept for comparison: it should survive start-up only when the current
    // file fails to open.
    FillStartupScreen(*noise);
    const std::vector<uint8_t> noiseScreen(noise->displayedScreen(),
                                           noise->displayedScreen() + kScreenBytes);
    const struct {
        bool sound;
        bool fileOpens;
        int32_t iMLTB;
        PacingStyle style;
    } cases[] = {
        {true, false, 0, PacingStyle::Smooth},
        {false, true, 2, PacingStyle::Responsive}, // refused silently
    };
    for (const auto& c : cases) {
        EmulationFixture f;
        f.m->iZXModel = Model48K;
        // The model differs from iZXModel so the test can show that start-up switches the machine
        // to iZXModel.
        f.m->model = Model128;
        f.settings.bSound = c.sound;
        // Mode 2 is refused without failing the start, so the setting keeps 2 while pacing is
        // Responsive.
        f.settings.iMLTB = c.iMLTB;
        f.openFileResult = c.fileOpens;
        f.stopAfter = 1;
        Emulation& e = f.make();
        int window = 0;
        // The window's address should reach the sound set-up unchanged, and it appears in the log
        // entry.
        StartEmulation(e, &window);
        e.thread.join();

        std::vector<std::string> expected = {"joystickSetUp", "prepareFiles"};
        if (c.sound)
            expected.push_back("soundSetUp " +
                               std::to_string(reinterpret_cast<uintptr_t>(&window)));
        expected.push_back("openCurrentFile");
        EXPECT_EQ(f.logged(), expected);
        // Sound is paused once during start-up, and only when sound is on.
        EXPECT_EQ(f.soundPauses, c.sound ? 1 : 0);
        EXPECT_EQ(f.frames, 1); // the thread ran

        EXPECT_EQ(f.m->model, Model48K);
        EXPECT_EQ(f.m->memory.map.readByte(0), 0xF3); // the 48K ROM's first DI
        const std::vector<uint8_t> screen(f.m->displayedScreen(),
                                          f.m->displayedScreen() + kScreenBytes);
        EXPECT_EQ(screen == noiseScreen, !c.fileOpens);
        EXPECT_EQ(e.counterFrequency, FakeClock::kFrequency);
        EXPECT_EQ(e.pacingStyle.load(), c.style);
        EXPECT_EQ(GetMultitaskingMode(e), c.iMLTB);
    }
}

} // namespace
} // namespace quib::test
