/*
 * Drives the video side once per emulated frame and on demand. VideoFrameTick steps the FLASH and
 * frame-skip counters; on a frame to be drawn, RenderAndPresent picks the screen source and the
 * engine bitmap for the host's display mode, draws the border and paper, records what it drew and
 * hands the bitmap to presentFrame. RedrawStoppedMachine rebuilds the screen snapshot before
 * rendering. ShowPaused either redraws or, through PresentAgain, presents the last bitmap again
 * when the display mode still matches. The time each stage takes is added to the machine's video
 * statistics.
 */
#include "video/video_tick.h"

#include <cstring>

#include "video/border.h"
#include "video/keyboard_help_screen.h"
#include "video/render_screen.h"

namespace quib {

namespace {

// The phase flips every 16 frames, so a full FLASH cycle takes 32 frames.
constexpr uint8_t kFlashFrames = 16;
constexpr uint8_t kDiskMotorBit = 0x08; // of port 0x1FFD

struct ScreenSource {
    const uint8_t* pixels;
    const uint8_t* attributes;
    bool perLine;
};

// Keyboard help comes first. Next comes the line-by-line snapshot when line events run. Otherwise
// the live screen is used, with its 768 attribute bytes right after the pixels.
ScreenSource ChooseSource(const MachineState& m) {
    const VideoState& v = m.video;
    if (v.keyboardHelp) {
        const uint8_t* help = KeyboardHelpScreen();
        return {help, help + kScreenPixelBytes, false};
    }
    // Without line events the snapshot is never filled, so per-line colour
    // needs them too.
    const bool snapshot = m.bHighVideo && !m.tape.tapeBusy;
    // Only with bHighColor is the snapshot's attribute area read per line; otherwise its first 768
    // bytes are used as standard attributes.
    if (snapshot) return {m.snapshot.pixels.data(), m.snapshot.attributes.data(), m.bHighColor};
    const uint8_t* live = m.displayedScreen();
    return {live, live + kScreenPixelBytes, false};
}

// The buffer is allocated only when it is too small. A large enough buffer keeps its contents,
// which lets the full-screen border and the last rendered frame survive. The pitch has no padding:
// width times bytes per pixel.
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

// Runs `work` and adds the counter ticks it took to `sum`.
template <class Work> void Timed(const Host& host, std::atomic<uint64_t>& sum, Work work) {
    const uint64_t begin = ReadCounter(host);
    work();
    // The relaxed add suffices because only the running sum matters, not its ordering with other
    // memory.
    sum.fetch_add(ReadCounter(host) - begin, std::memory_order_relaxed);
}

// The window with the border (bWindowBorder) has a bitmap of its own; its
// border comes from the full-screen one, which keeps it between frames.
FrameBitmap TargetFor(VideoState& v, const DisplayMode& mode, bool windowBorder) {
    if (mode.fullScreen) return Bitmap(v.fullScreenBits, FrameLayout::FullScreen, PixelFormat8);
    if (windowBorder)
        return Bitmap(v.windowBorderBits, FrameLayout::WindowBorder, mode.windowFormat);
    return Bitmap(v.windowBits, FrameLayout::Window, mode.windowFormat);
}

// The paper area of a target, as a window-layout bitmap RenderScreen draws into.
FrameBitmap PaperOf(const FrameBitmap& target) {
    // The paper keeps the bordered bitmap's pitch, so RenderScreen's rows step across the whole
    // bordered width.
    if (!target.windowBorder()) return target;
    FrameBitmap paper = target;
    paper.layout = FrameLayout::Window;
    paper.bits += ptrdiff_t(kWindowBorderPaperY) * target.pitch +
                  kWindowBorderPaperX * target.bytesPerPixel();
    return paper;
}

void Present(MachineState& m, const Host& host, const FrameBitmap& target) {
    VideoStatistics& st = m.video.statistics;
    // A frame is counted even when the host has no presentFrame.
    if (host.presentFrame) Timed(host, st.blt, [&] { host.presentFrame(host.context, target); });
    st.frames.fetch_add(1, std::memory_order_relaxed);
}

// Renders the chosen source into the engine's bitmap for the display's
// layout and presents it. False when there is no display.
bool RenderAndPresent(MachineState& m, const Host& host) {
    DisplayMode mode;
    // With no getDisplayMode, or when it declines, nothing is rendered and the statistics stay as
    // they were.
    if (!host.getDisplayMode || !host.getDisplayMode(host.context, mode)) return false;
    VideoState& v = m.video;
    const ScreenSource source = ChooseSource(m);
    const FrameBitmap target = TargetFor(v, mode, m.bWindowBorder);
    if (mode.fullScreen) {
        // These are the same conditions CurrentOverlays uses for diskLight and tapeLight.
        const bool lights = DiskMotorOn(m) || m.tape.tapeBusy || m.tape.player.playing;
        Timed(host, v.statistics.rlt, [&] { RenderBorder(target, v, m.timing, lights); });
    } else if (target.windowBorder()) {
        // The border is drawn into the full-screen bitmap first and then copied into the window.
        // This keeps the full-screen bitmap's border current while in a window.
        const FrameBitmap full = Bitmap(v.fullScreenBits, FrameLayout::FullScreen, PixelFormat8);
        Timed(host, v.statistics.rlt, [&] {
            RenderBorder(full, v, m.timing, false);
            CopyBorderToWindow(full, target);
        });
    }
    Timed(host, v.statistics.zlt, [&] {
        // FlashPhase is passed as flashOff, so in that phase FLASH cells show steady.
        RenderScreen(PaperOf(target), source.pixels, source.attributes, v.FlashPhase,
                     source.perLine);
    });
    // PresentAgain compares against these values.
    v.rendered = true;
    v.renderedMode = mode;
    v.renderedWindowBorder = m.bWindowBorder;
    Present(m, host, target);
    return true;
}

// Presents the frame rendered last again, when the display still wants that
// layout and format; otherwise renders afresh.
bool PresentAgain(MachineState& m, const Host& host) {
    DisplayMode mode;
    if (!host.getDisplayMode || !host.getDisplayMode(host.context, mode)) return false;
    VideoState& v = m.video;
    // In full screen the window format and border choice do not pick the bitmap, so only the
    // full-screen flag has to match.
    const bool same = v.rendered && mode.fullScreen == v.renderedMode.fullScreen &&
                      (mode.fullScreen || (mode.windowFormat == v.renderedMode.windowFormat &&
                                           m.bWindowBorder == v.renderedWindowBorder));
    if (!same) return RenderAndPresent(m, host);
    // TargetFor hands back the same buffer, which still holds the last render because Bitmap does
    // not clear a buffer that is large enough.
    Present(m, host, TargetFor(v, mode, m.bWindowBorder));
    return true;
}

} // namespace

bool DiskMotorOn(const MachineState& m) {
    // The comparison relies on the model enumeration ordering ModelPlus3 and later models after
    // the others.
    return m.model >= ModelPlus3 && (m.ports.pagingPlus3 & kDiskMotorBit) != 0;
}

void VideoFrameTick(MachineState& m, const Settings& settings, const Host& host) {
    VideoState& v = m.video;
    if (++v.flashCounter >= kFlashFrames) {
        v.flashCounter = 0;
        v.FlashPhase = !v.FlashPhase;
    }
    // An iFrameSkip of 1 or less draws every frame, and 3 draws one frame in three. The counter
    // carries over when the setting changes.
    if (++v.frameSkipCounter >= settings.iFrameSkip.load(std::memory_order_relaxed)) {
        v.frameSkipCounter = 0;
        RenderAndPresent(m, host);
    }
    // The list is restarted whether or not the frame was drawn.
    RestartBorderChangeList(v.border);
}

bool RedrawStoppedMachine(MachineState& m, const Host& host) {
    const uint8_t* source = m.video.keyboardHelp ? KeyboardHelpScreen() : m.displayedScreen();
    const uint8_t* attributes = source + kScreenPixelBytes;
    // The snapshot is rebuilt because ChooseSource may read it instead of the live screen.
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

void ShowPaused(MachineState& m, const Host& host, bool paused, bool redraw) {
    m.video.pausedDisplay = paused;
    // Resuming only clears the flag; the next drawn frame comes without the paused picture.
    if (!paused) return;
    if (redraw)
        RedrawStoppedMachine(m, host);
    else
        PresentAgain(m, host);
}

const uint8_t* KeyboardHelpScreen() {
    // A screen of zero bytes gives ink and paper both colour 0.
    static const uint8_t kBlank[kScreenBytes] = {};
    const uint8_t* builtin = BuiltinKeyboardHelpScreen();
    return builtin ? builtin : kBlank;
}

} // namespace quib
