// The arithmetic and texts of the main window: proportional resizing, the
// full-screen picture's place and the caption.
#include <gtest/gtest.h>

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
