#include "platform/sdl_joystick.h"

#include <algorithm>

#include "platform/sdl_subsystem.h"

#include <SDL.h>

namespace quib {

namespace {

constexpr uint32_t kAxisMax = 65535;
constexpr uint32_t kMaxButtons = 32; // JoystickPosition::buttons has a bit each

uint32_t Axis(SDL_Joystick* j, int axis) {
    if (axis >= SDL_JoystickNumAxes(j)) return kAxisMax / 2 + 1; // centred
    return uint32_t(int32_t(SDL_JoystickGetAxis(j, axis)) + 32768);
}

} // namespace

SdlJoysticks::~SdlJoysticks() {
    std::lock_guard lock(mutex_);
    for (const Open& o : open_) SDL_JoystickClose(o.handle);
    open_.clear();
    if (started_) StopSdlSubsystem(SDL_INIT_JOYSTICK);
}

bool SdlJoysticks::refresh() {
    if (!started_ && !failed_) {
        started_ = StartSdlSubsystem(SDL_INIT_JOYSTICK);
        failed_ = !started_;
        // Polled, never read as events: nothing else drains SDL's queue.
        if (started_) SDL_JoystickEventState(SDL_IGNORE);
    }
    if (!started_) return false;
    SDL_JoystickUpdate(); // notices devices that came or went
    std::erase_if(open_, [](const Open& o) {
        if (SDL_JoystickGetAttached(o.handle)) return false;
        SDL_JoystickClose(o.handle);
        return true;
    });
    return true;
}

SDL_Joystick* SdlJoysticks::handleFor(uint32_t id) {
    if (!refresh() || id >= uint32_t(std::max(SDL_NumJoysticks(), 0))) return nullptr;
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(int(id));
    for (const Open& o : open_)
        if (o.instance == instance) return o.handle;
    SDL_Joystick* handle = SDL_JoystickOpen(int(id));
    if (!handle) return nullptr;
    open_.push_back({SDL_JoystickInstanceID(handle), handle});
    return handle;
}

uint32_t SdlJoysticks::joystickCount() {
    std::lock_guard lock(mutex_);
    if (!refresh()) return 0;
    return uint32_t(std::max(SDL_NumJoysticks(), 0));
}

bool SdlJoysticks::joystickCaps(uint32_t id, JoystickCaps& caps) {
    std::lock_guard lock(mutex_);
    if (!handleFor(id)) return false;
    caps = {0, kAxisMax, 0, kAxisMax};
    return true;
}

bool SdlJoysticks::joystickPosition(uint32_t id, JoystickPosition& position) {
    std::lock_guard lock(mutex_);
    SDL_Joystick* j = handleFor(id);
    if (!j) return false;
    position.x = Axis(j, 0);
    position.y = Axis(j, 1);
    position.buttons = 0;
    const int buttons = std::min(SDL_JoystickNumButtons(j), int(kMaxButtons));
    for (int b = 0; b < buttons; ++b)
        if (SDL_JoystickGetButton(j, b)) position.buttons |= 1u << b;
    return true;
}

} // namespace quib
