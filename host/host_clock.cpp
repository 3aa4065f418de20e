/*
 * Null-safe wrappers over the Host's clock services: a missing counter, frequency or tick count
 * reads 0, and a missing sleep returns at once.
 */
#include "host/host_clock.h"

namespace quib {

uint64_t ReadCounter(const Host& host) {
    return host.readCounter ? host.readCounter(host.context) : 0;
}

uint64_t ReadCounterFrequency(const Host& host) {
    // A frequency is reported only when there is also a counter to pair it with.
    return host.readCounter && host.counterFrequency ? host.counterFrequency(host.context) : 0;
}

uint32_t ReadTickCount(const Host& host) {
    return host.tickCount ? host.tickCount(host.context) : 0;
}

void SleepMilliseconds(const Host& host, uint32_t ms) {
    if (host.sleepMilliseconds) host.sleepMilliseconds(host.context, ms);
}

} // namespace quib
