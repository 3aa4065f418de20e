#pragma once
// The pictures the display lays over frames, built in as raw pixels with the
// bottom row first: BMP08, BMP15 and BMP16, the paused picture (108 x 34) in
// 8-bit, 5-5-5 and 5-6-5; BMPC, the indicator lights (96 x 16, 8-bit).
#include <cstdint>
#include <span>
#include <string_view>

namespace quib {

constexpr uint32_t kPausedPictureWidth = 108, kPausedPictureHeight = 34;
constexpr uint32_t kLightsWidth = 96, kLightsHeight = 16;
constexpr uint32_t kLightWidth = 48; // the disk light, then the tape light

// The picture of that name; empty for any other name.
std::span<const uint8_t> BuiltinPicture(std::string_view name);

} // namespace quib
