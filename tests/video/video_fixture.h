#pragma once
// Frame buffers and screens for the renderer tests.
#include <cstdint>
#include <random>
#include <vector>

#include "host/frame_bitmap.h"
#include "video/screen_snapshot.h"

namespace quib::test {

// A bitmap of the given layout and format over its own bytes, pre-filled with
// `fill` so that untouched bytes can be told apart. The pitch is wider than a
// row, as a display surface's often is.
struct Canvas {
    static constexpr ptrdiff_t kSlack = 24;
    std::vector<uint8_t> bytes;
    FrameBitmap bitmap;

    Canvas(FrameLayout layout, PixelFormat format, uint8_t fill = 0xEE) {
        bitmap.layout = layout;
        bitmap.format = format;
        bitmap.pitch = ptrdiff_t(bitmap.width() * bitmap.bytesPerPixel()) + kSlack;
        bytes.assign(size_t(bitmap.pitch) * bitmap.height(), fill);
        bitmap.bits = bytes.data();
    }
    // The host pixel at (x, y): a byte, or a 16-bit value.
    uint32_t at(uint32_t x, uint32_t y) const {
        const uint8_t* p = bytes.data() + y * bitmap.pitch + x * bitmap.bytesPerPixel();
        return bitmap.format == PixelFormat8 ? p[0] : uint32_t(p[0] | p[1] << 8);
    }
};

// Spectrum pixels and attributes; the attribute area is big enough for the
// per-line layout.
struct TestScreen {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kScreenPixelBytes);
    std::vector<uint8_t> attributes = std::vector<uint8_t>(kScreenPixelBytes);

    // Random bytes, a third of the pixel bytes 0 (they take a shortcut).
    static TestScreen Random(uint32_t seed) {
        TestScreen s;
        std::mt19937 rng(seed);
        for (auto& b : s.pixels) b = rng() % 3 == 0 ? 0 : uint8_t(rng());
        for (auto& b : s.attributes) b = uint8_t(rng());
        return s;
    }
};

} // namespace quib::test
