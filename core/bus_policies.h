#pragma once
// What a bus cycle costs beyond its own length. The plain bus charges nothing;
// the contended bus charges the ULA's delay, by the model's rule: memory
// cycles to contended banks, and on the Sinclair ULA also every other T-state
// whose address lies in one, and I/O cycles to the ULA's own port.
#include <cstdint>

#include "machine/machine_state.h"

namespace quib::z80 {

struct PlainBus {
    template <class Cpu> static void contend(Cpu&, uint16_t) {}
    template <class Cpu> static bool contends(Cpu&, uint16_t) { return false; }
    template <class Cpu> static void internal(Cpu& c, uint16_t, int n) { c.t += n; }
    template <class Cpu> static void io(Cpu& c, uint16_t) { c.t += 4; }
};

struct ContendedBus {
    template <class Cpu> static uint32_t delay(const Cpu& c) {
        return c.t < kContentionTableSize ? c.m.contention[c.t] : 0;
    }
    // A memory cycle. The +2A/+3 gate array keeps the byte of the last one
    // it saw on its bus (see GateArrayBusRead); noting it costs less than
    // asking which model this is.
    template <class Cpu> static void contend(Cpu& c, uint16_t a) {
        const PageMap& map = c.m.memory.map;
        if (!map.isContended(a)) return;
        c.t += delay(c);
        c.m.gateArrayBus.offset = map.page[a >> 14] * kPageSize + (a & 0x3FFF);
        c.m.gateArrayBus.time = int32_t(c.t);
    }
    template <class Cpu> static bool contends(Cpu& c, uint16_t a) {
        return c.m.memory.map.isContended(a);
    }
    // n internal T-states with address a on the bus.
    template <class Cpu> static void internal(Cpu& c, uint16_t a, int n) {
        if (!c.m.memory.map.isBusContended(a)) {
            c.t += n;
            return;
        }
        for (int i = 0; i < n; ++i) c.t += delay(c) + 1;
    }
    // An I/O cycle: the ULA contends it when its address lies in contended
    // memory, and when the port is the ULA's own (bit 0 clear).
    template <class Cpu> static void io(Cpu& c, uint16_t port) {
        const bool high = c.m.memory.map.isBusContended(port);
        const bool ula = (port & 1) == 0 && c.m.memory.ulaWatchesBus;
        if (high && ula) {
            c.t += delay(c) + 1;
            c.t += delay(c) + 3;
        } else if (high) {
            for (int i = 0; i < 4; ++i) c.t += delay(c) + 1;
        } else if (ula) {
            c.t += 1;
            c.t += delay(c) + 3;
        } else {
            c.t += 4;
        }
    }
};

} // namespace quib::z80
