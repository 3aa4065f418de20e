#include "run/pacing.h"

#include <algorithm>
#include <limits>

namespace quib {

namespace {

bool stopped(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

// Sleeps through the smooth wait until the spin stretch before the due time,
// then learns from how late the system woke. The stretch is that delay and a
// small margin: the usual delay is slept, not spun (a virtual machine's are
// 100-200 us however short the timer slack), and a wake-up later than the
// stretch starts the frame late by about the delay's jitter, within 0.2 ms.
// It follows a later wake-up at once, so a slow spell costs one late frame,
// and goes halfway back each frame while wake-ups are prompt. Without a sleep
// service the whole wait is spun.
void SleepMostOfTheWait(Pacing& pacing, const Host& host) {
    if (!host.sleepUntilCounter) return;
    const uint64_t f = pacing.counterFrequency;
    const uint64_t shortest = f / 40000, longest = f / 250; // 25 us to 4 ms
    if (!pacing.spinStretch) pacing.spinStretch = f / 1000;
    const uint64_t now = ReadCounter(host);
    if (now >= pacing.smoothDue || pacing.smoothDue - now <= pacing.spinStretch) return;
    const uint64_t wake = pacing.smoothDue - pacing.spinStretch;
    host.sleepUntilCounter(host.context, wake);
    const uint64_t woke = ReadCounter(host);
    const uint64_t wanted = (woke > wake ? woke - wake : 0) + shortest;
    const uint64_t stretch =
        wanted > pacing.spinStretch ? wanted : pacing.spinStretch / 2 + wanted / 2;
    pacing.spinStretch = std::clamp(stretch, shortest, longest);
}

} // namespace

uint32_t ReadTickCount(const Host& host) {
    return host.tickCount ? host.tickCount(host.context) : 0;
}

void SleepMilliseconds(const Host& host, uint32_t ms) {
    if (host.sleepMilliseconds) host.sleepMilliseconds(host.context, ms);
}

uint64_t SmoothPeriod(const Pacing& pacing, uint32_t cycleMs) {
    const uint64_t f = pacing.counterFrequency;
    const uint64_t perSecond = f > pacing.counterCorrection ? f - pacing.counterCorrection : f;
    // 64 bits: a fast counter times dwCycleMS overflows 32.
    if (!pacing.frameLength || !pacing.cpuClock) return perSecond * cycleMs / 1000;
    // cycleMs in parts of 20 ms, each the frame's T-states over the clock.
    const uint64_t ns = uint64_t(cycleMs) * 1000000 * pacing.frameLength * 50 / pacing.cpuClock;
    return perSecond * ns / 1000000000;
}

void WaitSmooth(Pacing& pacing, const Host& host, uint32_t cycleMs, const std::atomic<bool>* stop) {
    const uint64_t period = SmoothPeriod(pacing, cycleMs);
    pacing.smoothDue += period;
    uint64_t late = 0;
    const uint64_t now = ReadCounter(host);
    if (now > pacing.smoothDue) {
        late = std::min<uint64_t>(now - pacing.smoothDue, std::numeric_limits<uint32_t>::max());
        if (late >= period) late = 0;
    } else {
        SleepMostOfTheWait(pacing, host);
        while (ReadCounter(host) < pacing.smoothDue && !stopped(stop)) {
        }
    }
    pacing.smoothDue = ReadCounter(host) - late;
}

void WaitResponsive(Pacing& pacing, const Host& host, uint32_t cycleMs,
                    const std::atomic<bool>* stop) {
    if (!host.tickCount) return;
    // Differences, not comparisons, so the wrap of the tick count after 49.7
    // days neither skips a wait nor makes one last until the next wrap.
    uint32_t tick = ReadTickCount(host);
    const int32_t behind = int32_t(tick - pacing.responsiveDue);
    uint32_t late = behind > 0 ? uint32_t(behind) : 0;
    if (late > cycleMs) late = 0;
    while (int32_t(tick - pacing.responsiveDue) < 0 && !stopped(stop)) {
        SleepMilliseconds(host, 1);
        tick = ReadTickCount(host);
    }
    pacing.responsiveDue = tick + cycleMs - late;
}

void WaitForFrame(Pacing& pacing, const Host& host, PacingStyle style, uint32_t cycleMs,
                  const std::atomic<bool>* stop) {
    if (style == PacingStyle::Smooth && pacing.counterFrequency)
        WaitSmooth(pacing, host, cycleMs, stop);
    else
        WaitResponsive(pacing, host, cycleMs, stop);
}

} // namespace quib
