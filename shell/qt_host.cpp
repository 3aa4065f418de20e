/*
 * Fills the desktop's entries of the engine's Host record with capture-free lambdas. Each lambda
 * gets the Program back through the context pointer and reaches the QtHost through
 * Program::desktop. presentFrame sends frames to the window's mailbox, composing the display
 * overlays first when they are needed, and can record present times for a benchmark.
 */
#include "shell/qt_host.h"

#include <QString>

#include <chrono>

#include "shell/dialogs/file_commands.h"
#include "shell/dialogs/notice_box.h"
#include "shell/dialogs/tape_browser_dialog.h"
#include "shell/program.h"

namespace quib {

namespace {

Program& programOf(void* context) {
    return *static_cast<Program*>(context);
}

QtHost& desktopOf(void* context) {
    return *programOf(context).desktop;
}

QString qtText(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

void InstallQtHost(Program& p, QtHost& desktop) {
    // The lambdas find the desktop only through this pointer, so it is set before any of them is
    // installed.
    p.desktop = &desktop;
    Host& h = p.host;
    h.context = &p;
    h.showNotice = [](void* c, std::string_view caption, std::string_view text, uint32_t flags) {
        return ShowNoticeBox(desktopOf(c).window, qtText(caption), qtText(text), flags);
    };
    h.heldModifierKeys = [](void* c) { return desktopOf(c).heldModifiers.load(); };
    h.getDisplayMode = [](void* c, DisplayMode& mode) {
        mode.fullScreen = desktopOf(c).fullScreen.load();
        mode.windowFormat = PixelFormat16; // 5-6-5, which the window paints as it is
        return true;
    };
    h.presentFrame = [](void* c, const FrameBitmap& frame) {
        Program& p = programOf(c);
        QtHost& d = *p.desktop;
        const DisplayOverlays overlays = CurrentOverlays(p.machine, p.settings);
        // A frame that is not 8-bit and has no paused picture is published as it is. Every other
        // frame is composed into d.composed first.
        if (frame.format != PixelFormat8 && !overlays.pausedPicture) {
            d.frames.publish(frame); // nothing to add: no copy on the way
        } else {
            ComposeFrame(frame, overlays, d.composed);
            // The copy of the frame record keeps the frame's other fields and points its bits,
            // pitch and format at the composed picture. That picture stays in QtHost, so it
            // outlives this call.
            FrameBitmap composed = frame;
            composed.bits = d.composed.bytes.data();
            composed.pitch = ptrdiff_t(d.composed.pitch);
            composed.format = d.composed.format;
            d.frames.publish(composed, d.composed.colourTable);
        }
        // Times are recorded only while below presentTimesLimit. With the default limit of 0, none
        // are recorded.
        if (d.presentTimes.size() < d.presentTimesLimit)
            d.presentTimes.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    };
    h.refreshTitle = [](void* c, std::string_view fileName) {
        // The caption is left untouched until the window has set refreshTitle.
        if (auto& refresh = desktopOf(c).refreshTitle) refresh(fileName);
    };
    h.chooseFileToOpen = ChooseFileToOpen;
    h.browseTape = BrowseTapeService;
}

} // namespace quib
