/*
 * Gives the headless host a monotonic nanosecond clock, sleeps for the frame pacer, and scripted
 * joysticks for tests. The counter, tick count and absolute sleeps all read CLOCK_MONOTONIC, so
 * the values they exchange agree. Each joystick starts centred and returns its queued positions
 * one per poll, all under one mutex.
 */
#include "platform/headless_input.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <sys/prctl.h>
#include <thread>

namespace quib {

namespace {

uint64_t MonotonicNanoseconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000000 + uint64_t(t.tv_nsec);
}

} // namespace

void InstallSystemClock(Host& host) {
    host.readCounter = [](void*) { return MonotonicNanoseconds(); };
    host.counterFrequency = [](void*) { return uint64_t(1000000000); };
    // The millisecond count wraps in 32 bits, after 4294967296 ms, or about 49.7 days of uptime.
    host.tickCount = [](void*) { return uint32_t(MonotonicNanoseconds() / 1000000); };
    host.sleepMilliseconds = [](void*, uint32_t ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    host.sleepUntilCounter = [](void*, uint64_t counter) {
        // The kernel may wake a thread as much as its timer slack (50 us by
        // default) late, and the pacer spins through what it expects of lateness.
        thread_local const bool promptWakeUps = prctl(PR_SET_TIMERSLACK, 1UL) == 0;
        (void)promptWakeUps;
        // Absolute, so a signal or a late start does not stretch the sleep.
        const timespec until{time_t(counter / 1000000000), long(counter % 1000000000)};
        // An interrupted sleep is retried with the same absolute deadline, so the total wait does
        // not grow.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
    };
}

uint32_t HeadlessInput::addJoystick(JoystickCaps caps) {
    std::lock_guard lock(mutex_);
    Joystick j;
    j.caps = caps;
    // The stick starts at the middle of its range: 0 to 65535 gives 32767.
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
    // A disconnected stick reports no caps, just as an unknown id does.
    if (id >= joysticks_.size() || !joysticks_[id].connected) return false;
    caps = joysticks_[id].caps;
    return true;
}

bool HeadlessInput::joystickPosition(uint32_t id, JoystickPosition& position) {
    std::lock_guard lock(mutex_);
    if (id >= joysticks_.size() || !joysticks_[id].connected) return false;
    Joystick& j = joysticks_[id];
    // Each poll takes one queued position; once the script is empty, the last position is
    // repeated.
    if (!j.script.empty()) {
        j.current = j.script.front();
        j.script.pop_front();
    }
    position = j.current;
    return true;
}

} // namespace quib
