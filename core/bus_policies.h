#pragma once
// What a bus cycle costs beyond its own length. The plain bus charges nothing.
// The contended buses charge the delay of the contention table: the Sinclair
// ULA decides by the address on the bus, so it delays memory cycles and every
// other T-state whose address lies in a contended page, and the I/O cycles to
// its own port; the +2A/+3 gate array delays memory cycles only.
#include <cstdint>

#include "machine/machine_state.h"

namespace quib::z80 {

struct PlainBus {
    template <class Cpu> static void contend(Cpu&, uint16_t) {}
    template <class Cpu> static bool contends(Cpu&, uint16_t) { return false; }
    template <class Cpu> static void io(Cpu& c, uint16_t) { c.t += 4; }
    static constexpr bool kInternalCycles = false;
};

struct ContendedBus {
    template <class Cpu> static uint32_t delay(const Cpu& c) {
        return c.t < kContentionTableSize ? c.m.contention[c.t] : 0;
    }
    template <class Cpu> static void contend(Cpu& c, uint16_t a) {
        if (c.m.memory.map.isContended(a)) c.t += delay(c);
    }
    template <class Cpu> static bool contends(Cpu& c, uint16_t a) {
        return c.m.memory.map.isContended(a);
    }
    // Internal T-states wait too when their address is contended.
    static constexpr bool kInternalCycles = true;
    // An I/O cycle: the ULA contends it when its address lies in contended
    // memory, and always when the port is the ULA's own (bit 0 clear).
    template <class Cpu> static void io(Cpu& c, uint16_t port) {
        const bool high = c.m.memory.map.isContended(port);
        const bool ula = (port & 1) == 0;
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

struct GateArrayBus {
    // A memory cycle. The gate array's bus keeps the byte of the last one it
    // saw (GateArrayBusRead).
    template <class Cpu> static void contend(Cpu& c, uint16_t a) {
        const PageMap& map = c.m.memory.map;
        if (!map.isContended(a)) return;
        c.t += ContendedBus::delay(c);
        c.m.gateArrayLatch.offset = map.page[a >> 14] * kPageSize + (a & 0x3FFF);
        c.m.gateArrayLatch.time = int32_t(c.t);
    }
    template <class Cpu> static bool contends(Cpu& c, uint16_t a) {
        return c.m.memory.map.isContended(a);
    }
    template <class Cpu> static void io(Cpu& c, uint16_t) { c.t += 4; }
    static constexpr bool kInternalCycles = false;
};

} // namespace quib::z80
