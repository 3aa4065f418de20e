#pragma once
// A clock for pacing tests: time moves only when the code under test reads the
// counter (a little, so spins end), sleeps, or the test moves it.
#include <atomic>
#include <cstdint>

#include "host/host.h"

namespace quib::test {

struct FakeClock {
    static constexpr uint64_t kFrequency = 1000000; // counter ticks are microseconds

    std::atomic<uint64_t> now{0};    // microseconds
    uint64_t readStep = 1;           // each counter read moves time on this much
    uint32_t tickBase = 0;           // added to the tick count, to test its wrap
    uint32_t sleepGranularityMs = 1; // a sleep lasts at least this long, as on a coarse timer
    std::atomic<uint32_t> sleeps{0};
    // Sleeps until a counter value: they wake this much late, and the last
    // one woke at `woke`.
    uint64_t wakeLatency = 0;
    std::atomic<uint32_t> sleepsUntil{0};
    std::atomic<uint64_t> woke{0};

    void advanceMs(uint64_t ms) { now += ms * 1000; }
    uint64_t ms() const { return now / 1000; }

    // A Host with only the clock services, bound to this clock.
    Host host() {
        Host h;
        h.context = this;
        h.readCounter = [](void* c) { return self(c).now.fetch_add(self(c).readStep); };
        h.counterFrequency = [](void*) { return kFrequency; };
        h.tickCount = [](void* c) { return uint32_t(self(c).tickBase + self(c).ms()); };
        h.sleepMilliseconds = [](void* c, uint32_t ms) {
            ++self(c).sleeps;
            self(c).advanceMs(ms > self(c).sleepGranularityMs ? ms : self(c).sleepGranularityMs);
        };
        h.sleepUntilCounter = [](void* c, uint64_t counter) {
            FakeClock& clock = self(c);
            ++clock.sleepsUntil;
            if (clock.now < counter) clock.now = counter;
            clock.now += clock.wakeLatency;
            clock.woke = clock.now.load();
        };
        return h;
    }

  private:
    static FakeClock& self(void* c) { return *static_cast<FakeClock*>(c); }
};

} // namespace quib::test
