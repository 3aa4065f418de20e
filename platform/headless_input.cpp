#include "platform/headless_input.h"

#include <chrono>
#include <thread>

namespace quib {

void InstallSystemClock(Host& host) {
    using Clock = std::chrono::steady_clock;
    host.readCounter = [](void*) {
        return uint64_t(
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
                .count());
    };
    host.counterFrequency = [](void*) { return uint64_t(1000000000); };
    host.tickCount = [](void*) {
        return uint32_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
                .count());
    };
    host.sleepMilliseconds = [](void*, uint32_t ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
}

uint32_t HeadlessInput::addJoystick(JoystickCaps caps) {
    std::lock_guard lock(mutex_);
    Joystick j;
    j.caps = caps;
    j.current.x = caps.xMin + (caps.xMax - caps.xMin) / 2;
    j.current.y = caps.yMin + (caps.yMax - caps.yMin) / 2;
    joysticks_.push_back(j);
    return uint32_t(joysticks_.size() - 1);
}

void HeadlessInput::queuePositions(uint32_t id, const std::vector<JoystickPosition>& positions) {
    std::lock_guard lock(mutex_);
    if (id < joysticks_.size())
        joysticks_[id].script.insert(joysticks_[id].script.end(), positions.begin(),
                                     positions.end());
}

void HeadlessInput::setConnected(uint32_t id, bool connected) {
    std::lock_guard lock(mutex_);
    if (id < joysticks_.size()) joysticks_[id].connected = connected;
}

uint32_t HeadlessInput::joystickCount() const {
    std::lock_guard lock(mutex_);
    return uint32_t(joysticks_.size());
}

bool HeadlessInput::joystickCaps(uint32_t id, JoystickCaps& caps) const {
    std::lock_guard lock(mutex_);
    if (id >= joysticks_.size() || !joysticks_[id].connected) return false;
    caps = joysticks_[id].caps;
    return true;
}

bool HeadlessInput::joystickPosition(uint32_t id, JoystickPosition& position) {
    std::lock_guard lock(mutex_);
    if (id >= joysticks_.size() || !joysticks_[id].connected) return false;
    Joystick& j = joysticks_[id];
    if (!j.script.empty()) {
        j.current = j.script.front();
        j.script.pop_front();
    }
    position = j.current;
    return true;
}

} // namespace quib
