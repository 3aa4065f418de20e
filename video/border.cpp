#include "video/border.h"

#include <algorithm>
#include <cstring>

#include "video/colour_tables.h"

namespace quib {

namespace {

// The full-screen border shows 160 T-states of each line (32 pixels left of
// the paper, the paper's 128 T-states, 32 pixels right of it), 2 Spectrum
// pixels and 4 host bytes a T-state.
constexpr unsigned kBytesPerT = 4;
constexpr int32_t kSideT = 16;
constexpr int32_t kPaperT = 128;
constexpr int32_t kLineT = 2 * kSideT + kPaperT;
// Black bytes at each end of the 8 top lines, top to bottom, that round the corners.
constexpr unsigned kCornerWidths[8] = {15, 10, 7, 5, 4, 2, 1, 1};

// Walks the frame's border changes in T-state order. Each chunk of `step`
// T-states shows the colour of the entry in force at its first T-state.
struct BorderWalk {
    const BorderChangeList& list;
    uint32_t last; // index of the closing entry
    int32_t step;
    uint32_t entry = 0;

    BorderWalk(const BorderChangeList& l, uint32_t closing, int32_t chunkT)
        : list(l), last(closing), step(chunkT) {}
    // Moves to the entry in force at t.
    void advance(int32_t t) {
        while (entry < last && int64_t(list.tstate[entry + 1]) <= t) ++entry;
    }
    // Draws `t`-states of border from T-state `from`, one run of colour at a time.
    void span(uint8_t* to, int32_t from, int32_t tstates) {
        const int32_t chunks = tstates / step;
        int32_t i = 0;
        while (i < chunks) {
            advance(from + i * step);
            int32_t end = chunks;
            if (entry < last) { // chunks before the next change keep this colour
                const int64_t next = int64_t(list.tstate[entry + 1]) - from;
                end = int32_t(std::min<int64_t>(chunks, (next + step - 1) / step));
            }
            std::memset(to + size_t(i * step) * kBytesPerT, list.colour[entry],
                        size_t((end - i) * step) * kBytesPerT);
            i = end;
        }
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
    return int32_t(timing.borderLatchT) - 24 * int32_t(timing.lineLength) - kSideT;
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

    BorderWalk walk(list, closing, int32_t(timing.borderStepT ? timing.borderStepT : 1));
    const int32_t lineT = int32_t(timing.lineLength);
    int32_t t = FirstBorderUnitT(timing);
    uint8_t* row = bits;
    auto fullLine = [&] {
        walk.span(row, t, kLineT);
        t += lineT;
    };
    for (unsigned y = 0; y < 8; ++y, row += 2 * pitch) {
        fullLine();
        BlackenCorners(row, kCornerWidths[y]);
    }
    for (unsigned y = 0; y < 16; ++y, row += 2 * pitch) fullLine();
    for (unsigned y = 0; y < 192; ++y, row += 2 * pitch) {
        walk.span(row, t, kSideT);
        walk.span(row + (kSideT + kPaperT) * kBytesPerT, t + kSideT + kPaperT, kSideT);
        t += lineT;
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
