// Frame pacing in both styles, against a fake clock.
#include "run/pacing.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/run/fake_clock.h"

namespace quib::test {
namespace {

// Runs frames that take `work` milliseconds each and returns when each
// started (after its wait), in microseconds.
std::vector<uint64_t> frameStarts(FakeClock& clock, Pacing& pacing, PacingStyle style,
                                  uint32_t cycleMs, const std::vector<uint64_t>& workUs) {
    const Host host = clock.host();
    std::vector<uint64_t> starts;
    for (uint64_t work : workUs) {
        WaitForFrame(pacing, host, style, cycleMs);
        starts.push_back(clock.now);
        clock.now += work;
    }
    return starts;
}

Pacing responsiveFrom(FakeClock& clock) {
    Pacing p;
    p.counterFrequency = FakeClock::kFrequency;
    p.responsiveDue = clock.host().tickCount(&clock);
    return p;
}

Pacing smoothFrom(FakeClock& clock) {
    Pacing p;
    p.counterFrequency = FakeClock::kFrequency;
    p.smoothDue = clock.now;
    return p;
}

TEST(ResponsivePacing, LatenessUnderAPeriodShortensTheNextWaitAndMoreIsForgotten) {
    const struct {
        const char* what;
        std::vector<uint64_t> workMs;
        std::vector<uint64_t> startMs;
    } cases[] = {
        {"on time", {3, 3, 3, 3}, {0, 20, 40, 60}},
        // The frame at 20 overruns to 45: it starts at once, 5 ms late, and the
        // next follows after 15 ms, back on the 20 ms grid.
        {"5 ms late", {3, 25, 3, 3, 3}, {0, 20, 45, 60, 80}},
        // 30 ms late is more than a period: the next wait is a full 20 ms.
        {"30 ms late", {3, 50, 3, 3}, {0, 20, 70, 90}},
    };
    for (const auto& c : cases) {
        FakeClock clock;
        clock.readStep = 0;
        Pacing pacing = responsiveFrom(clock);
        std::vector<uint64_t> workUs;
        for (uint64_t ms : c.workMs) workUs.push_back(ms * 1000);
        std::vector<uint64_t> starts =
            frameStarts(clock, pacing, PacingStyle::Responsive, 20, workUs);
        for (uint64_t& s : starts) s /= 1000;
        starts.resize(c.startMs.size());
        EXPECT_EQ(starts, c.startMs) << c.what;
        EXPECT_GT(clock.sleeps, 0u) << c.what;
    }
}

TEST(SmoothPacing, SpinsToThePeriodShortenedByTheCorrection) {
    FakeClock clock;
    Pacing pacing = smoothFrom(clock);
    // 20 ms less the correction's share of a second.
    const uint64_t period = (FakeClock::kFrequency - kCounterCorrection) * 20 / 1000;
    ASSERT_EQ(period, 19760u);
    EXPECT_EQ(SmoothPeriod(pacing, 20), period);

    // Frame 2 overruns so that frame 3 starts 5 ms late; frame 4 overruns so
    // that frame 5 starts 30 ms late, more than a period.
    const std::vector<uint64_t> work = {3000,           3000, period + 5000, 3000,
                                        period + 30000, 3000, 3000,          3000};
    const std::vector<uint64_t> s = frameStarts(clock, pacing, PacingStyle::Smooth, 20, work);
    EXPECT_EQ(clock.sleeps, 0u); // never the responsive style's 1 ms steps
    const double slack = 50;     // microseconds the counter reads themselves take
    EXPECT_NEAR(double(s[0]), double(period), slack);
    EXPECT_NEAR(double(s[1] - s[0]), double(period), slack);
    EXPECT_NEAR(double(s[2] - s[1]), double(period), slack);
    EXPECT_NEAR(double(s[3] - s[2]), double(period + 5000), slack);
    EXPECT_NEAR(double(s[4] - s[3]), double(period - 5000), slack); // the wait is shortened
    EXPECT_NEAR(double(s[5] - s[4]), double(period + 30000), slack);
    EXPECT_NEAR(double(s[6] - s[5]), double(period), slack); // the lateness is forgotten
    EXPECT_NEAR(double(s[7] - s[6]), double(period), slack);
}

TEST(SmoothPacing, RealSpeedIsTheMachinesOwnFrameTime) {
    // dwCycleMS 20 is one frame of the machine's T-states at its clock; other
    // speeds in proportion. Microseconds, less the correction's share.
    const struct {
        uint32_t frameLength, cpuClock, cycleMs;
        double us;
    } cases[] = {{69888, 3500000, 20, 19968},
                 {70908, 3546900, 20, 19991.54},
                 {71680, 3500000, 20, 20480},
                 {71680, 3500000, 40, 40960},
                 {0, 0, 20, 20000}};
    for (const auto& c : cases) {
        FakeClock clock;
        Pacing pacing = smoothFrom(clock);
        pacing.frameLength = c.frameLength, pacing.cpuClock = c.cpuClock;
        const double share = double(FakeClock::kFrequency - kCounterCorrection) / 1e6;
        EXPECT_NEAR(double(SmoothPeriod(pacing, c.cycleMs)), c.us * share, 1.0)
            << c.frameLength << " at " << c.cycleMs;
    }
}

TEST(SmoothPacing, SleepsTheUsualWakeUpDelayAndSpinsOnlyAMargin) {
    FakeClock clock;
    const Host host = clock.host();
    Pacing pacing = smoothFrom(clock);
    const uint64_t period = SmoothPeriod(pacing, 20);
    // The system wakes 300 us late for 30 frames, once 2.5 ms late, prompt
    // for 20 frames, then with the delay growing by 20 us a frame.
    std::vector<uint64_t> lateness, spun;
    for (int frame = 0; frame < 70; ++frame) {
        clock.wakeLatency = frame < 30    ? 300
                            : frame == 30 ? 2500
                            : frame < 50  ? 0
                                          : uint64_t(frame - 50) * 20;
        const uint64_t due = pacing.smoothDue + period;
        WaitForFrame(pacing, host, PacingStyle::Smooth, 20);
        const uint64_t start = clock.now;
        lateness.push_back(start - due);
        spun.push_back(start - clock.woke);
        clock.now += 3000; // the frame's work
    }
    EXPECT_EQ(clock.sleepsUntil, 70u);
    for (int frame = 0; frame < 50; ++frame) {
        if (frame == 30) {
            EXPECT_GT(lateness[frame], 1000u) << "woke after the due time";
            continue;
        }
        EXPECT_LE(lateness[frame], 2u) << frame; // the counter reads alone
    }
    // A steady delay is slept: only the 25 us margin is spun.
    EXPECT_NEAR(double(spun[29]), 25, 10);
    EXPECT_GT(spun[31], 2500u) << "a late wake-up widens the stretch at once";
    EXPECT_LT(spun[35], spun[31] / 4) << "and prompt ones narrow it again within a few frames";
    EXPECT_NEAR(double(spun[49]), 25, 5);
    // A delay that keeps growing is followed: frames are late by less than
    // a frame's growth.
    for (int frame = 50; frame < 70; ++frame) EXPECT_LE(lateness[frame], 20u) << frame;
}

TEST(Pacing, ZeroCycleNeverWaitsInEitherStyle) {
    for (PacingStyle style : {PacingStyle::Smooth, PacingStyle::Responsive}) {
        FakeClock clock;
        Pacing pacing = style == PacingStyle::Smooth ? smoothFrom(clock) : responsiveFrom(clock);
        const std::vector<uint64_t> work(50, 700); // 0.7 ms frames, under a tick
        const std::vector<uint64_t> s = frameStarts(clock, pacing, style, 0, work);
        for (size_t i = 1; i < s.size(); ++i) EXPECT_LE(s[i] - s[i - 1], 700u + 5u) << i;
        EXPECT_EQ(clock.sleeps, 0u);
    }
}

TEST(Pacing, SmoothWithoutACounterPacesResponsively) {
    FakeClock clock;
    clock.readStep = 0;
    Pacing pacing = responsiveFrom(clock);
    pacing.counterFrequency = 0;
    const std::vector<uint64_t> s =
        frameStarts(clock, pacing, PacingStyle::Smooth, 20, {3000, 3000, 3000});
    EXPECT_EQ(s, (std::vector<uint64_t>{0, 20000, 40000}));
    EXPECT_GT(clock.sleeps, 0u);
}

TEST(ResponsivePacing, KeepsTimeAcrossTheTickCountWrap) {
    // A coarse 16 ms sleep carries the tick count over the wrap and past the
    // due time in one step; the wait must still end.
    FakeClock clock;
    clock.readStep = 0;
    clock.sleepGranularityMs = 16;
    clock.tickBase = 0xFFFFFFFFu - 50;
    Pacing pacing = responsiveFrom(clock);
    const std::vector<uint64_t> s =
        frameStarts(clock, pacing, PacingStyle::Responsive, 20, std::vector<uint64_t>(8, 3000));
    for (size_t i = 1; i < s.size(); ++i) {
        EXPECT_GE(s[i] - s[i - 1], 15000u) << i;
        EXPECT_LE(s[i] - s[i - 1], 36000u) << i;
    }
    EXPECT_LT(clock.host().tickCount(&clock), 1000u); // the run crossed the wrap
}

} // namespace
} // namespace quib::test
