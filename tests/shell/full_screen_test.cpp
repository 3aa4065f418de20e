// The main window's picture on Qt's offscreen screen: the paused picture over
// it while paused; in full screen the 640 x 480 picture scaled by a whole
// factor and centred on black, its border and scan lines, and the way back to
// the window with the emulation left paused.
#include <QApplication>
#include <QImage>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "shell/main_window.h"
#include "shell/pause_bracket.h"
#include "shell/qt_host.h"
#include "shell/video_widget.h"
#include "tests/shell/main_window_rig.h"
#include "tests/shell/wait_for.h"
#include "video/colour_tables.h"
#include "video/display_output.h"
#include "video/display_pictures.h"
#include "video/frame_rgb.h"
#include "video/screen_snapshot.h"

namespace quib {
namespace {

QRgb rgbOf(Rgb c) {
    return qRgb(c.r, c.g, c.b);
}

using test::WaitFor;

struct FullScreenTest : testing::Test, test::MainWindowRig {
    void SetUp() override {
        program.settings.bToolbar = 0;
        startWindow(Model48K);
        // The ROM's start-up, to the copyright screen, and that screen painted.
        ASSERT_TRUE(WaitFor([&] { return copyrightOnScreen(); })) << "no copyright screen";
        const uint64_t paints = window->video()->paints();
        ASSERT_TRUE(WaitFor([&] { return window->video()->paints() >= paints + 2; }));
    }
    // White paper everywhere, and the message on the bottom line.
    bool copyrightOnScreen() {
        std::lock_guard lock(program.emulation->emulationLock);
        const uint8_t* screen = program.machine.displayedScreen();
        for (size_t i = 0; i < kScreenAttributeBytes; ++i)
            if (screen[kScreenPixelBytes + i] != 0x38) return false;
        bool text = false;
        for (int line = 184; line < 192; ++line) {
            // The Spectrum's pixel address of the line's first byte.
            const int address = ((line & 0xC0) << 5) | ((line & 0x07) << 8) | ((line & 0x38) << 2);
            for (int x = 0; x < 32; ++x) text |= screen[address + x] != 0;
        }
        return text;
    }
    // Waits for the painted picture to differ from `running` as `wanted` says.
    bool waitForDifferences(const QImage& running, std::function<bool(std::pair<int, int>)> wanted);
};

// Pixels inside and outside the paused picture's place that differ between two pictures.
std::pair<int, int> Differences(const QImage& a, const QImage& b) {
    const QRect paused{int(kWindowPausedX), int(kWindowPausedY), int(kPausedPictureWidth),
                       int(kPausedPictureHeight)};
    int inside = 0, outside = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++(paused.contains(x, y) ? inside : outside);
    return {inside, outside};
}

bool FullScreenTest::waitForDifferences(const QImage& running,
                                        std::function<bool(std::pair<int, int>)> wanted) {
    return WaitFor([&] { return wanted(Differences(running, window->video()->lastPicture())); });
}

TEST_F(FullScreenTest, ThePausedPictureShowsInTheWindowWhilePaused) {
    const QImage running = window->video()->lastPicture();
    ASSERT_EQ(running.size(), QSize(256, 192));
    window->SetPaused(true);
    EXPECT_TRUE(waitForDifferences(running, [](auto d) { return d.first > 500; }))
        << "the paused picture is drawn over the frame";
    EXPECT_EQ(Differences(running, window->video()->lastPicture()).second, 0);

    window->SetPaused(false);
    EXPECT_TRUE(waitForDifferences(running, [](auto d) { return d == std::pair(0, 0); }));

    program.settings.bPausedInfo = 0;
    window->SetPaused(true);
    QTest::qWait(200); // time to show a change, were there one
    EXPECT_EQ(Differences(running, window->video()->lastPicture()), std::pair(0, 0))
        << "without bPausedInfo the frame stays as it is";
}

TEST_F(FullScreenTest, PictureScaledByAWholeFactorCentredOnBlackWithScanLines) {
    const QSize windowed = window->video()->size();
    EXPECT_EQ(windowed, QSize(256, 192));
    window->commandFullScreen();
    ASSERT_TRUE(window->inFullScreen());
    // The frame in the full-screen layout, painted on the grown picture.
    ASSERT_TRUE(WaitFor([&] {
        return desktop.frames.current().width == 640u &&
               window->video()->lastPicture().width() == 640 &&
               window->video()->width() > windowed.width();
    }));
    EXPECT_TRUE(window->isPaused());
    EXPECT_FALSE(window->statusBar()->isVisible());
    EXPECT_EQ(window->video()->cursor().shape(), Qt::BlankCursor);

    const QImage shot = window->video()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect picture = FullScreenPictureRect(shot.size());
    const int factor = picture.width() / 640;
    ASSERT_GE(factor, 1);
    EXPECT_EQ(picture.height(), 480 * factor);
    EXPECT_EQ(picture.center(), QRect(QPoint(0, 0), shot.size()).center());

    // Outside the picture: black.
    for (QPoint p : {QPoint(0, 0), QPoint(shot.width() - 1, shot.height() - 1),
                     picture.topLeft() - QPoint(1, 1), picture.bottomRight() + QPoint(1, 1)}) {
        if (shot.rect().contains(p)) {
            EXPECT_EQ(shot.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
        }
    }
    // Inside: the engine's 640 x 480 frame, every pixel a square of `factor`.
    const DisplayFrame& frame = desktop.frames.current();
    ASSERT_EQ(frame.width, 640u);
    FrameBitmap bitmap;
    bitmap.bits = const_cast<uint8_t*>(frame.bytes.data());
    bitmap.pitch = frame.pitch();
    bitmap.layout = FrameLayout::FullScreen;
    const std::vector<uint8_t> rgb = FrameToRgb(bitmap, true);
    int mismatches = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const uint8_t* c = &rgb[(size_t(y) * 640 + x) * 3];
            const QPoint at = picture.topLeft() + QPoint(x * factor + factor - 1, y * factor);
            mismatches += shot.pixel(at) != qRgb(c[0], c[1], c[2]);
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The 48K's white border in the brighter scan-line colours, odd rows black.
    const QPoint border = picture.topLeft() + QPoint(8, 8) * factor;
    EXPECT_EQ(shot.pixel(border), rgbOf(kScanLineColours[7]));
    EXPECT_EQ(shot.pixel(border + QPoint(0, factor)), qRgb(0, 0, 0));

    // Back: the window as it was, the emulation still paused.
    window->commandFullScreen();
    EXPECT_FALSE(window->inFullScreen());
    // The window's frame, taken by the picture when it next paints.
    EXPECT_TRUE(WaitFor([&] {
        return window->video()->size() == windowed && desktop.frames.current().width == 256u;
    })) << desktop.frames.current().width;
    EXPECT_TRUE(window->isPaused());
    EXPECT_EQ(window->video()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FullScreenTest, PauseBracketRestoresTheStateBefore) {
    ASSERT_FALSE(window->isPaused());
    {
        PauseBracket bracket(*window);
        EXPECT_TRUE(window->isPaused());
        {
            PauseBracket inner(*window);
            EXPECT_TRUE(inner.wasPaused());
        }
        EXPECT_TRUE(window->isPaused());
    }
    EXPECT_FALSE(window->isPaused());
    window->SetPaused(true);
    { PauseBracket bracket(*window); }
    EXPECT_TRUE(window->isPaused());
}

} // namespace
} // namespace quib
