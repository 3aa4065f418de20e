// The program's own frame steps on the real thread: a 48K boots, and its
// frames are both shown and heard.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "automation/screen_text.h"
#include "platform/headless_host.h"
#include "run/standard_frame_steps.h"

namespace quib {
namespace {

// ApplyMachineSettings copies each setting onto its own field of the machine: the model, the
// slow-memory flag, the tape's byte ticks and the disk state's two-drives flag. The second call
// uses the same machine, so the model it keeps is Model128 from the first call.
TEST(StandardFrameSteps, SettingsReachTheMachine) {
    auto m = std::make_unique<MachineState>();
    Settings settings;
    settings.iZXModel = Model128;
    settings.bSlowMemory = 1;
    settings.dwTapeByteTicks = 450;
    settings.bTwoDrives = 1;
    ApplyMachineSettings(*m, settings);
    EXPECT_EQ(m->iZXModel, Model128);
    EXPECT_TRUE(m->bSlowMemory);
    EXPECT_EQ(m->tape.dwTapeByteTicks, 450u);
    EXPECT_TRUE(m->diskState.bTwoDrives);
    settings.iZXModel = 17; // not a model: the machine keeps its default
    ApplyMachineSettings(*m, settings);
    EXPECT_EQ(m->iZXModel, Model128);
}

TEST(StandardFrameSteps, AMachineBootsOnTheThreadWithPictureAndSound) {
    HeadlessHost headless{std::filesystem::path()};
    std::atomic<int> soundWrites{0};
    // The counter is atomic because the callback is called from the emulation thread while the
    // test thread reads the total at the end.
    headless.sound.onWrite = [&](int, const uint8_t*, uint32_t) { ++soundWrites; };
    const Host host = headless.host();
    auto m = std::make_unique<MachineState>();
    Settings settings;
    settings.dwCycleMS = 0; // as fast as the host allows
    settings.iZXModel = Model48K;
    settings.iFrameSkip = 1;
    InputState input;
    ApplyMachineSettings(*m, settings);
    // parts holds the machine, settings, host and input that were declared above it. All of them
    // stay alive past the block in which the Emulation built from parts lives.
    ProgramParts parts{*m, settings, host, input};
    {
        Emulation e(*m, settings, host, StandardFrameSteps(parts));
        // The emulation lock is set up before the thread is started.
        InitEmulationLock(e);
        StartEmulation(e, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The loop ends at 150 frames or at the deadline, whichever comes first. A missed deadline
        // shows up in the framesPresented check after the block.
        while (headless.display.framesPresented() < 150 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The emulation is paused while ScreenText reads the machine, so the thread does not
        // change the screen mid-read. It is resumed before StopEmulation is called.
        PauseEmulation(e);
        bool booted = false;
        for (const std::string& line : ScreenText(*m))
            booted |= line.find("1982 Sinclair Research Ltd") != std::string::npos;
        EXPECT_TRUE(booted);
        ResumeEmulation(e);
        StopEmulation(e);
    }
    EXPECT_GE(headless.display.framesPresented(), 150u);
    EXPECT_GT(soundWrites.load(), 100);
}

} // namespace
} // namespace quib
