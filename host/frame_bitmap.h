#pragma once
// Where the renderer writes, and how the display wants its frames.
#include <cstddef>
#include <cstdint>

namespace quib {

// Host pixel formats: palette indices, or direct colour in 5-5-5 or 5-6-5.
enum PixelFormat : uint8_t {
    PixelFormat8 = 8,
    PixelFormat15 = 15,
    PixelFormat16 = 16,
};

enum class FrameLayout : uint8_t {
    Window,       // 256 x 192, the paper only, one host pixel per Spectrum pixel
    FullScreen,   // 640 x 480, 8-bit; paper at (64, 48) at double size, border around it
    WindowBorder, // 320 x 240, the window with the full-screen border at single size
};

constexpr uint32_t kWindowWidth = 256, kWindowHeight = 192;
constexpr uint32_t kFullScreenWidth = 640, kFullScreenHeight = 480;
constexpr uint32_t kFullScreenPaperX = 64, kFullScreenPaperY = 48;
constexpr uint32_t kWindowBorderWidth = 320, kWindowBorderHeight = 240;
constexpr uint32_t kWindowBorderPaperX = 32, kWindowBorderPaperY = 24;

struct FrameBitmap {
    uint8_t* bits = nullptr; // host pixel (0, 0)
    ptrdiff_t pitch = 0;     // bytes from one host row to the next
    PixelFormat format = PixelFormat8;
    FrameLayout layout = FrameLayout::Window;

    // The full-screen layout exists in 8-bit only; other formats fall back to the window.
    bool fullScreen() const { return layout == FrameLayout::FullScreen && format == PixelFormat8; }
    bool windowBorder() const { return layout == FrameLayout::WindowBorder; }
    uint32_t width() const {
        return fullScreen() ? kFullScreenWidth : windowBorder() ? kWindowBorderWidth : kWindowWidth;
    }
    uint32_t height() const {
        return fullScreen()     ? kFullScreenHeight
               : windowBorder() ? kWindowBorderHeight
                                : kWindowHeight;
    }
    uint32_t bytesPerPixel() const { return format == PixelFormat8 ? 1 : 2; }
};

// What the display is showing: the full-screen layout (always 8-bit) or a
// window in the display's own pixel format.
struct DisplayMode {
    bool fullScreen = false;
    PixelFormat windowFormat = PixelFormat8;
};

} // namespace quib
