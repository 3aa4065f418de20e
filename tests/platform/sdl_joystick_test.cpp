// Joysticks through SDL, driven by SDL's virtual joysticks: reading plain
// joysticks and gamepads, the Kempston interface, and joysticks that come and
// go while they are polled.
#include "platform/sdl_joystick.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "input/joystick.h"
#include "machine/reset.h"

namespace quib::test {
namespace {

// The test's own hold on SDL's joysticks, to plug virtual ones in and move them.
struct VirtualJoysticks {
    VirtualJoysticks() { SDL_InitSubSystem(SDL_INIT_JOYSTICK); }
    ~VirtualJoysticks() { SDL_QuitSubSystem(SDL_INIT_JOYSTICK); }
    // Plugs in a plain joystick with two axes and four buttons; its index, or -1.
    int plug() { return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 2, 4, 0); }
    // Plugs in a gamepad whose mapping puts its buttons in an order of its
    // own: the south button (A) is its third, the d-pad its hat. Its index, or -1.
    // SDL's mapping list is not guarded against readers on other threads, so a
    // test that polls from another thread adds the mapping once, beforehand.
    int plugPad(bool addMapping = true) {
        SDL_VirtualJoystickDesc pad{};
        pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        pad.naxes = 2;
        pad.nbuttons = 6;
        pad.nhats = 1;
        pad.vendor_id = 0x1209; // not in SDL's database: the mapping below decides
        pad.product_id = 0x5A58;
        pad.name = "Test Pad";
        const int index = SDL_JoystickAttachVirtualEx(&pad);
        if (index < 0 || !addMapping) return index;
        char guid[64];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        const std::string mapping = std::string(guid) +
                                    ",Test Pad,x:b0,y:b1,a:b2,b:b3,back:b4,start:b5,leftx:a0,"
                                    "lefty:a1,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,";
        return SDL_GameControllerAddMapping(mapping.c_str()) >= 0 ? index : -1;
    }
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
    ASSERT_FALSE(SDL_IsGameController(index)) << "read raw";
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

// The emulated Kempston joystick, driven by joystick `index` through the host.
struct KempstonRig {
    Host host;
    Settings settings;
    InputState input;
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();

    KempstonRig(SdlJoysticks& joysticks, int index) {
        host.context = &joysticks;
        InstallSdlJoysticks<JoysticksOf>(host);
        settings.bJoystick = 1;
        settings.iJoyID = index;
        settings.iJoyJoyType = 0;
        ResetMachine(*m);
        JoystickSetUp(input, settings, host);
    }
    uint8_t poll() {
        JoystickPoll(input, *m, settings, host);
        return m->kempstonByte.load();
    }
};

TEST(SdlJoysticks, DriveTheKempstonInterfaceThroughTheHost) {
    SdlJoysticks joysticks;
    VirtualJoysticks pads;
    const int index = pads.plug();
    ASSERT_GE(index, 0) << SDL_GetError();
    KempstonRig rig(joysticks, index);
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    SDL_JoystickSetVirtualAxis(pad, 0, -32768); // left
    SDL_JoystickSetVirtualButton(pad, 1, 1);    // fire
    EXPECT_EQ(rig.poll(), 0x12);
    SDL_JoystickClose(pad);
    pads.unplug(index);
    EXPECT_EQ(rig.poll(), 0x12) << "a failed read changes nothing";
}

TEST(SdlJoysticks, AGamepadDrivesTheJoystickByDPadLeftStickAndSouthButton) {
    SdlJoysticks joysticks;
    VirtualJoysticks pads;
    const int index = pads.plugPad();
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(index));
    KempstonRig rig(joysticks, index);
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);
    // Kempston: right 0x01, left 0x02, down 0x04, up 0x08, fire 0x10.
    const struct {
        uint8_t hat;
        int16_t x, y;
        int button; // raw button held, -1 none
        uint8_t kempston;
        const char* what;
    } cases[] = {
        {SDL_HAT_CENTERED, 0, 0, -1, 0x00, "nothing"},
        {SDL_HAT_LEFT, 0, 0, -1, 0x02, "d-pad left"},
        {SDL_HAT_RIGHTDOWN, 0, 0, -1, 0x05, "d-pad right and down"},
        {SDL_HAT_UP, 0, 0, -1, 0x08, "d-pad up"},
        {SDL_HAT_CENTERED, 32767, 0, -1, 0x01, "stick right"},
        {SDL_HAT_CENTERED, -32768, -32768, -1, 0x0A, "stick left and up"},
        {SDL_HAT_LEFT, 32767, 0, -1, 0x02, "the d-pad wins over the stick"},
        {SDL_HAT_CENTERED, 0, 0, 2, 0x10, "south button (A)"},
        {SDL_HAT_DOWN, 0, 0, 2, 0x14, "down and fire"},
        {SDL_HAT_CENTERED, 0, 0, 5, 0x00, "Start is no fire button"},
    };
    for (const auto& c : cases) {
        SDL_JoystickSetVirtualHat(pad, 0, c.hat);
        SDL_JoystickSetVirtualAxis(pad, 0, c.x);
        SDL_JoystickSetVirtualAxis(pad, 1, c.y);
        for (int b = 0; b < 6; ++b) SDL_JoystickSetVirtualButton(pad, b, b == c.button);
        EXPECT_EQ(rig.poll(), c.kempston) << c.what;
    }
    SDL_JoystickClose(pad);
    pads.unplug(index);
}

TEST(SdlJoysticks, AGamepadPluggedInAndOutWhileRunningIsPickedUpAgain) {
    SdlJoysticks joysticks;
    VirtualJoysticks pads;
    KempstonRig rig(joysticks, 0);
    EXPECT_EQ(rig.poll(), 0x00) << "nothing plugged in";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int index = pads.plugPad();
        ASSERT_EQ(index, 0) << SDL_GetError();
        SDL_Joystick* pad = SDL_JoystickOpen(index);
        SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHT);
        SDL_JoystickSetVirtualButton(pad, 2, 1);
        EXPECT_EQ(rig.poll(), 0x11) << "found at the next poll";
        SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_CENTERED);
        SDL_JoystickSetVirtualButton(pad, 2, 0);
        EXPECT_EQ(rig.poll(), 0x00);
        SDL_JoystickSetVirtualButton(pad, 2, 1);
        SDL_JoystickClose(pad);
        pads.unplug(index);
        EXPECT_EQ(joysticks.joystickCount(), 0u);
        EXPECT_EQ(rig.poll(), 0x00) << "an unplugged pad changes nothing";
    }
}

TEST(SdlJoysticks, ComingAndGoingWhileAnotherThreadPollsIsSafe) {
    SdlJoysticks joysticks;
    VirtualJoysticks pads;
    pads.unplug(pads.plugPad()); // the pad's mapping, before anyone polls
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
        const int a = pads.plug(), b = pads.plugPad(false);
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
