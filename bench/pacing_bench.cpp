// Frame pacing on the real clock: how late each frame starts against its due
// time, and how much processor the waiting costs, in both pacing styles.
//   pacing_bench [seconds] [work-ms]
// Each frame then does work-ms of busy work, like an emulated frame.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <time.h>
#include <vector>

#include "platform/headless_input.h"
#include "run/pacing.h"

namespace {

// Process CPU time, unlike the thread clock of CpuSeconds, so that processor spent by any thread
// of the process while waiting is counted.
double ProcessCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Spins on the host counter instead of sleeping, so the work keeps the core busy as an emulated
// frame would; the counter is read as nanoseconds, as the caller's ms-to-ns conversion assumes.
void Busy(const quib::Host& host, uint64_t ns) {
    const uint64_t end = quib::ReadCounter(host) + ns;
    while (quib::ReadCounter(host) < end) {
    }
}

void Run(quib::PacingStyle style, const char* name, double seconds, double workMs) {
    quib::Host host;
    quib::InstallSystemClock(host);
    quib::Pacing pacing;
    pacing.counterFrequency = quib::ReadCounterFrequency(host);
    // Both due times are seeded from now, so the first frame is due one period after the start.
    pacing.smoothDue = quib::ReadCounter(host);
    pacing.responsiveDue = quib::ReadTickCount(host);
    constexpr uint32_t kCycleMs = 20;
    const uint64_t period = quib::SmoothPeriod(pacing, kCycleMs);
    // For example, 10 s of 20 ms frames is 500 frames.
    const int frames = int(seconds * 1000 / kCycleMs);
    std::vector<double> lateUs;
    lateUs.reserve(size_t(frames));
    const double cpu0 = ProcessCpuSeconds();
    const uint64_t wall0 = quib::ReadCounter(host);
    uint64_t lastStart = wall0;
    double worstGapMs = 0;
    for (int i = 0; i < frames; ++i) {
        // The smooth style's due time; the responsive one keeps whole milliseconds.
        const uint64_t due = pacing.smoothDue + period;
        // Taken before WaitForFrame, which moves the due time on to the next frame.
        const uint32_t dueTick = pacing.responsiveDue;
        quib::WaitForFrame(pacing, host, style, kCycleMs);
        const uint64_t start = quib::ReadCounter(host);
        if (style == quib::PacingStyle::Smooth)
            lateUs.push_back((double(start) - double(due)) / 1000.0);
        else
            lateUs.push_back(double(int32_t(quib::ReadTickCount(host) - dueTick)) * 1000.0);
        // The first frame has no earlier start to measure a gap from.
        if (i) worstGapMs = std::max(worstGapMs, (start - lastStart) / 1e6);
        lastStart = start;
        Busy(host, uint64_t(workMs * 1e6));
    }
    const double wall = (quib::ReadCounter(host) - wall0) / 1e9;
    const double cpu = ProcessCpuSeconds() - cpu0;
    std::sort(lateUs.begin(), lateUs.end());
    // Nearest-rank by truncation into the sorted list: with 500 frames, p99 is element 494.
    const auto pct = [&](double p) { return lateUs[size_t(p * (lateUs.size() - 1))]; };
    // The share beyond the work subtracts workMs/kCycleMs: with 2 ms of work in 20 ms, 13% of a
    // core leaves 3% spent waiting.
    std::printf("%-10s %d frames in %.2f s (%.2f/s): lateness median %.1f us, p99 %.1f us, "
                "max %.1f us; worst gap %.2f ms; CPU %.1f%% of a core (%.1f%% beyond the "
                "%.1f ms of work a frame)\n",
                name, frames, wall, frames / wall, pct(0.5), pct(0.99), lateUs.back(), worstGapMs,
                100 * cpu / wall, 100 * (cpu / wall - workMs / kCycleMs), workMs);
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    const double workMs = argc > 2 ? std::atof(argv[2]) : 2;
    Run(quib::PacingStyle::Smooth, "smooth", seconds, workMs);
    Run(quib::PacingStyle::Responsive, "responsive", seconds, workMs);
    return 0;
}
