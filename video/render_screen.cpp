// One attribute lookup per character cell, then one table load per 4 pixels
// (8-bit) or 2 pixels (15/16-bit) and whole-word stores.
#include "video/render_screen.h"

#include <cstring>

#include "video/colour_tables.h"
#include "video/screen_snapshot.h"

namespace quib {

namespace {

// Every Cell store goes through memcpy, so a whole word can be written at any address without
// alignment or aliasing trouble.
template <class T> inline void Store(uint8_t* to, T value) {
    std::memcpy(to, &value, sizeof value);
}

// One cell line: 8 Spectrum pixels from byte b.
struct Window8 {
    using Table = ColourPairTable8;
    static const Table* Map(const ColourTables& t, uint8_t a) { return t.AttributeMap8[a]; }
    static constexpr unsigned kCellBytes = 8;
    // The high nibble holds the leftmost four pixels, so its quad is stored first, at the lower
    // address.
    static inline void Cell(uint8_t* to, const Table* t, uint8_t b) {
        Store(to, t->quad[b >> 4]);
        Store(to + 4, t->quad[b & 15]);
    }
};

struct FullScreen8 {
    using Table = ColourPairTable8Wide;
    static const Table* Map(const ColourTables& t, uint8_t a) { return t.AttributeMap8Wide[a]; }
    static constexpr unsigned kCellBytes = 16;
    // Pixels are doubled only across. RenderScreen spaces Spectrum lines two host rows apart,
    // which leaves the rows between them to the display.
    static inline void Cell(uint8_t* to, const Table* t, uint8_t b) {
        Store(to, t->quad[b >> 4]);
        Store(to + 8, t->quad[b & 15]);
    }
};

template <bool k565> struct Direct16 {
    using Table = ColourPairTable16;
    static const Table* Map(const ColourTables& t, uint8_t a) {
        return k565 ? t.AttributeMap16[a] : t.AttributeMap15[a];
    }
    static constexpr unsigned kCellBytes = 16;
    // Each table entry covers two pixels. Bits 7-6 are the leftmost pair and bits 1-0 the
    // rightmost, stored at rising addresses.
    static inline void Cell(uint8_t* to, const Table* t, uint8_t b) {
        if (b == 0) { // blank cell lines are common: paper straight through
            const uint64_t paper = uint64_t(t->pair[0]) << 32 | t->pair[0];
            Store(to, paper);
            Store(to + 8, paper);
            return;
        }
        Store(to, t->pair[b >> 6]);
        Store(to + 4, t->pair[(b >> 4) & 3]);
        Store(to + 8, t->pair[(b >> 2) & 3]);
        Store(to + 12, t->pair[b & 3]);
    }
};

// `rowStep` is the distance between the host rows of two Spectrum lines.
template <class F>
void RenderStandard(uint8_t* origin, ptrdiff_t rowStep, const uint8_t* pixels,
                    const uint8_t* attributes, uint8_t mask) {
    const ColourTables& tables = GetColourTables();
    const uint8_t* attr = attributes;
    uint8_t* rowOrigin = origin;
    const ptrdiff_t cellStep = 8 * rowStep;
    // Cells go column by column within a character row, so one attribute lookup serves all 8 of
    // its lines. attr walks the 768 bytes in order because rows and columns both ascend.
    for (unsigned row = 0; row < 24; ++row, rowOrigin += cellStep) {
        // Character row r starts 32 bytes on within its third, thirds 2048 apart.
        const uint8_t* pix = pixels + ((row & 0x18) << 8) + ((row & 7) << 5);
        uint8_t* to = rowOrigin;
        for (unsigned col = 0; col < 32; ++col, ++pix, ++attr, to += F::kCellBytes) {
            // With a mask of 0x7F, FLASH is cleared before the lookup, so the steady pair is used.
            const typename F::Table* t = F::Map(tables, uint8_t(*attr & mask));
            uint8_t* line = to;
            for (unsigned y = 0; y < 8; ++y, line += rowStep) F::Cell(line, t, pix[y << 8]);
        }
    }
}

template <class F>
void RenderPerLine(uint8_t* origin, ptrdiff_t rowStep, const uint8_t* pixels,
                   const uint8_t* attributes, uint8_t mask) {
    const ColourTables& tables = GetColourTables();
    uint8_t* line = origin;
    for (unsigned y = 0; y < 192; ++y, line += rowStep) {
        // A pixel line's pixels and attributes share one offset. For example, y = 9 gives (1 << 8)
        // | (1 << 5) = 288.
        const unsigned offset = LineOffsetTable[y];
        const uint8_t* pix = pixels + offset;
        const uint8_t* attr = attributes + offset;
        uint8_t* to = line;
        // The attribute is looked up for every cell of every line, because per-line colour can
        // change it on each line.
        for (unsigned col = 0; col < 32; ++col, to += F::kCellBytes)
            F::Cell(to, F::Map(tables, uint8_t(attr[col] & mask)), pix[col]);
    }
}

template <class F>
void Render(uint8_t* origin, ptrdiff_t rowStep, const uint8_t* pixels, const uint8_t* attributes,
            uint8_t mask, bool perLine) {
    if (perLine)
        RenderPerLine<F>(origin, rowStep, pixels, attributes, mask);
    else
        RenderStandard<F>(origin, rowStep, pixels, attributes, mask);
}

} // namespace

void RenderScreen(const FrameBitmap& target, const uint8_t* pixels, const uint8_t* attributes,
                  bool flashOff, bool perLine) {
    // Clearing bit 7 drops FLASH, so a FLASH cell shows its steady twin. With 0xFF, the map gives
    // such a cell its exchanged pair.
    const uint8_t mask = flashOff ? 0x7F : 0xFF;
    const ptrdiff_t pitch = target.pitch;
    if (target.fullScreen()) {
        // The full-screen layout is always drawn as 8-bit with doubled pixels, so the X offset is
        // in bytes. A rowStep of two pitches leaves every other host row to the display's scan
        // lines or line fill.
        uint8_t* paper = target.bits + kFullScreenPaperY * pitch + kFullScreenPaperX;
        Render<FullScreen8>(paper, 2 * pitch, pixels, attributes, mask, perLine);
        return;
    }
    switch (target.format) {
    case PixelFormat8:
        Render<Window8>(target.bits, pitch, pixels, attributes, mask, perLine);
        break;
    case PixelFormat15:
        Render<Direct16<false>>(target.bits, pitch, pixels, attributes, mask, perLine);
        break;
    case PixelFormat16:
        Render<Direct16<true>>(target.bits, pitch, pixels, attributes, mask, perLine);
        break;
    }
}

} // namespace quib
