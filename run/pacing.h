#pragma once
// Frame pacing against the host's clock: one frame every dwCycleMS milliseconds.
#include <atomic>
#include <cstdint>

#include "host/host.h"

namespace quib {

// Smooth spins on the high-resolution counter; responsive sleeps 1 ms at a
// time on the millisecond tick count, giving the processor back at the cost of
// jitter.
enum class PacingStyle : uint8_t { Smooth, Responsive };

// Taken off the counter frequency whenever milliseconds become counter ticks,
// so frames come a little early rather than late.
inline constexpr uint32_t kCounterCorrection = 12000;

// The host's clock services. A missing counter or tick count reads 0; a missing
// sleep returns at once.
uint64_t ReadCounter(const Host& host);
uint64_t ReadCounterFrequency(const Host& host);
uint32_t ReadTickCount(const Host& host);
void SleepMilliseconds(const Host& host, uint32_t ms);

struct Pacing {
    uint64_t counterFrequency = 0; // 0: no counter, smooth pacing falls back to responsive
    uint32_t counterCorrection = kCounterCorrection;
    uint64_t smoothDue = 0;     // counter value at which the next frame may start
    uint32_t responsiveDue = 0; // tick count at which the next frame may start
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
