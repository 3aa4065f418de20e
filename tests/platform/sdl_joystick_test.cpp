// Joysticks through SDL, driven by SDL's virtual joysticks: reading, the
// Kempston interface, and joysticks that come and go while they are polled.
#include "platform/sdl_joystick.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "input/joystick.h"
#include "machine/reset.h"

namespace quib::test {
namespace {

// The test's own hold on SDL's joysticks, to plug virtual ones in and move them.
struct VirtualJoysticks {
    VirtualJoysticks() { SDL_InitSubSystem(SDL_INIT_JOYSTICK); }
    ~VirtualJoysticks() { SDL_QuitSubSystem(SDL_INIT_JOYSTICK); }
    // Plugs in a pad with two axes and four buttons; its index, or -1.
    int plug() { return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0); }
    void unplug(int index) { SDL_JoystickDetachVirtual(index); }
};

SdlJoysticks& JoysticksOf(void* context) {
    return *static_cast<SdlJoysticks*>(context);
}

TEST(SdlJoysticks, ReadsAxesAndButtonsOverTheWholeRange) {
    SdlJoysticks joysticks;
    VirtualJoysticks pads;
    const uint32_t before = joysticks.joystickCount();
    const int index = pads.plug();
    ASSERT_GE(index, 0) << SDL_GetError();
    EXPECT_EQ(joysticks.joystickCount(), before + 1);
    JoystickCaps caps;
    ASSERT_TRUE(joysticks.joystickCaps(uint32_t(index), caps));
    EXPECT_EQ(caps.xMin, 0u);
    EXPECT_EQ(caps.xMax, 65535u);
    EXPECT_EQ(caps.yMax, 65535u);

    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);
    const struct {
        int16_t x, y;
        int button; // -1: none
        JoystickPosition want;
    } cases[] = {
        {0, 0, -1, {32768, 32768, 0}},
        {32767, -32768, 2, {65535, 0, 4}},
        {-32768, 32767, 0, {0, 65535, 1}},
    };
    for (const auto& c : cases) {
        SDL_JoystickSetVirtualAxis(pad, 0, c.x);
        SDL_JoystickSetVirtualAxis(pad, 1, c.y);
        for (int b = 0; b < 4; ++b) SDL_JoystickSetVirtualButton(pad, b, b == c.button);
        JoystickPosition p;
        ASSERT_TRUE(joysticks.joystickPosition(uint32_t(index), p));
        EXPECT_EQ(p.x, c.want.x);
        EXPECT_EQ(p.y, c.want.y);
        EXPECT_EQ(p.buttons, c.want.buttons);
    }
    SDL_JoystickClose(pad);
    pads.unplug(index);
    JoystickPosition p;
    EXPECT_FALSE(joysticks.joystickPosition(uint32_t(index), p)) << "unplugged";
    EXPECT_FALSE(joysticks.joystickCaps(uint32_t(index), caps));
    EXPECT_EQ(joysticks.joystickCount(), before);
}

TEST(SdlJoysticks, DriveTheKempstonInterfaceThroughTheHost) {
    SdlJoysticks joysticks;
    VirtualJoysticks pads;
    const int index = pads.plug();
    ASSERT_GE(index, 0) << SDL_GetError();
    Host host;
    host.context = &joysticks;
    InstallSdlJoysticks<JoysticksOf>(host);
    Settings settings;
    settings.bJoystick = 1;
    settings.iJoyID = index;
    settings.iJoyJoyType = 0;
    InputState input;
    auto m = std::make_unique<MachineState>();
    ResetMachine(*m);
    JoystickSetUp(input, settings, host);

    SDL_Joystick* pad = SDL_JoystickOpen(index);
    SDL_JoystickSetVirtualAxis(pad, 0, -32768); // left
    SDL_JoystickSetVirtualButton(pad, 1, 1);    // fire
    JoystickPoll(input, *m, settings, host);
    EXPECT_EQ(m->kempstonByte.load(), 0x12);
    SDL_JoystickClose(pad);
    pads.unplug(index);
    JoystickPoll(input, *m, settings, host);
    EXPECT_EQ(m->kempstonByte.load(), 0x12) << "a failed read changes nothing";
}

TEST(SdlJoysticks, ComingAndGoingWhileAnotherThreadPollsIsSafe) {
    SdlJoysticks joysticks;
    VirtualJoysticks pads;
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread poller([&] {
        while (!done) {
            JoystickPosition p;
            JoystickCaps caps;
            for (uint32_t id = 0; id < 3; ++id) {
                if (joysticks.joystickPosition(id, p)) ++reads;
                joysticks.joystickCaps(id, caps);
            }
            joysticks.joystickCount();
        }
    });
    for (int round = 0; round < 50; ++round) {
        const int a = pads.plug(), b = pads.plug();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        pads.unplug(b);
        pads.unplug(a);
    }
    done = true;
    poller.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(joysticks.joystickCount(), 0u);
}

} // namespace
} // namespace quib::test
