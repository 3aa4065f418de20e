#pragma once
// The clock, modifier keys and joysticks of a machine without a desktop: the
// system's steady clock, modifier keys set by the program, and joysticks that
// report a script of positions.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "host/host.h"
#include "platform/device_services.h"

namespace quib {

// Points the clock services of `host` at the system's monotonic clock: a
// nanosecond counter, a millisecond tick count and real sleeps.
void InstallSystemClock(Host& host);

struct HeadlessInput {
    // ModifierKeys bits of the Shift and Ctrl keys held, as the program says.
    std::atomic<uint32_t> heldModifiers{0};

    // Adds a joystick with these axis ranges; it starts centred. Returns its id.
    uint32_t addJoystick(JoystickCaps caps = {0, 65535, 0, 65535});
    // Queues positions: each read hands out the next one, and the last one
    // stays once the queue is empty.
    void queuePositions(uint32_t id, const std::vector<JoystickPosition>& positions);
    // An unplugged joystick fails every read.
    void setConnected(uint32_t id, bool connected);

    uint32_t joystickCount() const;
    bool joystickCaps(uint32_t id, JoystickCaps& caps) const;
    bool joystickPosition(uint32_t id, JoystickPosition& position);

  private:
    struct Joystick {
        JoystickCaps caps;
        std::deque<JoystickPosition> script;
        JoystickPosition current;
        bool connected = true;
    };
    mutable std::mutex mutex_; // the program scripts while the emulation thread reads
    std::vector<Joystick> joysticks_;
};

// Points the modifier-key and joystick services of `host` at the
// HeadlessInput that `get` finds behind host.context.
template <HeadlessInput& (*get)(void*)> void InstallHeadlessInput(Host& host) {
    host.heldModifierKeys = [](void* c) { return get(c).heldModifiers.load(); };
    InstallJoystickServices<HeadlessInput, get>(host);
}

} // namespace quib
