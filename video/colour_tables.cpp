/*
 * Builds the colour data the renderers draw with: the 16 Spectrum colours as RGB (a standard set
 * and a scan-line set), as 15-bit and 16-bit pixels, and a 256-entry palette that places them at
 * kFirstColourIndex among system entries and a colour cube. For every ink/paper pair, MakeTables
 * precomputes how each pattern of screen bits expands into pixels in 8-bit, doubled 8-bit, 15-bit
 * and 16-bit formats. It also points each of the 256 attribute bytes at its pair. GetColourTables
 * builds these tables once, on its first call, and keeps them for the life of the program.
 */
#include "video/colour_tables.h"

#include <cstring>
#include <memory>

namespace quib {

namespace {

constexpr Rgb Strength(unsigned colour, uint8_t level) {
    // Colour bit 2 is red, bit 4 is green and bit 1 is blue; for example, colour 6 at level 184
    // gives {184, 184, 0}.
    return {uint8_t(colour & 2 ? level : 0), uint8_t(colour & 4 ? level : 0),
            uint8_t(colour & 1 ? level : 0)};
}

// The first and last ten entries of the system's default palette.
constexpr Rgb kSystemLow[10] = {{0, 0, 0},       {128, 0, 0},    {0, 128, 0},   {128, 128, 0},
                                {0, 0, 128},     {128, 0, 128},  {0, 128, 128}, {192, 192, 192},
                                {192, 220, 192}, {166, 202, 240}};
constexpr Rgb kSystemHigh[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                                 {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                                 {0, 255, 255},   {255, 255, 255}};

// Full strength is 23 of 31 (46 of 63 for 5-6-5 green), BRIGHT 27 of 31 (54 of 63).
constexpr uint16_t Value15(unsigned colour) {
    // Bit 8 selects the brighter level; for example, Value15(10) is red at level 27, which is 27
    // << 10 = 27648.
    const unsigned level = colour & 8 ? 27 : 23;
    return uint16_t((colour & 2 ? level << 10 : 0) | (colour & 4 ? level << 5 : 0) |
                    (colour & 1 ? level : 0));
}
constexpr uint16_t Value16(unsigned colour) {
    const unsigned level = colour & 8 ? 27 : 23;
    // Green has six bits here, so its level is doubled; Value16(4) is 46 << 5 = 1472.
    return uint16_t((colour & 2 ? level << 11 : 0) | (colour & 4 ? (2 * level) << 5 : 0) |
                    (colour & 1 ? level : 0));
}

template <class T> T FromBytes(const void* bytes) {
    T v;
    // The bytes are packed into an integer in memory order, so storing that integer lays the
    // pixels out in the same order.
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

void FillPair(ColourTables& t, unsigned ink, unsigned paper) {
    // Pairs are indexed ink * 16 + paper.
    const unsigned index = ink * kColourCount + paper;
    const uint8_t inkIndex = uint8_t(kFirstColourIndex + ink);
    const uint8_t paperIndex = uint8_t(kFirstColourIndex + paper);
    for (unsigned pattern = 0; pattern < 16; ++pattern) {
        uint8_t narrow[4], wide[8];
        for (unsigned p = 0; p < 4; ++p) {
            // The highest pattern bit is the leftmost pixel: pattern 0b1000 gives ink, paper,
            // paper, paper.
            const uint8_t v = (pattern >> (3 - p)) & 1 ? inkIndex : paperIndex;
            narrow[p] = v;
            wide[2 * p] = wide[2 * p + 1] = v;
        }
        t.pairs8[index].quad[pattern] = FromBytes<uint32_t>(narrow);
        t.pairs8Wide[index].quad[pattern] = FromBytes<uint64_t>(wide);
    }
    for (unsigned pattern = 0; pattern < 4; ++pattern) {
        // Each 15-bit or 16-bit entry covers two pixels, so only 4 patterns are needed.
        const bool left = pattern & 2, right = pattern & 1;
        const uint16_t v15[2] = {left ? kColours15[ink] : kColours15[paper],
                                 right ? kColours15[ink] : kColours15[paper]};
        const uint16_t v16[2] = {left ? kColours16[ink] : kColours16[paper],
                                 right ? kColours16[ink] : kColours16[paper]};
        t.pairs15[index].pair[pattern] = FromBytes<uint32_t>(v15);
        t.pairs16[index].pair[pattern] = FromBytes<uint32_t>(v16);
    }
}

std::unique_ptr<ColourTables> MakeTables() {
    auto t = std::make_unique<ColourTables>();
    for (unsigned ink = 0; ink < kColourCount; ++ink)
        for (unsigned paper = 0; paper < kColourCount; ++paper) FillPair(*t, ink, paper);
    for (unsigned a = 0; a < 256; ++a) {
        unsigned ink = InkColour(uint8_t(a)), paper = PaperColour(uint8_t(a));
        // Attributes with bit 7 set map to the pair with ink and paper exchanged.
        if (a & 0x80) std::swap(ink, paper);
        const unsigned index = ink * kColourCount + paper;
        t->AttributeMap8[a] = &t->pairs8[index];
        t->AttributeMap8Wide[a] = &t->pairs8Wide[index];
        t->AttributeMap15[a] = &t->pairs15[index];
        t->AttributeMap16[a] = &t->pairs16[index];
    }
    return t;
}

} // namespace

const Rgb kStandardColours[kColourCount] = {
    Strength(0, 184), Strength(1, 184), Strength(2, 184), Strength(3, 184),
    Strength(4, 184), Strength(5, 184), Strength(6, 184), Strength(7, 184),
    Strength(0, 216), Strength(1, 216), Strength(2, 216), Strength(3, 216),
    Strength(4, 216), Strength(5, 216), Strength(6, 216), Strength(7, 216)};

const Rgb kScanLineColours[kColourCount] = {
    Strength(0, 224), Strength(1, 224), Strength(2, 224), Strength(3, 224),
    Strength(4, 224), Strength(5, 224), Strength(6, 224), Strength(7, 224),
    Strength(0, 255), Strength(1, 255), Strength(2, 255), Strength(3, 255),
    Strength(4, 255), Strength(5, 255), Strength(6, 255), Strength(7, 255)};

const uint16_t kColours15[kColourCount] = {Value15(0),  Value15(1),  Value15(2),  Value15(3),
                                           Value15(4),  Value15(5),  Value15(6),  Value15(7),
                                           Value15(8),  Value15(9),  Value15(10), Value15(11),
                                           Value15(12), Value15(13), Value15(14), Value15(15)};

const uint16_t kColours16[kColourCount] = {Value16(0),  Value16(1),  Value16(2),  Value16(3),
                                           Value16(4),  Value16(5),  Value16(6),  Value16(7),
                                           Value16(8),  Value16(9),  Value16(10), Value16(11),
                                           Value16(12), Value16(13), Value16(14), Value16(15)};

Palette BuildPalette(bool scanLineSet) {
    Palette p{};
    for (unsigned i = 0; i < 10; ++i) {
        p[i] = kSystemLow[i];
        p[246 + i] = kSystemHigh[i];
    }
    const Rgb* set = scanLineSet ? kScanLineColours : kStandardColours;
    for (unsigned c = 0; c < kColourCount; ++c) p[kFirstColourIndex + c] = set[c];
    // Entry 26 is black whichever colour set is chosen.
    p[26] = {0, 0, 0};
    for (unsigned i = 27; i <= 245; ++i)
        p[i] = {uint8_t(((i >> 5) & 7) * 255 / 7), uint8_t(((i >> 2) & 7) * 255 / 7),
                uint8_t((i & 3) * 85)};
    return p;
}

const ColourTables& GetColourTables() {
    // A function-local static is initialised only once, even when the first calls come from
    // several threads.
    static const std::unique_ptr<ColourTables> tables = MakeTables();
    return *tables;
}

} // namespace quib
