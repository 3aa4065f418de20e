#pragma once
// The registers by the names people use, for reading and changing them from
// a debugger: A F AF BC DE HL AF' BC' DE' HL' IX IY SP PC I R IM IFF1 IFF2
// MEMPTR Q (case does not matter). Pairs read and take values in the chip's
// order (AF is A then F), whatever the record's own layout.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/z80_state.h"

namespace quib::debug {

std::optional<uint16_t> RegisterValue(const Z80State& cpu, std::string_view name);
// False for an unknown name or a value the register cannot hold (IM 3, IFF 2,
// 0x100 into an 8-bit register).
bool SetRegister(Z80State& cpu, std::string_view name, uint16_t value);

} // namespace quib::debug
