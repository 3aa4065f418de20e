// The arithmetic and texts of the main window: proportional resizing, the
// full-screen picture's place, the rows a changed frame repaints and the caption.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstring>

#include "shell/main_window.h"
#include "shell/proportional_resize.h"
#include "shell/video_widget.h"

namespace quib {
namespace {

TEST(ProportionalResize, TheSideThatMovedLessFollows) {
    // A 256 x 192 picture in a window 10 wider and 50 taller, at (100, 100).
    const SizeDragRecord drag{10, 50, 256, 192};
    struct Case {
        Rect proposed, kept;
    } cases[] = {
        // Dragged right only: the height follows the width.
        {{100, 100, 622, 342}, {100, 100, 622, 534}},
        // Dragged down only: the width follows the height.
        {{100, 100, 366, 626}, {100, 100, 744, 626}},
        // Both ways, the width further: the height follows the width.
        {{100, 100, 900, 500}, {100, 100, 900, 742}},
        // Smaller: the proportions hold as well.
        {{100, 100, 238, 146}, {100, 100, 238, 246}},
        // Unchanged.
        {{100, 100, 366, 342}, {100, 100, 366, 342}},
    };
    for (const Case& c : cases) {
        const Rect kept = KeepProportions(c.proposed, drag);
        EXPECT_EQ(kept, c.kept) << c.proposed.right << "," << c.proposed.bottom << " -> "
                                << kept.right << "," << kept.bottom;
        // The picture inside keeps 4:3, to the pixel the integer division allows.
        const int w = kept.right - kept.left - drag.extraWidth;
        const int h = kept.bottom - kept.top - drag.extraHeight;
        EXPECT_LE(std::abs(w * 3 - h * 4), 4);
    }
    // A drag record without a picture changes nothing.
    EXPECT_EQ(KeepProportions({1, 2, 3, 4}, {0, 0, 0, 0}), (Rect{1, 2, 3, 4}));
}

TEST(FullScreenPicture, LargestWholeFactorCentredElseFittedAtFourToThree) {
    EXPECT_EQ(FullScreenPictureRect({1024, 768}), QRect(192, 144, 640, 480));
    EXPECT_EQ(FullScreenPictureRect({640, 480}), QRect(0, 0, 640, 480));
    EXPECT_EQ(FullScreenPictureRect({1920, 1080}), QRect(320, 60, 1280, 960));
    EXPECT_EQ(FullScreenPictureRect({2560, 1440}), QRect(320, 0, 1920, 1440));
    EXPECT_EQ(FullScreenPictureRect({3840, 2160}), QRect(640, 120, 2560, 1920));
    // Smaller than the picture: the largest 4:3 size that fits.
    EXPECT_EQ(FullScreenPictureRect({600, 400}), QRect(33, 0, 533, 400));
}

// Painting only the widget rows of the changed picture rows must leave
// nothing stale: every row Qt's sharp stretch changes lies inside.
TEST(TargetRowsRect, HoldsEveryRowTheStretchChanges) {
    QImage before(256, 192, QImage::Format_RGB32);
    before.fill(Qt::black);
    const auto stretched = [](const QImage& picture, QSize size) {
        QImage out(size, QImage::Format_RGB32);
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRect(QPoint(0, 0), size), picture);
        return out;
    };
    for (QSize size : {QSize(256, 192), QSize(512, 384), QSize(700, 500), QSize(333, 250),
                       QSize(257, 193), QSize(1000, 777), QSize(100, 75)}) {
        const QImage shownBefore = stretched(before, size);
        for (RowSpan rows : {RowSpan{0, 1}, RowSpan{10, 11}, RowSpan{37, 45}, RowSpan{191, 192},
                             RowSpan{0, 192}, RowSpan{100, 101}}) {
            QImage after = before;
            for (uint32_t y = rows.top; y < rows.bottom; ++y)
                for (int x = 0; x < 256; x += 3) after.setPixel(x, int(y), qRgb(255, 255, 255));
            const QImage shownAfter = stretched(after, size);
            const QRect repainted = TargetRowsRect(rows, QRect(QPoint(0, 0), size), 192);
            for (int y = 0; y < size.height(); ++y) {
                const bool differs =
                    std::memcmp(shownBefore.constScanLine(y), shownAfter.constScanLine(y),
                                size_t(size.width()) * 4);
                if (differs) {
                    EXPECT_TRUE(repainted.contains(0, y))
                        << size.width() << "x" << size.height() << " rows " << rows.top << "-"
                        << rows.bottom << ": row " << y << " outside " << repainted.top() << "-"
                        << repainted.bottom();
                }
            }
            // And not much more than those rows.
            EXPECT_LE(repainted.height(), int((rows.bottom - rows.top) * size.height() / 192) + 4);
        }
    }
    // Placed in the target, never outside it.
    EXPECT_EQ(TargetRowsRect({0, 480}, QRect(192, 144, 640, 480), 480), QRect(192, 144, 640, 480));
    EXPECT_EQ(TargetRowsRect({0, 2}, QRect(192, 144, 640, 480), 480), QRect(192, 144, 640, 3));
    EXPECT_TRUE(TargetRowsRect({5, 5}, QRect(0, 0, 512, 384), 192).isEmpty());
}

TEST(WindowCaption, FileNameOrModelName) {
    EXPECT_EQ(WindowCaption("", Model48K), "ZX Spectrum 48K - quib");
    EXPECT_EQ(WindowCaption("", ModelPlus), "ZX Spectrum + - quib");
    EXPECT_EQ(WindowCaption("", Model128), "ZX Spectrum 128 - quib");
    EXPECT_EQ(WindowCaption("", ModelPentagon), "ZX Spectrum 128 - quib");
    EXPECT_EQ(WindowCaption("", ModelPlus2), "ZX Spectrum +2 - quib");
    EXPECT_EQ(WindowCaption("", ModelPlus2A), "ZX Spectrum +2A - quib");
    EXPECT_EQ(WindowCaption("", ModelPlus3), "ZX Spectrum +3 - quib");
    EXPECT_EQ(WindowCaption("/home/u/games/Jet Paco.tap", Model48K), "Jet Paco.tap - quib");
    EXPECT_EQ(WindowCaption("/", ModelPlus3), "/ - quib");
}

} // namespace
} // namespace quib
