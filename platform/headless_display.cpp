/*
 * Keeps the last presented frame for headless runs and tests. presentFrame copies it row by row
 * into a packed buffer under a mutex, and lastFrame and framesPresented read it under the same
 * lock from other threads.
 */
#include "platform/headless_display.h"

#include <cstring>

namespace quib {

FrameBitmap HeadlessFrame::bitmap() {
    FrameBitmap b;
    b.bits = bytes.data();
    b.layout = layout;
    b.format = format;
    // Rows in `bytes` are packed, so the pitch is the row width in bytes: 320 pixels at 4 bytes
    // give 1280.
    b.pitch = ptrdiff_t(width * b.bytesPerPixel());
    return b;
}

bool HeadlessDisplay::displayMode(DisplayMode& mode) const {
    if (!available.load()) return false;
    mode.fullScreen = fullScreen.load();
    mode.windowFormat = windowFormat.load();
    return true;
}

void HeadlessDisplay::presentFrame(const FrameBitmap& frame) {
    const uint32_t rowBytes = frame.width() * frame.bytesPerPixel();
    std::lock_guard lock(mutex_);
    frame_.layout = frame.fullScreen()     ? FrameLayout::FullScreen
                    : frame.windowBorder() ? FrameLayout::WindowBorder
                                           : FrameLayout::Window;
    frame_.format = frame.format;
    frame_.width = frame.width();
    frame_.height = frame.height();
    // The source pitch may be wider than a row, so each row is copied on its own to pack the rows
    // together.
    frame_.bytes.resize(size_t(rowBytes) * frame_.height);
    for (uint32_t y = 0; y < frame_.height; ++y)
        std::memcpy(frame_.bytes.data() + size_t(y) * rowBytes, frame.bits + y * frame.pitch,
                    rowBytes);
    ++presented_;
}

bool HeadlessDisplay::lastFrame(HeadlessFrame& frame) const {
    std::lock_guard lock(mutex_);
    // Before any frame has been presented, `frame` is left untouched.
    if (!presented_) return false;
    frame = frame_;
    return true;
}

uint64_t HeadlessDisplay::framesPresented() const {
    std::lock_guard lock(mutex_);
    return presented_;
}

} // namespace quib
