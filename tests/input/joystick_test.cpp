// The PC joystick as a Spectrum joystick: thresholds, the interface bits, and
// how the stick and the joystick keys share them.
#include "input/joystick.h"

#include <gtest/gtest.h>

#include "tests/input/input_fixture.h"

namespace quib::test {
namespace {

struct JoystickFixture : InputFixture {
    uint32_t stick = 0;
    explicit JoystickFixture(JoystickCaps caps = {0, 65535, 0, 65535}) {
        settings.bJoystick = 1;
        stick = devices.addJoystick(caps);
        JoystickSetUp(input, settings, host);
    }
    void pollAt(uint32_t x, uint32_t y, uint32_t buttons = 0) {
        devices.queuePositions(stick, {{x, y, buttons}});
        poll();
    }
};

constexpr uint32_t kCentre = 32767;

TEST(Joystick, ThresholdsAreTheMiddleHalfOfTheRangeCountedFromZero) {
    const struct {
        JoystickCaps caps;
        uint16_t lowX, highX, lowY, highY;
    } cases[] = {
        {{0, 65535, 0, 65535}, 16384, 49150, 16384, 49150},
        {{1000, 3000, 0, 1023}, 500, 1500, 256, 766}, // the minimum is not added
        {{0, 255, 10, 10}, 64, 190, 0, 0},
    };
    for (const auto& c : cases) {
        JoystickFixture f(c.caps);
        EXPECT_EQ(f.input.lowX, c.lowX);
        EXPECT_EQ(f.input.highX, c.highX);
        EXPECT_EQ(f.input.lowY, c.lowY);
        EXPECT_EQ(f.input.highY, c.highY);
    }
    // Off, or a joystick that cannot be read: the thresholds stay.
    JoystickFixture f;
    f.settings.bJoystick = 0;
    f.devices.addJoystick({0, 255, 0, 255});
    f.settings.iJoyID = 1;
    JoystickSetUp(f.input, f.settings, f.host);
    EXPECT_EQ(f.input.highX, 49150);
    f.settings.bJoystick = 1;
    f.settings.iJoyID = 7;
    JoystickSetUp(f.input, f.settings, f.host);
    EXPECT_EQ(f.input.highX, 49150);
    f.settings.iJoyID = 1;
    JoystickSetUp(f.input, f.settings, f.host);
    EXPECT_EQ(f.input.highX, 190);
}

TEST(Joystick, AxesAndButtonsSetTheBitsOfTheChosenInterface) {
    const struct {
        uint32_t x, y, buttons;
        int32_t type;
        const char* held;
        uint8_t kempston;
    } cases[] = {
        {16383, kCentre, 0, JoyKempston, "", 0x02}, // left
        {16384, kCentre, 0, JoyKempston, "", 0x00}, // inside the dead band
        {49150, kCentre, 0, JoyKempston, "", 0x00},
        {49151, kCentre, 0, JoyKempston, "", 0x01}, // right
        {kCentre, 16383, 0, JoyKempston, "", 0x08}, // up
        {kCentre, 49151, 0, JoyKempston, "", 0x04}, // down
        {0, 0, 0x4, JoyKempston, "", 0x1A},         // up-left, any button fires
        {0, kCentre, 1, JoyInterface2Port1, "4:11", 0},
        {65535, 65535, 0, JoyInterface2Port1, "4:0C", 0},
        {kCentre, kCentre, 1, JoyInterface2Port2, "3:10", 0}, // fire is key 5
        {0, 0, 0, JoyInterface2Port2, "3:09", 0},
        {65535, 0, 0, JoyCursor, "4:0C", 0},
        {0, 65535, 1, JoyCursor, "3:10 4:11", 0},
    };
    for (const auto& c : cases) {
        JoystickFixture f;
        f.settings.iJoyJoyType = c.type;
        f.pollAt(c.x, c.y, c.buttons);
        EXPECT_EQ(f.held(), c.held) << c.x << "," << c.y << " type " << c.type;
        EXPECT_EQ(f.kempston(), c.kempston) << c.x << "," << c.y << " type " << c.type;
        f.pollAt(kCentre, kCentre);
        EXPECT_EQ(f.held(), "");
        EXPECT_EQ(f.kempston(), 0);
    }
}

TEST(Joystick, KeysOnTheSameInterfaceKeepTheirBitsAgainstACentredStick) {
    JoystickFixture f;
    f.settings.iJoyKeyType = JoyKempston;
    f.settings.iJoyJoyType = JoyKempston;
    f.down(kVkLeft);
    f.down(kVkInsert);
    f.pollAt(kCentre, kCentre);
    EXPECT_EQ(f.kempston(), 0x12); // left and fire held by the keys
    f.up(kVkLeft);
    f.up(kVkInsert);
    EXPECT_EQ(f.kempston(), 0);
    f.pollAt(0, kCentre);
    EXPECT_EQ(f.kempston(), 0x02);

    // Keys on the Cursor interface, stick on Kempston: they do not meet.
    f.settings.iJoyKeyType = JoyCursor;
    f.down(kVkLeft);
    EXPECT_EQ(f.held(), "3:10");
    f.pollAt(kCentre, kCentre);
    EXPECT_EQ(f.kempston(), 0);
    EXPECT_EQ(f.held(), "3:10");
}

TEST(Joystick, AFailedReadOrJoystickControlOffChangesNothing) {
    JoystickFixture f;
    f.pollAt(0, 0, 1);
    EXPECT_EQ(f.kempston(), 0x1A);
    f.devices.setConnected(f.stick, false);
    f.pollAt(kCentre, kCentre);
    EXPECT_EQ(f.kempston(), 0x1A);
    f.devices.setConnected(f.stick, true);
    f.settings.bJoystick = 0;
    f.poll(); // the centred position stays queued
    EXPECT_EQ(f.kempston(), 0x1A);
    // Switching interfaces leaves the old interface's bits alone.
    f.settings.bJoystick = 1;
    f.settings.iJoyJoyType = JoyCursor;
    f.poll();
    EXPECT_EQ(f.kempston(), 0x1A);
    EXPECT_EQ(f.held(), "");
}

} // namespace
} // namespace quib::test
