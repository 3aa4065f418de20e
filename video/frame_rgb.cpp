/*
 * Turns a rendered frame into packed 8-bit RGB by first passing it through ComposeFrame with only
 * the scan-line choice set and no lights or paused picture. The full-screen layout therefore gets
 * the same colour set and line fill the display gives it. The composed picture is then read pixel
 * by pixel: 8-bit pixels go through its colour table, and 15- and 16-bit pixels are split into
 * their fields and widened.
 */
#include "video/frame_rgb.h"

#include <cstring>

#include "video/display_output.h"

namespace quib {

namespace {

// Scales a field of 0..max to 0..255, rounding to nearest. For example, a 5-bit value of 16 gives
// (16 x 255 + 15) / 31 = 4095 / 31 = 132.
uint8_t Expand(unsigned value, unsigned max) {
    return uint8_t((value * 255 + max / 2) / max);
}

} // namespace

std::vector<uint8_t> FrameToRgb(const FrameBitmap& frame, bool scanLines) {
    DisplayOverlays overlays;
    overlays.scanLines = scanLines;
    DisplayPicture picture;
    ComposeFrame(frame, overlays, picture);
    const uint32_t w = picture.width, h = picture.height;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    uint8_t* out = rgb.data();
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = picture.bytes.data() + size_t(y) * picture.pitch;
        for (uint32_t x = 0; x < w; ++x, out += 3) {
            if (picture.format == PixelFormat8) {
                const uint32_t c = picture.colourTable[row[x]];
                out[0] = uint8_t(c >> 16), out[1] = uint8_t(c >> 8), out[2] = uint8_t(c);
                continue;
            }
            uint16_t v;
            // memcpy reads the pixel in host byte order without needing the row to be 2-byte
            // aligned.
            std::memcpy(&v, row + 2 * x, 2);
            if (picture.format == PixelFormat15) {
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
