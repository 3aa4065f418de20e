#include "platform/sdl_joystick.h"

#include <algorithm>

#include "platform/sdl_subsystem.h"

#include <SDL.h>

namespace quib {

namespace {

constexpr uint32_t kAxisMax = 65535;
constexpr uint32_t kAxisCentre = kAxisMax / 2 + 1;
constexpr uint32_t kMaxButtons = 32; // JoystickPosition::buttons has a bit each

// A gamepad's buttons as the joystick's buttons 1-4: the south one is the
// first, the fire button of a one-button joystick.
constexpr SDL_GameControllerButton kPadButtons[] = {
    SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y};

uint32_t Axis(SDL_Joystick* j, int axis) {
    if (axis >= SDL_JoystickNumAxes(j)) return kAxisCentre;
    return uint32_t(int32_t(SDL_JoystickGetAxis(j, axis)) + 32768);
}

// One direction of a gamepad: the d-pad when pressed, else the left stick.
uint32_t PadAxis(SDL_GameController* c, SDL_GameControllerAxis stick, SDL_GameControllerButton low,
                 SDL_GameControllerButton high) {
    if (SDL_GameControllerGetButton(c, low)) return 0;
    if (SDL_GameControllerGetButton(c, high)) return kAxisMax;
    return uint32_t(int32_t(SDL_GameControllerGetAxis(c, stick)) + 32768);
}

void Close(SDL_Joystick* handle, SDL_GameController* controller) {
    // A game controller holds its own reference to the joystick.
    if (controller) SDL_GameControllerClose(controller);
    SDL_JoystickClose(handle);
}

} // namespace

SdlJoysticks::~SdlJoysticks() {
    std::lock_guard lock(mutex_);
    for (const Open& o : open_) Close(o.handle, o.controller);
    open_.clear();
    if (started_) StopSdlSubsystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlJoysticks::refresh() {
    UsingSdlOnThisThread(); // the emulation thread polls, and SDL keeps data for it
    if (!started_ && !failed_) {
        started_ = StartSdlSubsystem(SDL_INIT_GAMECONTROLLER); // the joysticks come with it
        failed_ = !started_;
        // Polled, never read as events: nothing else drains SDL's queue, so
        // pads plugged in or out are found by the update below instead.
        if (started_) {
            SDL_JoystickEventState(SDL_IGNORE);
            SDL_GameControllerEventState(SDL_IGNORE);
        }
    }
    if (!started_) return false;
    SDL_JoystickUpdate(); // notices devices that came or went
    std::erase_if(open_, [](const Open& o) {
        if (SDL_JoystickGetAttached(o.handle)) return false;
        Close(o.handle, o.controller);
        return true;
    });
    return true;
}

const SdlJoysticks::Open* SdlJoysticks::openFor(uint32_t id) {
    if (!refresh() || id >= uint32_t(std::max(SDL_NumJoysticks(), 0))) return nullptr;
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(int(id));
    for (const Open& o : open_)
        if (o.instance == instance) return &o;
    SDL_Joystick* handle = SDL_JoystickOpen(int(id));
    if (!handle) return nullptr;
    SDL_GameController* controller =
        SDL_IsGameController(int(id)) ? SDL_GameControllerOpen(int(id)) : nullptr;
    open_.push_back({SDL_JoystickInstanceID(handle), handle, controller});
    return &open_.back();
}

uint32_t SdlJoysticks::joystickCount() {
    std::lock_guard lock(mutex_);
    if (!refresh()) return 0;
    return uint32_t(std::max(SDL_NumJoysticks(), 0));
}

bool SdlJoysticks::joystickCaps(uint32_t id, JoystickCaps& caps) {
    std::lock_guard lock(mutex_);
    if (!openFor(id)) return false;
    caps = {0, kAxisMax, 0, kAxisMax};
    return true;
}

bool SdlJoysticks::joystickPosition(uint32_t id, JoystickPosition& position) {
    std::lock_guard lock(mutex_);
    const Open* o = openFor(id);
    if (!o) return false;
    position.buttons = 0;
    if (SDL_GameController* c = o->controller) {
        position.x = PadAxis(c, SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                             SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        position.y = PadAxis(c, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_BUTTON_DPAD_UP,
                             SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        for (size_t b = 0; b < std::size(kPadButtons); ++b)
            if (SDL_GameControllerGetButton(c, kPadButtons[b])) position.buttons |= 1u << b;
        return true;
    }
    SDL_Joystick* j = o->handle;
    position.x = Axis(j, 0);
    position.y = Axis(j, 1);
    const int buttons = std::min(SDL_JoystickNumButtons(j), int(kMaxButtons));
    for (int b = 0; b < buttons; ++b)
        if (SDL_JoystickGetButton(j, b)) position.buttons |= 1u << b;
    return true;
}

} // namespace quib
