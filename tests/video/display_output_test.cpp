// What the display makes of rendered frames: the paused picture, the lights,
// the line fill; the paused display flag, and the statistics line.
#include <gtest/gtest.h>

#include <memory>

#include "machine/reset.h"
#include "platform/headless_input.h"
#include "run/statistics_line.h"
#include "tests/video/video_fixture.h"
#include "video/colour_tables.h"
#include "video/display_output.h"
#include "video/display_pictures.h"
#include "video/video_tick.h"

namespace quib::test {
namespace {

// Reads one pixel of a composed picture: the row starts at y times pitch, and each pixel takes one
// byte in the 8-bit format or two otherwise, joined little-endian. For a 16-bit picture, (10, 10)
// is bytes 20 and 21 of row 10.
uint32_t PicturePixel(const DisplayPicture& p, uint32_t x, uint32_t y) {
    const uint8_t* q =
        p.bytes.data() + size_t(y) * p.pitch + x * (p.format == PixelFormat8 ? 1 : 2);
    return p.format == PixelFormat8 ? q[0] : uint32_t(q[0] | q[1] << 8);
}

// Pixel (x, y) of a built-in picture, counting rows from the top.
uint32_t ResourcePixel(const char* name, uint32_t width, uint32_t height, uint32_t bytesPerPixel,
                       uint32_t x, uint32_t y) {
    const std::span<const uint8_t> p = BuiltinPicture(name);
    // Built-in pictures store their rows bottom-up, so row y from the top is stored row
    // height-1-y; in the 108×34 BMP08, y = 0 starts at byte 33 × 108 = 3564.
    const uint8_t* q = p.data() + (size_t(height - 1 - y) * width + x) * bytesPerPixel;
    return bytesPerPixel == 1 ? q[0] : uint32_t(q[0] | q[1] << 8);
}

// The sizes are width × height × bytes per pixel: 108 × 34 = 3672 for BMP08, twice that for the
// two 16-bit formats, and 96 × 16 = 1536 for BMPC. The corner pixels checked are each format's
// colour key.
TEST(DisplayPictures, HaveTheirSizesAndTransparentCornersAndLightsNeverHideTheBorderSkip) {
    EXPECT_EQ(BuiltinPicture("BMP08").size(), 3672u);
    EXPECT_EQ(BuiltinPicture("BMP15").size(), 7344u);
    EXPECT_EQ(BuiltinPicture("BMP16").size(), 7344u);
    EXPECT_EQ(BuiltinPicture("BMPC").size(), 1536u);
    EXPECT_TRUE(BuiltinPicture("BMP24").empty());
    EXPECT_EQ(ResourcePixel("BMP08", 108, 34, 1, 0, 0), 255u);
    EXPECT_EQ(ResourcePixel("BMP15", 108, 34, 2, 107, 33), 0x7FFFu);
    EXPECT_EQ(ResourcePixel("BMP16", 108, 34, 2, 0, 33), 0xFFFFu);
    EXPECT_EQ(ResourcePixel("BMP16", 108, 34, 2, 5, 20), kColours16[1]) << "the blue plate";
    // The full-screen border is redrawn after a light goes out only when the
    // byte at the light's (0, 1) differs from every border colour (10-17).
    for (uint32_t x : {0u, 48u}) {
        // The left 48 columns of BMPC are the disk light and the right 48 the tape light, so x = 0
        // and x = 48 test the (0, 1) byte of each.
        const uint32_t v = ResourcePixel("BMPC", 96, 16, 1, x, 1);
        EXPECT_TRUE(v != 255 && (v < 10 || v > 17)) << x << ": " << v;
    }
}

// The 108×34 picture is centred in the 256×192 window: (256 - 108) / 2 = 74 and (192 - 34) / 2 =
// 79, so it covers x 74 to 181 and y 79 to 112.
TEST(ComposeFrame, WindowPictureGetsThePausedPictureAt74_79WithItsColourKey) {
    const struct {
        PixelFormat format;
        const char* picture;
        uint32_t key;
    } cases[] = {{PixelFormat8, "BMP08", 255},
                 {PixelFormat15, "BMP15", 0x7FFF},
                 {PixelFormat16, "BMP16", 0xFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        Canvas frame(FrameLayout::Window, c.format, 0x21);
        DisplayPicture picture;
        // Default overlays have nothing to add, so the picture must match the rendered frame.
        ComposeFrame(frame.bitmap, {}, picture);
        ASSERT_EQ(picture.width, 256u);
        ASSERT_EQ(picture.height, 192u);
        EXPECT_EQ(picture.format, c.format);
        EXPECT_EQ(picture.bytes.size(), size_t(picture.pitch) * 192);
        EXPECT_EQ(PicturePixel(picture, 128, 96), frame.at(128, 96)) << "not paused: as rendered";

        DisplayOverlays paused;
        paused.pausedPicture = true;
        ComposeFrame(frame.bitmap, paused, picture);
        const uint32_t bpp = c.format == PixelFormat8 ? 1 : 2;
        int shown = 0, keyed = 0;
        for (uint32_t y = 0; y < 192; ++y)
            for (uint32_t x = 0; x < 256; ++x) {
                const bool inside = x >= 74 && x < 182 && y >= 79 && y < 113;
                uint32_t want = frame.at(x, y);
                // Inside the picture's area, a key-coloured pixel lets the frame show through; any
                // other pixel replaces it.
                if (inside) {
                    const uint32_t p = ResourcePixel(c.picture, 108, 34, bpp, x - 74, y - 79);
                    (p == c.key ? keyed : shown)++;
                    if (p != c.key) want = p;
                }
                ASSERT_EQ(PicturePixel(picture, x, y), want) << x << "," << y;
            }
        // Of the 3672 picture pixels, most must be drawn, and some must be keyed out where the
        // corners are rounded.
        EXPECT_GT(shown, 3000);
        EXPECT_GT(keyed, 0) << "rounded corners";
    }
}

// A full-screen frame: even rows in border red (12), odd rows 0 as the
// renderer leaves them, and the first 15 bytes of row 0 black (a rounded corner).
Canvas FullScreenFrame() {
    Canvas frame(FrameLayout::FullScreen, PixelFormat8, 0);
    for (uint32_t y = 0; y < 480; y += 2)
        std::fill_n(frame.bytes.begin() + y * frame.bitmap.pitch, 640, uint8_t(12));
    std::fill_n(frame.bytes.begin(), 15, uint8_t(0));
    return frame;
}

// Default overlays draw scan lines: odd rows stay black and the table uses the brighter colours
// (red 0xE0). Without them the odd rows copy the even row above and the table uses the standard
// colours (red 0xB8).
TEST(ComposeFrame, FullScreenScanLinesOrLineFillAndTheirColourTables) {
    const Canvas frame = FullScreenFrame();
    DisplayPicture picture;
    DisplayOverlays o;
    ComposeFrame(frame.bitmap, o, picture);
    ASSERT_EQ(picture.width, 640u);
    ASSERT_EQ(picture.format, PixelFormat8);
    EXPECT_EQ(PicturePixel(picture, 300, 100), 12u);
    EXPECT_EQ(PicturePixel(picture, 300, 101), 0u) << "scan lines: odd rows black";
    EXPECT_EQ(picture.colourTable[12], 0xFFE00000u) << "the brighter set";

    o.scanLines = false;
    ComposeFrame(frame.bitmap, o, picture);
    for (uint32_t y = 1; y < 480; y += 2)
        for (uint32_t x = 0; x < 640; ++x)
            ASSERT_EQ(PicturePixel(picture, x, y), frame.at(x, y - 1)) << x << "," << y;
    // Row 0's first 15 bytes are the black corner, so byte 14 of row 1 copies that black and byte
    // 15 copies the red.
    EXPECT_EQ(PicturePixel(picture, 14, 1), 0u) << "index 0 stays black below";
    EXPECT_EQ(PicturePixel(picture, 15, 1), 12u);
    EXPECT_EQ(picture.colourTable[12], 0xFFB80000u) << "the standard set";
    EXPECT_EQ(picture.colourTable[26], 0xFF000000u);
}

// Each light is 48×16: the disk light at (576, 431) and the tape light at (576, 447). Pixels of
// 255 in BMPC are transparent, and an unlit light leaves the frame untouched.
TEST(ComposeFrame, LightsGoToTheirPlacesOnlyWhenLit) {
    const Canvas frame = FullScreenFrame();
    const struct {
        bool disk, tape;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "disk " << c.disk << " tape " << c.tape);
        DisplayOverlays o;
        o.diskLight = c.disk;
        o.tapeLight = c.tape;
        DisplayPicture picture;
        ComposeFrame(frame.bitmap, o, picture);
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 48; ++x) {
                const uint32_t disk = ResourcePixel("BMPC", 96, 16, 1, x, y);
                const uint32_t tape = ResourcePixel("BMPC", 96, 16, 1, 48 + x, y);
                const uint32_t atDisk = PicturePixel(picture, 576 + x, 431 + y);
                const uint32_t atTape = PicturePixel(picture, 576 + x, 447 + y);
                ASSERT_EQ(atDisk, c.disk && disk != 255 ? disk : frame.at(576 + x, 431 + y));
                ASSERT_EQ(atTape, c.tape && tape != 255 ? tape : frame.at(576 + x, 447 + y));
            }
    }
}

// Full screen doubles the picture to 216×68, centred at (640 - 216) / 2 = 212 and (480 - 68) / 2 =
// 206. Even rows take picture row (y - 206) / 2, and odd rows are black whatever the key says, so
// y = 207 is black and y = 208 shows picture row 1.
TEST(ComposeFrame, FullScreenPausedPictureIsStretchedWithEverySecondRowBlack) {
    const Canvas frame = FullScreenFrame();
    DisplayOverlays o;
    o.pausedPicture = true;
    DisplayPicture picture;
    ComposeFrame(frame.bitmap, o, picture);
    for (uint32_t y = 206; y < 274; ++y)
        for (uint32_t x = 212; x < 428; ++x) {
            const uint32_t p = ResourcePixel("BMP08", 108, 34, 1, (x - 212) / 2, (y - 206) / 2);
            const uint32_t want = (y & 1) ? 0 : p != 255 ? p : frame.at(x, y);
            ASSERT_EQ(PicturePixel(picture, x, y), want) << x << "," << y;
        }
    EXPECT_EQ(PicturePixel(picture, 211, 206), 12u) << "nothing left of it";
    EXPECT_EQ(PicturePixel(picture, 428, 206), 12u) << "nor right";

    // Without scan lines, row 241 repeats row 240 instead of being black.
    o.scanLines = false; // the black rows then take the row above
    ComposeFrame(frame.bitmap, o, picture);
    for (uint32_t x = 212; x < 428; ++x)
        ASSERT_EQ(PicturePixel(picture, x, 241), PicturePixel(picture, x, 240)) << x;
}

TEST(ShowPaused, PresentsTheLastFrameAgainWithThePausedPicture) {
    auto m = std::make_unique<MachineState>();
    m->iZXModel = m->model = Model48K;
    ResetMachine(*m);
    Settings settings;
    settings.iFrameSkip = 1;
    Host host;
    InstallSystemClock(host);
    // The display composes what it is given, as the desktop's does.
    DisplayPicture shown;
    // The present callback is a plain function taking a context pointer, so the machine, settings
    // and target picture reach it through this struct.
    struct Link {
        MachineState* m;
        Settings* settings;
        DisplayPicture* shown;
    } link{m.get(), &settings, &shown};
    host.context = &link;
    host.presentFrame = [](void* c, const FrameBitmap& frame) {
        Link& l = *static_cast<Link*>(c);
        // Overlays are taken from the machine and settings at each present, so the paused flag and
        // bPausedInfo decide what ComposeFrame draws.
        ComposeFrame(frame, CurrentOverlays(*l.m, *l.settings), *l.shown);
    };
    // A 16-bit mode, so each pixel of the shown picture is two bytes.
    host.getDisplayMode = [](void*, DisplayMode& mode) {
        mode = {false, PixelFormat16};
        return true;
    };
    VideoFrameTick(*m, settings, host);
    const std::vector<uint8_t> running = shown.bytes;
    const uint32_t centre = PicturePixel(shown, 128, 96);

    ShowPaused(*m, host, true, false);
    EXPECT_TRUE(m->video.pausedDisplay);
    EXPECT_NE(PicturePixel(shown, 128, 96), centre) << "the paused picture is over the frame";
    // (10, 10) lies outside the paused picture's area (74 to 181, 79 to 112), so it keeps the
    // running frame's pixel.
    EXPECT_EQ(PicturePixel(shown, 10, 10),
              running[10 * shown.pitch + 20] | running[10 * shown.pitch + 21] << 8);

    // With bPausedInfo off, CurrentOverlays drops the paused picture even though the paused flag
    // is set, so the frame is presented alone.
    settings.bPausedInfo = 0;
    ShowPaused(*m, host, true, true);
    EXPECT_EQ(shown.bytes, running) << "bPausedInfo off: the frame alone";

    settings.bPausedInfo = 1;
    ShowPaused(*m, host, false, false);
    EXPECT_FALSE(m->video.pausedDisplay);
    VideoFrameTick(*m, settings, host);
    EXPECT_EQ(shown.bytes, running);
    EXPECT_EQ(m->video.statistics.frames.load(), 4u);
}

TEST(CurrentOverlays, FollowThePausedFlagTheDiskMotorTheTapeAndTheSettings) {
    auto m = std::make_unique<MachineState>();
    // A +3 model, so the motor bit in the +3 paging port drives the disk light.
    m->iZXModel = m->model = ModelPlus3;
    ResetMachine(*m);
    Settings settings;
    DisplayOverlays o = CurrentOverlays(*m, settings);
    EXPECT_FALSE(o.pausedPicture || o.diskLight || o.tapeLight);
    EXPECT_TRUE(o.scanLines);
    m->video.pausedDisplay = true;
    m->ports.pagingPlus3 |= 0x08; // motor on
    // The tape light is lit by either tapeBusy or a playing player, as the last part of this test
    // shows.
    m->tape.tapeBusy = true;
    settings.bScanLines = 0;
    o = CurrentOverlays(*m, settings);
    EXPECT_TRUE(o.pausedPicture && o.diskLight && o.tapeLight);
    EXPECT_FALSE(o.scanLines);
    settings.bPausedInfo = 0;
    m->tape.tapeBusy = false;
    m->tape.player.playing = true;
    o = CurrentOverlays(*m, settings);
    EXPECT_FALSE(o.pausedPicture);
    EXPECT_TRUE(o.tapeLight);
}

// With 1,000,000 counts per second, each sum becomes a truncated percentage: cpu 123456 gives
// 12.3%, shown as 012; z80 99999 gives 009, not 010; rlt 1500000 gives 150, which is above 100;
// snd 5000 (0.5%) gives 000. FPS is the frame count.
TEST(StatisticsLine, ShowsEachShareOfTheSecondAndClearsTheVideoSums) {
    EmulationStatistics e;
    e.counterFrequency = 1000000;
    e.cpu = 123456, e.z80 = 99999, e.snd = 5000, e.joy = 0;
    VideoStatistics v;
    v.frames = 50, v.zlt = 20000, v.rlt = 1500000, v.blt = 10000;
    EXPECT_EQ(TakeStatisticsLine(e, v),
              "FPS:050 CPU:012% Z80:009% ZLT:002% RLT:150% BLT:001% SND:000% JOY:000%");
    // Taking the line resets the video sums to zero, so a second call starts a new period.
    EXPECT_EQ(v.frames.load() + v.zlt.load() + v.rlt.load() + v.blt.load(), 0u);
    // With a zero frequency every share shows 000, and FPS also shows 000 because the frame count
    // was just cleared.
    e.counterFrequency = 0;
    EXPECT_EQ(TakeStatisticsLine(e, v),
              "FPS:000 CPU:000% Z80:000% ZLT:000% RLT:000% BLT:000% SND:000% JOY:000%");
}

} // namespace
} // namespace quib::test
