/*
 * Renders frames to the headless display while a screenshot is pending and keeps a copy of what
 * each one showed (screen bytes, border colour, keyboard help), so that write can tell whether the
 * display's last frame still matches the machine. enable comes first, frameDone follows each
 * frame, and write either reuses that frame or redraws the stopped machine before converting it to
 * RGB and saving a PNG.
 */
#include "tools/quibrun/screenshot.h"

#include <cstring>

#include "machine/ports.h"
#include "tools/png/png_file.h"
#include "video/frame_rgb.h"
#include "video/video_tick.h"

namespace quib {

void Screenshots::enable(Settings& settings) {
    enabled = true;
    settings.iFrameSkip = 1;
}

void Screenshots::frameDone(MachineState& m, const Settings& settings, const Host& host) {
    if (!enabled) return;
    VideoFrameTick(m, settings, host);
    const uint8_t* screen = m.displayedScreen();
    shownScreen.assign(screen, screen + kScreenBytes);
    shownBorder = BorderColour(m);
    shownHelp = m.video.keyboardHelp;
    shown = true;
}

bool Screenshots::current(const MachineState& m) const {
    return shown && shownBorder == BorderColour(m) && shownHelp == m.video.keyboardHelp &&
           std::memcmp(shownScreen.data(), m.displayedScreen(), kScreenBytes) == 0;
}

bool Screenshots::write(MachineState& m, const Settings& settings, const Host& host,
                        HeadlessDisplay& display, const char* path, std::string& error) {
    HeadlessFrame frame;
    const FrameLayout wanted = display.fullScreen ? FrameLayout::FullScreen
                               : m.bWindowBorder  ? FrameLayout::WindowBorder
                                                  : FrameLayout::Window;
    // The last frame is reused only when the machine still shows it and it has the layout wanted;
    // otherwise the stopped machine is drawn and its frame taken instead.
    if (!current(m) || !display.lastFrame(frame) || frame.layout != wanted) {
        if (!RedrawStoppedMachine(m, host) || !display.lastFrame(frame))
            return error = "there is no display to take a picture of", false;
    }
    RgbImage image;
    image.width = frame.width;
    image.height = frame.height;
    // The scan-line setting decides how the frame's pixels are turned into RGB.
    image.rgb = FrameToRgb(frame.bitmap(), settings.bScanLines.load() != 0);
    return WritePng(path, image, error);
}

} // namespace quib
