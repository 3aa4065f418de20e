#pragma once
// The ROM images built into the program (generated from QUIB_ROM_DIR).
#include <cstdint>
#include <string_view>

namespace quib {

constexpr uint32_t kRomImageSize = 16384;

// The built-in image of that resource name (for example "ROM0480"), or null
// when the build had none.
const uint8_t* BuiltinRomImage(std::string_view name);

} // namespace quib
