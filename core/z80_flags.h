#pragma once
// The Z80's flag tables: S, Z, Y, X and parity of every result byte, worked
// out once at compile time. The instruction handlers (core/) read them to set
// F without counting bits at run time.
#include <array>
#include <cstdint>

#include "core/z80_state.h"

namespace quib::z80 {

// S, Z, bit 5 and bit 3 of a result byte.
constexpr std::array<uint8_t, 256> kSZ53 = [] {
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v)
        t[v] = uint8_t((v & (FlagS | FlagY | FlagX)) | (v == 0 ? FlagZ : 0));
    return t;
}();

// kSZ53 plus P/V set for even parity.
constexpr std::array<uint8_t, 256> kSZ53P = [] {
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        int bits = 0;
        for (int b = 0; b < 8; ++b) bits += (v >> b) & 1;
        t[v] = uint8_t(kSZ53[v] | ((bits & 1) ? 0 : FlagP));
    }
    return t;
}();

constexpr bool oddParity(uint8_t v) {
    return (kSZ53P[v] & FlagP) == 0;
}

} // namespace quib::z80
