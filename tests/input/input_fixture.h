#pragma once
// A machine's keyboard and joystick bytes with the settings and the host
// services the key mapping reads.
#include <cstdio>
#include <memory>
#include <string>

#include "input/joystick.h"
#include "input/key_mapping.h"
#include "machine/ports.h"
#include "platform/headless_input.h"

namespace quib::test {

struct InputFixture {
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();
    Settings settings;
    InputState input;
    HeadlessInput devices;
    Host host;

    InputFixture() {
        host.context = &devices;
        InstallHeadlessInput<devicesOf>(host);
    }

    // Key events carry the modifiers held, as the window reports them with the event.
    void down(unsigned vk) { KeyDown(input, *m, settings, vk, devices.heldModifiers.load()); }
    void up(unsigned vk) { KeyUp(input, *m, settings, vk, devices.heldModifiers.load()); }
    void holdModifiers(uint32_t bits) { devices.heldModifiers = bits; }
    void sampleShifts() { SampleShiftKeys(input, *m, settings, host); }
    void poll() { JoystickPoll(input, *m, settings, host); }

    // The 8 half-rows as "row:bits" for the rows with keys down, e.g. "0:01 3:10".
    std::string held() const {
        std::string s;
        char buffer[8];
        for (unsigned r = 0; r < 8; ++r) {
            if (const uint8_t bits = m->keyboard.rows[r].load()) {
                std::snprintf(buffer, sizeof buffer, "%s%u:%02X", s.empty() ? "" : " ", r, bits);
                s += buffer;
            }
        }
        return s;
    }
    uint8_t kempston() const { return m->kempstonByte.load(); }

  private:
    static HeadlessInput& devicesOf(void* c) { return *static_cast<HeadlessInput*>(c); }
};

} // namespace quib::test
