#include "video/video_tick.h"

#include <cstring>

#include "video/border.h"
#include "video/keyboard_help_screen.h"
#include "video/render_screen.h"

namespace quib {

namespace {

constexpr uint8_t kFlashFrames = 16;
constexpr uint8_t kDiskMotorBit = 0x08; // of port 0x1FFD

struct ScreenSource {
    const uint8_t* pixels;
    const uint8_t* attributes;
    bool perLine;
};

ScreenSource ChooseSource(const MachineState& m) {
    const VideoState& v = m.video;
    if (v.keyboardHelp) {
        const uint8_t* help = KeyboardHelpScreen();
        return {help, help + kScreenPixelBytes, false};
    }
    // Without line events the snapshot is never filled, so per-line colour
    // needs them too.
    const bool snapshot = m.bHighVideo && !m.tape.tapeBusy;
    if (snapshot) return {m.snapshot.pixels.data(), m.snapshot.attributes.data(), m.bHighColor};
    const uint8_t* live = m.displayedScreen();
    return {live, live + kScreenPixelBytes, false};
}

FrameBitmap Bitmap(std::vector<uint8_t>& bits, FrameLayout layout, PixelFormat format) {
    FrameBitmap b;
    b.layout = layout;
    b.format = format;
    b.pitch = ptrdiff_t(b.width() * b.bytesPerPixel());
    const size_t size = size_t(b.pitch) * b.height();
    if (bits.size() < size) bits.assign(size, 0);
    b.bits = bits.data();
    return b;
}

// Renders the chosen source into the engine's bitmap for the display's
// layout and presents it. False when there is no display.
bool RenderAndPresent(MachineState& m, const Host& host) {
    DisplayMode mode;
    if (!host.getDisplayMode || !host.getDisplayMode(host.context, mode)) return false;
    VideoState& v = m.video;
    const ScreenSource source = ChooseSource(m);
    FrameBitmap target;
    if (mode.fullScreen) {
        target = Bitmap(v.fullScreenBits, FrameLayout::FullScreen, PixelFormat8);
        const bool lights = DiskMotorOn(m) || m.tape.tapeBusy || m.tape.player.playing;
        RenderBorder(target, v, m.timing, lights);
    } else if (m.bWindowBorder) {
        const FrameBitmap full = Bitmap(v.fullScreenBits, FrameLayout::FullScreen, PixelFormat8);
        RenderBorder(full, v, m.timing, false);
        target = Bitmap(v.windowBorderBits, FrameLayout::WindowBorder, mode.windowFormat);
        CopyBorderToWindow(full, target);
    } else {
        target = Bitmap(v.windowBits, FrameLayout::Window, mode.windowFormat);
    }
    FrameBitmap paper = target;
    if (target.windowBorder()) {
        paper.layout = FrameLayout::Window;
        paper.bits += ptrdiff_t(kWindowBorderPaperY) * target.pitch +
                      kWindowBorderPaperX * target.bytesPerPixel();
    }
    RenderScreen(paper, source.pixels, source.attributes, v.FlashPhase, source.perLine);
    if (host.presentFrame) host.presentFrame(host.context, target);
    return true;
}

} // namespace

bool DiskMotorOn(const MachineState& m) {
    return m.model >= ModelPlus3 && (m.ports.pagingPlus3 & kDiskMotorBit) != 0;
}

void VideoFrameTick(MachineState& m, const Settings& settings, const Host& host) {
    VideoState& v = m.video;
    if (++v.flashCounter >= kFlashFrames) {
        v.flashCounter = 0;
        v.FlashPhase = !v.FlashPhase;
    }
    if (++v.frameSkipCounter >= settings.iFrameSkip.load(std::memory_order_relaxed)) {
        v.frameSkipCounter = 0;
        RenderAndPresent(m, host);
    }
    RestartBorderChangeList(v.border);
}

bool RedrawStoppedMachine(MachineState& m, const Host& host) {
    const uint8_t* source = m.video.keyboardHelp ? KeyboardHelpScreen() : m.displayedScreen();
    const uint8_t* attributes = source + kScreenPixelBytes;
    std::memcpy(m.snapshot.pixels.data(), source, kScreenPixelBytes);
    if (m.bHighColor) {
        for (unsigned y = 0; y < 192; ++y)
            std::memcpy(m.snapshot.attributes.data() + LineOffsetTable[y],
                        attributes + (y / 8) * 32, 32);
    } else {
        std::memcpy(m.snapshot.attributes.data(), attributes, kScreenAttributeBytes);
    }
    return RenderAndPresent(m, host);
}

const uint8_t* KeyboardHelpScreen() {
    static const uint8_t kBlank[kScreenBytes] = {};
    const uint8_t* builtin = BuiltinKeyboardHelpScreen();
    return builtin ? builtin : kBlank;
}

} // namespace quib
