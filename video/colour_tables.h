#pragma once
// The 16 Spectrum colours in the three host formats, and the lookup tables
// that turn pixel patterns into host pixels a few at a time.
#include <array>
#include <cstdint>

namespace quib {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Rgb, Rgb) = default;
};

// Colour number = BRIGHT x 8 + Spectrum colour (bit 0 blue, bit 1 red, bit 2 green).
constexpr unsigned kColourCount = 16;
// 8-bit pixels hold palette index kFirstColourIndex + colour number.
constexpr uint8_t kFirstColourIndex = 10;
constexpr uint8_t kPaletteBlack = 0; // the rounded border corners

extern const Rgb kStandardColours[kColourCount]; // window, and full screen without scan lines
extern const Rgb kScanLineColours[kColourCount]; // brighter: full screen with scan lines
extern const uint16_t kColours15[kColourCount];  // 5-5-5
extern const uint16_t kColours16[kColourCount];  // 5-6-5

using Palette = std::array<Rgb, 256>;

// The 8-bit palette: the system colours at 0-9 and 246-255, the chosen
// Spectrum set at 10-25, black at 26 and a 3-3-2 colour cube at 27-245.
Palette BuildPalette(bool scanLineSet);

// One per (ink, paper) pair of colour numbers. A pattern's set bits give ink
// and its clear bits paper; the leftmost pixel is the pattern's top bit and
// lands at the lowest address.
struct ColourPairTable8 {
    uint32_t quad[16]; // 4-bit pattern -> 4 bytes
};
struct ColourPairTable8Wide {
    uint64_t quad[16]; // 4-bit pattern -> 8 bytes, each pixel twice
};
struct ColourPairTable16 {
    uint32_t pair[4]; // 2-bit pattern -> two 16-bit pixels
};

struct ColourTables {
    std::array<ColourPairTable8, 256> pairs8;
    std::array<ColourPairTable8Wide, 256> pairs8Wide;
    std::array<ColourPairTable16, 256> pairs15;
    std::array<ColourPairTable16, 256> pairs16;
    // Attribute byte -> its pair; FLASH set gives ink and paper exchanged.
    std::array<const ColourPairTable8*, 256> AttributeMap8;
    std::array<const ColourPairTable8Wide*, 256> AttributeMap8Wide;
    std::array<const ColourPairTable16*, 256> AttributeMap15;
    std::array<const ColourPairTable16*, 256> AttributeMap16;
};

// Built on first use and never changed afterwards.
const ColourTables& GetColourTables();

// Ink and paper colour numbers an attribute byte stands for, FLASH ignored.
constexpr unsigned InkColour(uint8_t attribute) {
    return (attribute & 7) | ((attribute >> 3) & 8);
}
constexpr unsigned PaperColour(uint8_t attribute) {
    return ((attribute >> 3) & 7) | ((attribute >> 3) & 8);
}

} // namespace quib
