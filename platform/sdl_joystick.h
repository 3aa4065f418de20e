#pragma once
// The desktop's joysticks through SDL2, behind the Host's joystick services.
// A device SDL knows as a game controller (its mapping database names nearly
// every common gamepad) is read through the game-controller API: the d-pad
// and the left stick are the directions, the face buttons (the south one
// first) the buttons, so any pad works without set-up. Other joysticks are
// read raw: their first two axes and their buttons. Joysticks are numbered as
// SDL numbers them now; one that is unplugged fails its reads, and one
// plugged in later is found at the next call, so the emulation thread's
// once-a-frame poll never meets a stale handle.
#include <cstdint>
#include <mutex>
#include <vector>

#include "host/host.h"
#include "platform/device_services.h"

struct _SDL_Joystick;
struct _SDL_GameController;

namespace quib {

struct SdlJoysticks {
    SdlJoysticks() = default;
    ~SdlJoysticks(); // closes the joysticks and SDL's joystick subsystem
    SdlJoysticks(const SdlJoysticks&) = delete;
    SdlJoysticks& operator=(const SdlJoysticks&) = delete;

    uint32_t joystickCount();
    // Both axes range over 0-65535, whatever the device.
    bool joystickCaps(uint32_t id, JoystickCaps& caps);
    bool joystickPosition(uint32_t id, JoystickPosition& position);

  private:
    struct Open {
        int32_t instance;                // SDL_JoystickID
        _SDL_Joystick* handle;           // the joystick, raw
        _SDL_GameController* controller; // the same device as a game controller, or null
    };
    // Starts SDL's joysticks on first use and brings the device list up to
    // date, closing joysticks that went away. False when SDL has no joysticks.
    bool refresh();
    const Open* openFor(uint32_t id);

    std::mutex mutex_; // the user interface and the emulation thread both ask
    bool started_ = false;
    bool failed_ = false;
    std::vector<Open> open_;
};

// Points the joystick services of `host` at the SdlJoysticks that `get`
// finds behind host.context.
template <SdlJoysticks& (*get)(void*)> void InstallSdlJoysticks(Host& host) {
    InstallJoystickServices<SdlJoysticks, get>(host);
}

} // namespace quib
