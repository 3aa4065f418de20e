#include "video/frame_rgb.h"

#include <cstring>

#include "video/colour_tables.h"

namespace quib {

namespace {

uint8_t Expand(unsigned value, unsigned max) {
    return uint8_t((value * 255 + max / 2) / max);
}

} // namespace

std::vector<uint8_t> FrameToRgb(const FrameBitmap& frame, bool scanLines) {
    const uint32_t w = frame.width(), h = frame.height();
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    const bool fullScreen = frame.fullScreen();
    const Palette palette = BuildPalette(fullScreen && scanLines);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* out = rgb.data() + size_t(y) * w * 3;
        if (fullScreen && (y & 1) && !scanLines) {
            std::memcpy(out, out - size_t(w) * 3, size_t(w) * 3);
            continue;
        }
        const uint8_t* row = frame.bits + y * frame.pitch;
        for (uint32_t x = 0; x < w; ++x, out += 3) {
            if (frame.format == PixelFormat8) {
                const Rgb c = palette[row[x]];
                out[0] = c.r, out[1] = c.g, out[2] = c.b;
                continue;
            }
            uint16_t v;
            std::memcpy(&v, row + 2 * x, 2);
            if (frame.format == PixelFormat15) {
                out[0] = Expand((v >> 10) & 31, 31);
                out[1] = Expand((v >> 5) & 31, 31);
            } else {
                out[0] = Expand((v >> 11) & 31, 31);
                out[1] = Expand((v >> 5) & 63, 63);
            }
            out[2] = Expand(v & 31, 31);
        }
    }
    return rgb;
}

} // namespace quib
