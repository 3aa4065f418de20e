#pragma once
// A bus policy for tests: charges no delay, but logs every point at which the
// contended bus would look up a delay, with its T-state and address. Port
// contention points follow the 48K rule (high byte 0x40-0x7F is contended).
#include <cstdint>
#include <vector>

namespace quib {

struct TraceBus {
    struct Event {
        uint32_t time;
        char kind; // 'M' memory cycle, 'P' port contention point
        uint16_t address;
    };
    static inline std::vector<Event>* log = nullptr;

    template <class Cpu> static void contend(Cpu& c, uint16_t a) {
        if (log) log->push_back({c.t, 'M', a});
    }
    template <class Cpu> static bool contends(Cpu&, uint16_t) { return true; }
    static constexpr bool kInternalCycles = true;
    template <class Cpu> static void io(Cpu& c, uint16_t port) {
        auto mark = [&] {
            if (log) log->push_back({c.t, 'P', port});
        };
        const bool high = (port & 0xC000) == 0x4000;
        const bool ula = (port & 1) == 0;
        if (high && ula) {
            mark(), c.t += 1;
            mark(), c.t += 3;
        } else if (high) {
            for (int i = 0; i < 4; ++i) mark(), c.t += 1;
        } else if (ula) {
            c.t += 1;
            mark(), c.t += 3;
        } else {
            c.t += 4;
        }
    }
};

} // namespace quib
