#include "video/display_output.h"

#include <cstring>

#include "machine/machine_state.h"
#include "video/colour_tables.h"
#include "video/display_pictures.h"
#include "video/video_tick.h"

namespace quib {

namespace {

constexpr uint8_t kKey8 = 255;
constexpr uint16_t kKey15 = 0x7FFF, kKey16 = 0xFFFF; // white: every colour bit set
constexpr uint32_t kPausedScale = 2;                 // in full screen

// Row `y` (counted from the top) of a picture stored bottom row first.
const uint8_t* PictureRow(std::span<const uint8_t> picture, uint32_t rowBytes, uint32_t height,
                          uint32_t y) {
    return picture.data() + size_t(height - 1 - y) * rowBytes;
}

uint8_t* Pixel(DisplayPicture& p, uint32_t x, uint32_t y) {
    return p.bytes.data() + size_t(y) * p.pitch + size_t(x) * (p.format == PixelFormat8 ? 1 : 2);
}

// Copies columns [x0, x0 + w) of an 8-bit picture to (x, y), leaving its
// transparent pixels out, each pixel `scale` times in both directions.
void Blit8(DisplayPicture& to, uint32_t x, uint32_t y, std::span<const uint8_t> picture,
           uint32_t pictureWidth, uint32_t pictureHeight, uint32_t x0, uint32_t w, uint32_t scale) {
    if (picture.size() < size_t(pictureWidth) * pictureHeight) return;
    for (uint32_t row = 0; row < pictureHeight * scale; ++row) {
        const uint8_t* from = PictureRow(picture, pictureWidth, pictureHeight, row / scale) + x0;
        uint8_t* out = Pixel(to, x, y + row);
        for (uint32_t col = 0; col < w * scale; ++col)
            if (from[col / scale] != kKey8) out[col] = from[col / scale];
    }
}

// The paused picture at (74, 79) of a window picture in its own format.
void DrawWindowPaused(DisplayPicture& to) {
    const uint32_t w = kPausedPictureWidth, h = kPausedPictureHeight;
    if (to.format == PixelFormat8) {
        Blit8(to, kWindowPausedX, kWindowPausedY, BuiltinPicture("BMP08"), w, h, 0, w, 1);
        return;
    }
    const bool is16 = to.format == PixelFormat16;
    const std::span<const uint8_t> picture = BuiltinPicture(is16 ? "BMP16" : "BMP15");
    if (picture.size() < size_t(w) * h * 2) return;
    const uint16_t key = is16 ? kKey16 : kKey15;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* from = PictureRow(picture, w * 2, h, y);
        uint8_t* out = Pixel(to, kWindowPausedX, kWindowPausedY + y);
        for (uint32_t x = 0; x < w; ++x)
            if ((from[2 * x] | from[2 * x + 1] << 8) != key)
                std::memcpy(out + 2 * x, from + 2 * x, 2);
    }
}

// Each odd row takes the pixels of the row above that are not palette index
// 0, so black odd rows fill in while the rounded corners stay black.
void LineFill(DisplayPicture& p) {
    // Bottom up, so every row is read before it is changed.
    for (uint32_t y = p.height - 1; y > 0; --y) {
        const uint8_t* above = Pixel(p, 0, y - 1);
        uint8_t* row = Pixel(p, 0, y);
        for (uint32_t x = 0; x < p.width; ++x)
            if (above[x] != kPaletteBlack) row[x] = above[x];
    }
}

void DrawFullScreenOverlays(DisplayPicture& to, const DisplayOverlays& o) {
    const std::span<const uint8_t> lights = BuiltinPicture("BMPC");
    if (o.diskLight)
        Blit8(to, kDiskLightX, kDiskLightY, lights, kLightsWidth, kLightsHeight, 0, kLightWidth, 1);
    if (o.tapeLight)
        Blit8(to, kTapeLightX, kTapeLightY, lights, kLightsWidth, kLightsHeight, kLightWidth,
              kLightWidth, 1);
    if (o.pausedPicture) {
        const uint32_t w = kPausedPictureWidth, h = kPausedPictureHeight;
        Blit8(to, kFullScreenPausedX, kFullScreenPausedY, BuiltinPicture("BMP08"), w, h, 0, w,
              kPausedScale);
        // Scan lines through the picture, like the rest of the screen.
        for (uint32_t y = kFullScreenPausedY + 1; y < kFullScreenPausedY + h * kPausedScale; y += 2)
            std::memset(Pixel(to, kFullScreenPausedX, y), kPaletteBlack, w * kPausedScale);
    }
    if (!o.scanLines) LineFill(to);
}

void FillColourTable(DisplayPicture& p, bool scanLineSet) {
    const Palette palette = BuildPalette(scanLineSet);
    for (size_t i = 0; i < palette.size(); ++i)
        p.colourTable[i] =
            0xFF000000u | uint32_t(palette[i].r) << 16 | uint32_t(palette[i].g) << 8 | palette[i].b;
}

} // namespace

DisplayOverlays CurrentOverlays(const MachineState& m, const Settings& settings) {
    DisplayOverlays o;
    o.pausedPicture = m.video.pausedDisplay && settings.bPausedInfo.load() != 0;
    o.diskLight = DiskMotorOn(m);
    o.tapeLight = m.tape.tapeBusy || m.tape.player.playing;
    o.scanLines = settings.bScanLines.load() != 0;
    return o;
}

void ComposeFrame(const FrameBitmap& frame, const DisplayOverlays& overlays,
                  DisplayPicture& picture) {
    const bool fullScreen = frame.fullScreen();
    picture.width = frame.width();
    picture.height = frame.height();
    picture.format = frame.format;
    picture.pitch = frame.width() * frame.bytesPerPixel();
    picture.bytes.resize(size_t(picture.pitch) * picture.height);
    for (uint32_t y = 0; y < picture.height; ++y)
        std::memcpy(Pixel(picture, 0, y), frame.bits + y * frame.pitch, picture.pitch);
    if (fullScreen)
        DrawFullScreenOverlays(picture, overlays);
    else if (overlays.pausedPicture)
        DrawWindowPaused(picture);
    if (picture.format == PixelFormat8) FillColourTable(picture, fullScreen && overlays.scanLines);
}

} // namespace quib
