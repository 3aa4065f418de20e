#pragma once
// Frame pacing against the host's clock: one frame every dwCycleMS milliseconds.
#include <atomic>
#include <cstdint>

#include "host/host.h"

namespace quib {

// Smooth waits on the high-resolution counter: it sleeps until shortly before
// the frame is due and spins only the last stretch, so frames start on time
// without the wait taking a processor. Responsive sleeps 1 ms at a time on the
// millisecond tick count, at the cost of jitter.
enum class PacingStyle : uint8_t { Smooth, Responsive };

// Taken off the counter frequency whenever milliseconds become counter ticks,
// so frames come a little early rather than late.
inline constexpr uint32_t kCounterCorrection = 12000;

// The host's clock services (ReadCounter and ReadCounterFrequency are in
// host/host.h). A missing tick count reads 0; a missing sleep returns at once.
uint32_t ReadTickCount(const Host& host);
void SleepMilliseconds(const Host& host, uint32_t ms);

struct Pacing {
    uint64_t counterFrequency = 0; // 0: no counter, smooth pacing falls back to responsive
    uint32_t counterCorrection = kCounterCorrection;
    uint64_t smoothDue = 0;     // counter value at which the next frame may start
    uint32_t responsiveDue = 0; // tick count at which the next frame may start
    // Counter ticks before the due time at which the smooth wait wakes to
    // spin: a little more than the system's recent wake-up delays.
    uint64_t spinStretch = 0;
    // The machine's own frame: dwCycleMS 20 is its real speed, one frame of
    // frameLength T-states at cpuClock (19.97 ms on the 48K, 20.48 ms on the
    // Pentagon), so its sound plays at the pitch it makes. 0: plain
    // milliseconds.
    uint32_t frameLength = 0, cpuClock = 0;
};

// The smooth period of `cycleMs` in counter ticks.
uint64_t SmoothPeriod(const Pacing& pacing, uint32_t cycleMs);

// Waits until the next frame is due. A frame that starts late shortens the
// next wait by the lateness, unless it was a whole period late or more: then
// the lateness is forgotten, so a stall never causes a burst of catch-up
// frames. cycleMs 0 never waits. A set `stop` ends the wait early.
void WaitSmooth(Pacing& pacing, const Host& host, uint32_t cycleMs,
                const std::atomic<bool>* stop = nullptr);
void WaitResponsive(Pacing& pacing, const Host& host, uint32_t cycleMs,
                    const std::atomic<bool>* stop = nullptr);
void WaitForFrame(Pacing& pacing, const Host& host, PacingStyle style, uint32_t cycleMs,
                  const std::atomic<bool>* stop = nullptr);

} // namespace quib
