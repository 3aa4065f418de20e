#include "input/joystick.h"

namespace quib {

namespace {

constexpr int kKempstonBits[kJoystickDirections] = {1, 3, 0, 2, 4};
constexpr ZxKey kInterfaceKeys[3][kJoystickDirections] = {
    {kKey6, kKey9, kKey7, kKey8, kKey0}, // Interface II port 1
    {kKey1, kKey4, kKey2, kKey3, kKey5}, // Interface II port 2
    {kKey5, kKey7, kKey8, kKey6, kKey0}, // Cursor
};

// The dead band is the middle half of the range measured from 0, as the axis
// minimum is not added.
void thresholds(uint32_t min, uint32_t max, std::atomic<uint16_t>& low,
                std::atomic<uint16_t>& high) {
    const uint32_t h = (max - min) / 2;
    const uint32_t q = h / 2;
    low.store(uint16_t(h - q), std::memory_order_relaxed);
    high.store(uint16_t(h + q), std::memory_order_relaxed);
}

} // namespace

void SetJoystickBit(MachineState& m, int32_t joystickInterface, JoystickDirection d, bool pressed) {
    if (d >= kJoystickDirections) return;
    if (joystickInterface == JoyKempston) {
        const uint8_t bit = uint8_t(1u << kKempstonBits[d]);
        if (pressed)
            m.kempstonByte.setBits(bit);
        else
            m.kempstonByte.clearBits(bit);
    } else if (joystickInterface >= JoyInterface2Port1 && joystickInterface <= JoyCursor) {
        PressZxKey(m.keyboard, kInterfaceKeys[joystickInterface - 1][d], pressed);
    }
}

void JoystickSetUp(InputState& input, const Settings& settings, const Host& host) {
    if (!settings.bJoystick.load() || !host.joystickCaps) return;
    JoystickCaps caps;
    if (!host.joystickCaps(host.context, uint32_t(settings.iJoyID.load()), caps)) return;
    thresholds(caps.xMin, caps.xMax, input.lowX, input.highX);
    thresholds(caps.yMin, caps.yMax, input.lowY, input.highY);
}

void JoystickPoll(InputState& input, MachineState& m, const Settings& settings, const Host& host) {
    if (!settings.bJoystick.load() || !host.joystickPosition) return;
    JoystickPosition p;
    if (!host.joystickPosition(host.context, uint32_t(settings.iJoyID.load()), p)) return;
    // A joystick plugged in after the set-up has no dead band yet: without
    // one every axis would read as pushed.
    if (input.highX.load(std::memory_order_relaxed) == 0) JoystickSetUp(input, settings, host);

    const int32_t type = settings.iJoyJoyType.load();
    // The keys hold their bits only when they drive the same interface.
    const bool keysShare = settings.iJoyKeyType.load() == type;
    auto apply = [&](JoystickDirection d, bool active) {
        if (active)
            SetJoystickBit(m, type, d, true);
        else if (!(keysShare && input.joystickKeyHeld(d)))
            SetJoystickBit(m, type, d, false);
    };
    const auto relaxed = std::memory_order_relaxed;
    apply(JoyFire, p.buttons != 0);
    apply(JoyRight, p.x > input.highX.load(relaxed));
    apply(JoyLeft, p.x < input.lowX.load(relaxed));
    apply(JoyDown, p.y > input.highY.load(relaxed));
    apply(JoyUp, p.y < input.lowY.load(relaxed));
}

} // namespace quib
