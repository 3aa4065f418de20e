// The paper area in the three pixel formats and both layouts.
#include <gtest/gtest.h>

#include <utility>

#include "tests/video/video_fixture.h"
#include "video/colour_tables.h"
#include "video/render_screen.h"

namespace quib::test {
namespace {

// What a host pixel must hold for colour number c.
uint32_t Expected(PixelFormat format, unsigned c) {
    // The 8-bit format stores a palette index, 10 plus the colour number, so colour 0 is index 10
    // and colour 15 is index 25, as the palette test below expects. The 15- and 16-bit formats
    // store the table value itself.
    switch (format) {
    case PixelFormat8: return 10 + c;
    case PixelFormat15: return kColours15[c];
    case PixelFormat16: return kColours16[c];
    }
    return 0;
}

// The colour number of Spectrum pixel (x, y), worked out pixel by pixel.
unsigned ColourAt(const TestScreen& s, unsigned x, unsigned y, bool flashOff, bool perLine) {
    // LineOffsetTable gives the start of line y in the interleaved pixel area, and x / 8 picks the
    // byte. The per-line attribute layout is indexed by this same offset, so each pixel byte has
    // an attribute of its own.
    const unsigned offset = LineOffsetTable[y] + x / 8;
    // Bit 7 is the leftmost pixel: x = 0 tests 0x80 and x = 7 tests 0x01.
    const bool ink = s.pixels[offset] & (0x80 >> (x & 7));
    // The standard layout has one attribute per 8x8 cell, 32 to a row. Pixel (17, 10) reads cell 1
    // * 32 + 2 = 34.
    uint8_t a = perLine ? s.attributes[offset] : s.attributes[(y / 8) * 32 + x / 8];
    // Clearing bit 7 drops FLASH, so ink and paper are never exchanged while flashOff is set.
    if (flashOff) a &= 0x7F;
    const unsigned bright = a & 0x40 ? 8 : 0;
    // Ink is in bits 0-2 and paper in bits 3-5. For 0x8A this gives ink 2 and paper 1, and the
    // FLASH bit then swaps them to ink 1 and paper 2, the FlashExchanges case with the phase
    // clear.
    unsigned inkColour = (a & 7) + bright, paperColour = ((a >> 3) & 7) + bright;
    if (a & 0x80) std::swap(inkColour, paperColour);
    return ink ? inkColour : paperColour;
}

struct Target {
    FrameLayout layout;
    PixelFormat format;
    const char* name;
};
// Full screen is listed only with 8-bit pixels; a full-screen bitmap in 16 bits reports the
// window's width, as FullScreenLayoutNeedsEightBitPixels shows.
const Target kTargets[] = {{FrameLayout::Window, PixelFormat8, "8-bit window"},
                           {FrameLayout::FullScreen, PixelFormat8, "8-bit full screen"},
                           {FrameLayout::Window, PixelFormat15, "15-bit"},
                           {FrameLayout::Window, PixelFormat16, "16-bit"}};

TEST(RenderScreen, MatchesAPixelByPixelReadingOfTheScreen) {
    const TestScreen screen = TestScreen::Random(7);
    for (const Target& t : kTargets) {
        // Four targets, two attribute layouts and two flash settings make sixteen renderings of
        // the same screen.
        for (bool perLine : {false, true}) {
            for (bool flashOff : {false, true}) {
                SCOPED_TRACE(std::string(t.name) + (perLine ? ", per-line" : ", standard") +
                             (flashOff ? ", flash off" : ", flash on"));
                // A fresh canvas filled with 0xEE is made for each rendering, so the check below
                // sees only this rendering's writes.
                Canvas canvas(t.layout, t.format);
                RenderScreen(canvas.bitmap, screen.pixels.data(), screen.attributes.data(),
                             flashOff, perLine);
                const bool full = t.layout == FrameLayout::FullScreen;
                for (unsigned y = 0; y < 192; ++y) {
                    for (unsigned x = 0; x < 256; ++x) {
                        const uint32_t want =
                            Expected(t.format, ColourAt(screen, x, y, flashOff, perLine));
                        // Full screen doubles each pixel across and writes only even rows, offset
                        // by 64 and 48: pixel (255, 191) lands on (574, 430) and (575, 430).
                        if (full) {
                            ASSERT_EQ(canvas.at(64 + 2 * x, 48 + 2 * y), want) << x << "," << y;
                            ASSERT_EQ(canvas.at(65 + 2 * x, 48 + 2 * y), want) << x << "," << y;
                        } else {
                            ASSERT_EQ(canvas.at(x, y), want) << x << "," << y;
                        }
                    }
                }
                // Nothing outside the paper: the border, the odd rows, the pitch slack.
                const uint32_t rowBytes = canvas.bitmap.width() * canvas.bitmap.bytesPerPixel();
                for (uint32_t y = 0; y < canvas.bitmap.height(); ++y) {
                    for (uint32_t b = 0; b < uint32_t(canvas.bitmap.pitch); ++b) {
                        // In full screen the paper covers rows 48 to 430 (48 + 2 * 191), even rows
                        // only, and bytes 64 to 575, since an 8-bit pixel is one byte.
                        const bool paper =
                            full ? (y >= 48 && y < 432 && !(y & 1) && b >= 64 && b < 576)
                                 : b < rowBytes;
                        if (!paper) {
                            ASSERT_EQ(canvas.bytes[y * canvas.bitmap.pitch + b], 0xEE);
                        }
                    }
                }
            }
        }
    }
}

TEST(RenderScreen, FullScreenLayoutNeedsEightBitPixels) {
    const TestScreen screen = TestScreen::Random(3);
    Canvas asked(FrameLayout::FullScreen, PixelFormat16),
        window(FrameLayout::Window, PixelFormat16);
    // Both canvases report width 256, so their byte vectors are the same size and can be compared
    // whole.
    RenderScreen(asked.bitmap, screen.pixels.data(), screen.attributes.data(), false, false);
    RenderScreen(window.bitmap, screen.pixels.data(), screen.attributes.data(), false, false);
    EXPECT_EQ(asked.bitmap.width(), 256u);
    EXPECT_EQ(asked.bytes, window.bytes);
}

// Ink and paper, as colour numbers, of a cell drawn with one attribute.
struct Drawn {
    unsigned ink, paper;
};
Drawn DrawCell(const Target& t, uint8_t attribute, bool flashOff) {
    TestScreen s;
    s.pixels[0] = 0xF0; // left half ink, right half paper
    s.attributes[0] = attribute;
    Canvas canvas(t.layout, t.format);
    RenderScreen(canvas.bitmap, s.pixels.data(), s.attributes.data(), flashOff, false);
    // Full screen places the cell at (64, 48) with two host pixels per Spectrum pixel, so x + 4 *
    // step is the first paper pixel of the 0xF0 pattern.
    const uint32_t x = t.layout == FrameLayout::FullScreen ? 64 : 0;
    const uint32_t y = t.layout == FrameLayout::FullScreen ? 48 : 0;
    const uint32_t step = t.layout == FrameLayout::FullScreen ? 2 : 1;
    // 99 marks a colour that matched no table entry, which fails the expectations.
    Drawn d{99, 99};
    // In 15 and 16 bits colours 0 and 8 are both 0x0000, so black ends up as 8, the last match;
    // the cases below use BRIGHT, where 8 is correct in every format.
    for (unsigned c = 0; c < 16; ++c) {
        if (canvas.at(x, y) == Expected(t.format, c)) d.ink = c;
        if (canvas.at(x + 4 * step, y) == Expected(t.format, c)) d.paper = c;
    }
    return d;
}

TEST(RenderScreen, FlashExchangesInkAndPaperWhileThePhaseIsClear) {
    const struct {
        uint8_t attribute;
        bool flashPhase;
        unsigned ink, paper;
    } cases[] = {
        {0xC7, true, 15, 8},                       // FLASH BRIGHT ink 7: bright white on black
        {0xC7, false, 8, 15},                      // and black on bright white
        {0x47, true, 15, 8},                       // no FLASH: the same in both phases
        {0x47, false, 15, 8}, {0x8A, false, 1, 2}, // FLASH, paper 1, ink 2: exchanged
        {0x8A, true, 2, 1},
    };
    for (const Target& t : kTargets) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(t.name) + " attribute " + std::to_string(c.attribute) +
                         (c.flashPhase ? " phase set" : " phase clear"));
            // The phase goes in as the renderer's flashOff argument: with it set, a FLASH cell is
            // drawn unexchanged, and with it clear, ink and paper swap.
            const Drawn d = DrawCell(t, c.attribute, c.flashPhase);
            EXPECT_EQ(d.ink, c.ink);
            EXPECT_EQ(d.paper, c.paper);
        }
    }
}

// The 15- and 16-bit values come from the standard set: 184 >> 3 = 0x17 is blue's low field, red
// 184 gives 0x17 << 10 = 0x5C00 in 5-5-5, and green gives (184 >> 2) << 5 = 0x5C0 in 5-6-5.
TEST(ColourTables, EachColourHasItsValueInEveryFormat) {
    const struct {
        unsigned colour;
        uint8_t index;
        Rgb standard, scanLine;
        uint16_t v15, v16;
    } cases[] = {
        {0, 10, {0, 0, 0}, {0, 0, 0}, 0x0000, 0x0000},
        {1, 11, {0, 0, 184}, {0, 0, 224}, 0x0017, 0x0017},
        {2, 12, {184, 0, 0}, {224, 0, 0}, 0x5C00, 0xB800},
        {3, 13, {184, 0, 184}, {224, 0, 224}, 0x5C17, 0xB817},
        {4, 14, {0, 184, 0}, {0, 224, 0}, 0x02E0, 0x05C0},
        {5, 15, {0, 184, 184}, {0, 224, 224}, 0x02F7, 0x05D7},
        {6, 16, {184, 184, 0}, {224, 224, 0}, 0x5EE0, 0xBDC0},
        {7, 17, {184, 184, 184}, {224, 224, 224}, 0x5EF7, 0xBDD7},
        {8, 18, {0, 0, 0}, {0, 0, 0}, 0x0000, 0x0000},
        {9, 19, {0, 0, 216}, {0, 0, 255}, 0x001B, 0x001B},
        {10, 20, {216, 0, 0}, {255, 0, 0}, 0x6C00, 0xD800},
        {11, 21, {216, 0, 216}, {255, 0, 255}, 0x6C1B, 0xD81B},
        {12, 22, {0, 216, 0}, {0, 255, 0}, 0x0360, 0x06C0},
        {13, 23, {0, 216, 216}, {0, 255, 255}, 0x037B, 0x06DB},
        {14, 24, {216, 216, 0}, {255, 255, 0}, 0x6F60, 0xDEC0},
        {15, 25, {216, 216, 216}, {255, 255, 255}, 0x6F7B, 0xDEDB},
    };
    // false builds the standard set and true the scan-line set, whose levels are 224 and 255
    // against 184 and 216.
    const Palette standard = BuildPalette(false), scanLine = BuildPalette(true);
    for (const auto& c : cases) {
        SCOPED_TRACE("colour " + std::to_string(c.colour));
        // Drawn as ink: BRIGHT from bit 3 of the colour number, ink from its low bits.
        const uint8_t attribute = uint8_t((c.colour & 8 ? 0x40 : 0) | (c.colour & 7));
        Canvas c8(FrameLayout::Window, PixelFormat8), c15(FrameLayout::Window, PixelFormat15),
            c16(FrameLayout::Window, PixelFormat16), full(FrameLayout::FullScreen, PixelFormat8);
        TestScreen s;
        // All eight pixels are ink, so pixel (0, 0) shows the ink colour.
        s.pixels[0] = 0xFF;
        s.attributes[0] = attribute;
        for (Canvas* canvas : {&c8, &c15, &c16, &full})
            RenderScreen(canvas->bitmap, s.pixels.data(), s.attributes.data(), false, false);
        EXPECT_EQ(c8.at(0, 0), c.index);
        EXPECT_EQ(full.at(64, 48), c.index);
        EXPECT_EQ(c15.at(0, 0), c.v15);
        EXPECT_EQ(c16.at(0, 0), c.v16);
        EXPECT_EQ(standard[c.index], c.standard);
        EXPECT_EQ(scanLine[c.index], c.scanLine);
    }
}

TEST(ColourTables, PaletteKeepsTheSystemColoursAndTheColourCube) {
    const Palette p = BuildPalette(false);
    EXPECT_EQ(p[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(p[7], (Rgb{192, 192, 192}));
    EXPECT_EQ(p[246], (Rgb{255, 251, 240}));
    EXPECT_EQ(p[255], (Rgb{255, 255, 255}));
    // Index 26, just past the sixteen Spectrum colours at 10-25, is black.
    EXPECT_EQ(p[26], (Rgb{0, 0, 0}));
    // 3-3-2 on the index: 27 = 000 110 11, 245 = 111 101 01.
    EXPECT_EQ(p[27], (Rgb{0, 218, 255}));
    EXPECT_EQ(p[245], (Rgb{255, 182, 85}));
    // Each field is scaled to 255 and truncated: 128 = 100 000 00 gives red 4 * 255 / 7 = 145.
    EXPECT_EQ(p[128], (Rgb{145, 0, 0}));
}

} // namespace
} // namespace quib::test
