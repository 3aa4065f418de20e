// The emulation thread running a real machine while another thread pauses,
// resumes, changes the machine, presses keys and moves settings, thousands of
// times. Built with ThreadSanitizer by `make test-tsan`.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <iterator>
#include <memory>
#include <thread>

#include "core/z80.h"
#include "input/joystick.h"
#include "input/key_mapping.h"
#include "platform/headless_host.h"
#include "run/emulation_thread.h"

namespace quib::test {
namespace {

struct Program {
    HeadlessHost headless{std::filesystem::path()};
    Host host = headless.host();
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();
    Settings settings;
    InputState input;
    int sharedCount = 0; // touched by both threads, only under the lock
    std::atomic<int> frames{0};

    static Program& self(void* c) { return *static_cast<Program*>(c); }

    FrameSteps steps() {
        FrameSteps s;
        s.context = this;
        s.soundStep = [](void* c) { ++self(c).sharedCount; };
        s.videoStep = [](void* c) { ++self(c).sharedCount; };
        s.joystickStep = [](void* c) {
            Program& p = self(c);
            JoystickPoll(p.input, *p.m, p.settings, p.host);
        };
        s.shiftStep = [](void* c) {
            Program& p = self(c);
            SampleShiftKeys(p.input, *p.m, p.settings, p.host);
        };
        s.runFrame = [](void* c) {
            RunFrame(*self(c).m);
            ++self(c).frames;
        };
        return s;
    }
};

TEST(EmulationThreadStress, PauseResumeKeysAndCycleChangesFromAnotherThread) {
    Program p;
    p.m->iZXModel = Model48K;
    p.m->bSlowMemory = true;
    p.settings.bJoystick = 1;
    p.settings.iJoyKeyType = JoyCursorCaps;
    p.settings.iMLTB = 1;
    const uint32_t stick = p.headless.input.addJoystick();
    JoystickSetUp(p.input, p.settings, p.host);
    Emulation e(*p.m, p.settings, p.host, p.steps());
    StartEmulation(e, nullptr);

    // Some rounds wait for a frame, so the two threads truly interleave.
    auto waitForFrame = [&p](int after) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (p.frames <= after && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return p.frames > after;
    };
    ASSERT_TRUE(waitForFrame(0));

    constexpr int kRounds = 3000;
    int framesWaitedFor = 0;
    const unsigned keys[] = {kVkA, kVkLeft, kVkNumpad8, kVkReturn, kVkAdd, kVkShift, kVkInsert};
    int pauses = 0;
    std::thread ui([&] {
        for (int i = 0; i < kRounds; ++i) {
            PauseEmulation(e);
            ++p.sharedCount;
            ++pauses;
            if (i % 64 == 0) p.m->ports.ula ^= 0x07; // the machine changes only while paused
            const int framesAtResume = p.frames;
            ResumeEmulation(e);
            if (i % 10 == 0 && waitForFrame(framesAtResume)) ++framesWaitedFor;
            const unsigned vk = keys[i % std::size(keys)];
            KeyDown(p.input, *p.m, p.settings, vk, uint32_t(i & 3));
            p.headless.input.heldModifiers = uint32_t(i & 3);
            p.settings.dwCycleMS = uint32_t(i % 3);
            if (i % 100 == 0)
                p.headless.input.queuePositions(stick, {{0, 0, 1}, {65535, 65535, 0}});
            if (i % 7 == 0) SetMultitaskingMode(e, i % 2);
            if (i % 11 == 0) p.settings.iJoyKeyType = i % 5;
            KeyUp(p.input, *p.m, p.settings, vk, uint32_t(i & 3));
            if (i % 16 == 0) std::this_thread::yield();
        }
    });
    ui.join();
    EXPECT_TRUE(waitForFrame(p.frames)); // still running
    StopEmulation(e);

    EXPECT_FALSE(e.thread.joinable());
    EXPECT_EQ(pauses, kRounds);
    EXPECT_EQ(framesWaitedFor, kRounds / 10);
    // Two steps a frame plus one a pause, none lost to a race.
    EXPECT_EQ(p.sharedCount, 2 * p.frames + kRounds);
}

} // namespace
} // namespace quib::test
