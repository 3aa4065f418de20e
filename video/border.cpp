#include "video/border.h"

#include <cstring>

#include "video/colour_tables.h"

namespace quib {

namespace {

// A border unit: 4 T-states, 8 Spectrum pixels, 16 host bytes.
constexpr unsigned kUnitBytes = 16;
constexpr int32_t kUnitT = 4;
constexpr int32_t kLineUnits = 40;
constexpr unsigned kSideUnits = 4;
constexpr int32_t kPaperT = 128;
constexpr unsigned kPaperBytes = 512;
// Black bytes at each end of the 8 top lines, top to bottom, that round the corners.
constexpr unsigned kCornerWidths[8] = {15, 10, 7, 5, 4, 2, 1, 1};

struct BorderWalk {
    const BorderChangeList& list;
    uint32_t last; // index of the closing entry
    uint32_t entry = 0;
    int32_t t;

    BorderWalk(const BorderChangeList& l, uint32_t closing, int32_t start)
        : list(l), last(closing), t(start) {
        advance();
    }
    // Moves to the entry in force at t.
    void advance() {
        while (entry < last && int64_t(list.tstate[entry + 1]) <= t) ++entry;
    }
    void units(uint8_t* to, unsigned n) {
        for (unsigned i = 0; i < n; ++i, to += kUnitBytes) {
            std::memset(to, list.colour[entry], kUnitBytes);
            t += kUnitT;
            advance();
        }
    }
    void skip(int32_t tstates) {
        t += tstates;
        advance();
    }
};

void BlackenCorners(uint8_t* row, unsigned w) {
    std::memset(row, kPaletteBlack, w);
    std::memset(row + kFullScreenWidth - w, kPaletteBlack, w);
}

} // namespace

void RestartBorderChangeList(BorderChangeList& list) {
    list.colour[0] = list.colour[list.count - 1];
    list.tstate[0] = 0;
    list.count = 1;
}

void ResetBorderChangeList(BorderChangeList& list, uint8_t colour) {
    list.colour[0] = list.colour[1] = uint8_t(colour + 10);
    list.tstate[0] = 0;
    list.tstate[1] = 1;
    list.count = 2;
}

int32_t FirstBorderUnitT(const FrameTiming& timing) {
    const int32_t lineT = int32_t(timing.lineLength);
    const int32_t topPaperLine = int32_t(timing.firstLineEvent / timing.lineLength);
    return (topPaperLine - 24) * lineT - 11;
}

void RenderBorder(const FrameBitmap& target, VideoState& video, const FrameTiming& timing,
                  bool indicatorsLit) {
    if (!target.fullScreen()) return;
    BorderChangeList& list = video.border;
    const ptrdiff_t pitch = target.pitch;
    uint8_t* const bits = target.bits;

    const uint8_t colour = list.colour[0];
    if (list.count == 1 && video.lastBorderCount == 1 && bits[16] == colour && !indicatorsLit &&
        bits[432 * pitch + 576] == colour && bits[448 * pitch + 576] == colour)
        return;

    video.lastBorderCount = list.count;
    const uint32_t closing = list.count; // the array always has room for it
    list.colour[closing] = list.colour[closing - 1];
    list.tstate[closing] = timing.frameLength;

    BorderWalk walk(list, closing, FirstBorderUnitT(timing));
    const int32_t lineRest = int32_t(timing.lineLength) - kLineUnits * kUnitT;
    uint8_t* row = bits;
    auto fullLine = [&] {
        walk.units(row, kLineUnits);
        walk.skip(lineRest);
    };
    for (unsigned y = 0; y < 8; ++y, row += 2 * pitch) {
        fullLine();
        BlackenCorners(row, kCornerWidths[y]);
    }
    for (unsigned y = 0; y < 16; ++y, row += 2 * pitch) fullLine();
    for (unsigned y = 0; y < 192; ++y, row += 2 * pitch) {
        walk.units(row, kSideUnits);
        walk.skip(kPaperT);
        walk.units(row + kSideUnits * kUnitBytes + kPaperBytes, kSideUnits);
        walk.skip(lineRest);
    }
    for (unsigned y = 0; y < 16; ++y, row += 2 * pitch) fullLine();
    for (unsigned y = 0; y < 8; ++y, row += 2 * pitch) {
        fullLine();
        BlackenCorners(row, kCornerWidths[7 - y]);
    }
}

void CopyBorderToWindow(const FrameBitmap& full, const FrameBitmap& window) {
    if (!full.fullScreen() || !window.windowBorder()) return;
    for (uint32_t y = 0; y < kWindowBorderHeight; ++y) {
        // Even full-screen rows only: the odd ones are its scan lines.
        const uint8_t* from = full.bits + ptrdiff_t(2 * y) * full.pitch;
        uint8_t* to = window.bits + ptrdiff_t(y) * window.pitch;
        const bool paperRow = y >= kWindowBorderPaperY && y < kWindowBorderPaperY + kWindowHeight;
        for (uint32_t x = 0; x < kWindowBorderWidth; ++x) {
            if (paperRow && x == kWindowBorderPaperX) x += kWindowWidth;
            const uint8_t index = from[2 * x];
            const bool spectrum =
                index >= kFirstColourIndex && index < kFirstColourIndex + kColourCount;
            const unsigned colour = spectrum ? index - kFirstColourIndex : 0; // corners black
            switch (window.format) {
            case PixelFormat8: to[x] = index; break;
            case PixelFormat15: reinterpret_cast<uint16_t*>(to)[x] = kColours15[colour]; break;
            case PixelFormat16: reinterpret_cast<uint16_t*>(to)[x] = kColours16[colour]; break;
            }
        }
    }
}

} // namespace quib
