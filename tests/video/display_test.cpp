// The headless display and frames turned into RGB for screenshots.
#include <gtest/gtest.h>

#include "platform/headless_display.h"
#include "tests/video/video_fixture.h"
#include "video/frame_rgb.h"

namespace quib::test {
namespace {

TEST(HeadlessDisplay, KeepsAPackedCopyOfTheLastFrame) {
    HeadlessDisplay display;
    HeadlessFrame frame;
    EXPECT_FALSE(display.lastFrame(frame));
    Canvas canvas(FrameLayout::Window, PixelFormat16, 0x11);
    canvas.bytes[canvas.bitmap.pitch] = 0x22; // row 1, first byte
    display.presentFrame(canvas.bitmap);
    canvas.bytes[0] = 0x33; // changes after the present stay out of the copy
    ASSERT_TRUE(display.lastFrame(frame));
    EXPECT_EQ(frame.width, 256u);
    EXPECT_EQ(frame.height, 192u);
    ASSERT_EQ(frame.bytes.size(), 256u * 192 * 2);
    EXPECT_EQ(frame.bytes[0], 0x11);
    EXPECT_EQ(frame.bytes[512], 0x22);
    EXPECT_EQ(display.framesPresented(), 1u);
}

TEST(FrameToRgb, ShowsWhatTheDisplayWould) {
    Canvas window(FrameLayout::Window, PixelFormat8, 17); // white, standard set
    std::vector<uint8_t> rgb = FrameToRgb(window.bitmap, true);
    ASSERT_EQ(rgb.size(), 256u * 192 * 3);
    EXPECT_EQ(rgb[0], 184);
    EXPECT_EQ(rgb[rgb.size() - 1], 184);

    Canvas direct(FrameLayout::Window, PixelFormat15);
    direct.bytes[0] = 0xF7, direct.bytes[1] = 0x5E; // 0x5EF7: 23 of 31 each
    rgb = FrameToRgb(direct.bitmap, false);
    EXPECT_EQ((std::vector<uint8_t>(rgb.begin(), rgb.begin() + 3)),
              (std::vector<uint8_t>{189, 189, 189}));
    Canvas direct16(FrameLayout::Window, PixelFormat16);
    direct16.bytes[0] = 0xC0, direct16.bytes[1] = 0x06; // 0x06C0: green 54 of 63
    rgb = FrameToRgb(direct16.bitmap, false);
    EXPECT_EQ((std::vector<uint8_t>(rgb.begin(), rgb.begin() + 3)),
              (std::vector<uint8_t>{0, 219, 0}));

    // Full screen: red on the even rows, the odd rows never written (0).
    Canvas full(FrameLayout::FullScreen, PixelFormat8, 0);
    for (uint32_t y = 0; y < 480; y += 2)
        std::fill_n(full.bytes.begin() + y * full.bitmap.pitch, 640, uint8_t(12));
    rgb = FrameToRgb(full.bitmap, true);
    EXPECT_EQ(rgb[0], 224) << "scan lines: the brighter set";
    EXPECT_EQ(rgb[640 * 3], 0) << "and black odd rows";
    rgb = FrameToRgb(full.bitmap, false);
    EXPECT_EQ(rgb[0], 184);
    EXPECT_EQ(rgb[640 * 3], 184) << "without: the row above repeated";
}

} // namespace
} // namespace quib::test
