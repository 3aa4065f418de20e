#pragma once
// The auto-load states "TAP048", "TAP128", "TAPP2_", "TAPP2A" and "TAPP3_":
// made at build time by tools/autoload_states, which runs each model family's
// own ROM to the moment its loader waits for the tape. Each is a 32-byte
// register record followed by the family's RAM ranges (see auto_load.cpp).
// They live in a library of their own, quib_autoload_states, linked after
// the engine: the generator runs the engine to make them.
#include <cstdint>
#include <span>
#include <string_view>

namespace quib {

// The state of that name; empty when the build had no ROM images for it.
std::span<const uint8_t> AutoLoadStateResource(std::string_view name);

} // namespace quib
