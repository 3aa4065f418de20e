#pragma once
// Binds a sound device or a joystick source to the services of a Host. Any
// backend with the member functions used here fits: the headless ones for the
// runner and the tests, the SDL ones for the desktop program.
#include "host/host.h"

namespace quib {

// Points the sound services of `host` at the device that `get` finds behind
// host.context.
template <class Device, Device& (*get)(void*)> void InstallSoundServices(Host& host) {
    host.soundOpenDevice = [](void* c) { return get(c).openDevice(); };
    host.soundCreateStream = [](void* c, int s, uint32_t rate, uint32_t bytes) {
        return get(c).createStream(s, rate, bytes);
    };
    host.soundReleaseStream = [](void* c, int s) { get(c).releaseStream(s); };
    host.soundPlayStream = [](void* c, int s, bool play) { get(c).playStream(s, play); };
    host.soundStreamPosition = [](void* c, int s) { return get(c).streamPosition(s); };
    host.soundWriteStream = [](void* c, int s, uint32_t offset, const uint8_t* data,
                               uint32_t size) { return get(c).writeStream(s, offset, data, size); };
    host.soundSetStreamVolume = [](void* c, int s, int32_t v) { get(c).setStreamVolume(s, v); };
    host.soundGetStreamVolume = [](void* c, int s) { return get(c).streamVolume(s); };
    host.soundSetStreamRate = [](void* c, int s, uint32_t rate) { get(c).setStreamRate(s, rate); };
}

// Points the joystick services of `host` at the source that `get` finds
// behind host.context.
template <class Source, Source& (*get)(void*)> void InstallJoystickServices(Host& host) {
    host.joystickCount = [](void* c) { return get(c).joystickCount(); };
    host.joystickCaps = [](void* c, uint32_t id, JoystickCaps& caps) {
        return get(c).joystickCaps(id, caps);
    };
    host.joystickPosition = [](void* c, uint32_t id, JoystickPosition& position) {
        return get(c).joystickPosition(id, position);
    };
}

} // namespace quib
