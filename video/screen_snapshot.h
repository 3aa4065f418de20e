#pragma once
// The screen as the ULA saw it, line by line, during the last frame.
#include <array>
#include <cstdint>

namespace quib {

constexpr uint32_t kScreenPixelBytes = 6144;
constexpr uint32_t kScreenAttributeBytes = 768;
constexpr uint32_t kScreenBytes = kScreenPixelBytes + kScreenAttributeBytes; // 6912

// Offset of pixel line y (0-191) inside the Spectrum's pixel area, whose
// thirds, character lines and pixel rows are interleaved.
constexpr std::array<uint16_t, 192> MakeLineOffsetTable() {
    std::array<uint16_t, 192> t{};
    for (unsigned y = 0; y < 192; ++y)
        t[y] = uint16_t(((y & 0xC0) << 5) | ((y & 0x07) << 8) | ((y & 0x38) << 2));
    return t;
}
inline constexpr std::array<uint16_t, 192> LineOffsetTable = MakeLineOffsetTable();

// Pixel area in the Spectrum's own layout, then a 6144-byte attribute area:
// per character row (24 x 32 bytes at the start) or, with per-line colour,
// one attribute row per pixel line at that line's LineOffsetTable offset.
struct ScreenSnapshot {
    std::array<uint8_t, kScreenPixelBytes> pixels{};
    std::array<uint8_t, kScreenPixelBytes> attributes{};
};

} // namespace quib
