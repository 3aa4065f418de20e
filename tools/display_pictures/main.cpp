// Draws the paused picture and the indicator lights and writes them as a C++
// source for the engine, as raw pixels with the bottom row first:
//   BMP08  108 x 34, 8-bit palette indices, 255 transparent
//   BMP15  108 x 34, 5-5-5, white (0x7FFF) transparent
//   BMP16  108 x 34, 5-6-5, white (0xFFFF) transparent
//   BMPC    96 x 16, 8-bit, 255 transparent: the disk light in columns 0-47,
//           the tape light in columns 48-95
//   display_pictures OUTPUT.cpp
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "video/colour_tables.h"

namespace {

constexpr int kKey = -1; // transparent

// A picture of colour numbers (0-15), palette indices, or kKey, top row first.
struct Canvas {
    int width, height;
    std::vector<int> pixels;
    Canvas(int w, int h, int fill) : width(w), height(h), pixels(size_t(w * h), fill) {}
    void set(int x, int y, int c) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y * width + x)] = c;
    }
    int at(int x, int y) const { return pixels[size_t(y * width + x)]; }
    void fill(int x0, int y0, int w, int h, int c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) set(x, y, c);
    }
    // A glyph of '#' rows, each cell drawn `scale` pixels square.
    void glyph(const std::vector<std::string>& rows, int x0, int y0, int scale, int c) {
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t k = 0; k < rows[r].size(); ++k)
                if (rows[r][k] == '#')
                    fill(x0 + int(k) * scale, y0 + int(r) * scale, scale, scale, c);
    }
};

// 5 x 7 capitals for the paused picture.
const std::vector<std::string> kLetter5x7[] = {
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}, // P
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}, // A
    {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}, // U
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."}, // S
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}, // E
    {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}, // D
};

// 3 x 5 capitals for the lights.
std::vector<std::string> Letter3x5(char c) {
    switch (c) {
    case 'D': return {"##.", "#.#", "#.#", "#.#", "##."};
    case 'I': return {"###", ".#.", ".#.", ".#.", "###"};
    case 'S': return {".##", "#..", ".#.", "..#", "##."};
    case 'K': return {"#.#", "#.#", "##.", "#.#", "#.#"};
    case 'T': return {"###", ".#.", ".#.", ".#.", ".#."};
    case 'A': return {".#.", "#.#", "###", "#.#", "#.#"};
    case 'P': return {"##.", "#.#", "##.", "#..", "#.."};
    case 'E': return {"###", "#..", "##.", "#..", "###"};
    }
    return {};
}

// Colour numbers: BRIGHT x 8 + Spectrum colour.
constexpr int kBlack = 0, kBlue = 1, kBrightBlue = 9, kBrightRed = 10, kBrightGreen = 12,
              kBrightWhite = 15;

// A blue plate with a rounded black rim, a pause sign and the word PAUSED.
Canvas PausedPicture() {
    Canvas c(108, 34, kBlack);
    c.fill(2, 2, 104, 30, kBlue);
    c.fill(2, 2, 104, 1, kBrightBlue); // a lighter top edge
    for (int i = 0; i < 3; ++i) {      // round the corners off
        const int w = 3 - i;
        c.fill(0, i, w, 1, kKey), c.fill(108 - w, i, w, 1, kKey);
        c.fill(0, 33 - i, w, 1, kKey), c.fill(108 - w, 33 - i, w, 1, kKey);
    }
    const int top = 10, left = 10;
    c.fill(left, top, 4, 14, kBrightWhite);
    c.fill(left + 7, top, 4, 14, kBrightWhite);
    for (int i = 0; i < 6; ++i) c.glyph(kLetter5x7[i], left + 18 + i * 12, top, 2, kBrightWhite);
    return c;
}

// One light, 48 x 16, in palette indices: a dark plate with a black rim, a
// lit lamp and its word. The rim's left column is never transparent, so the
// border under a light that went out is always redrawn.
Canvas Light(const char* word, uint8_t lamp) {
    constexpr int kRim = 26;   // black outside the Spectrum colours
    constexpr int kPlate = 73; // dark grey of the colour cube
    const int white = quib::kFirstColourIndex + kBrightWhite;
    Canvas c(48, 16, kRim);
    c.fill(1, 1, 46, 14, kPlate);
    c.set(0, 0, kKey), c.set(47, 0, kKey), c.set(0, 15, kKey), c.set(47, 15, kKey);
    const int lampRows[8][2] = {{2, 4}, {1, 6}, {0, 8}, {0, 8}, {0, 8}, {0, 8}, {1, 6}, {2, 4}};
    for (int y = 0; y < 8; ++y) c.fill(4 + lampRows[y][0], 4 + y, lampRows[y][1], 1, lamp);
    c.fill(6, 5, 2, 1, white); // its shine
    for (int i = 0; word[i]; ++i) c.glyph(Letter3x5(word[i]), 15 + i * 8, 3, 2, white);
    return c;
}

std::vector<uint8_t> Bytes8(const Canvas& c, bool colourNumbers) {
    std::vector<uint8_t> out;
    for (int y = c.height - 1; y >= 0; --y)
        for (int x = 0; x < c.width; ++x) {
            const int v = c.at(x, y);
            out.push_back(v == kKey ? 255
                                    : uint8_t(colourNumbers ? quib::kFirstColourIndex + v : v));
        }
    return out;
}

std::vector<uint8_t> Bytes16(const Canvas& c, const uint16_t* colours, uint16_t key) {
    std::vector<uint8_t> out;
    for (int y = c.height - 1; y >= 0; --y)
        for (int x = 0; x < c.width; ++x) {
            const int v = c.at(x, y);
            const uint16_t p = v == kKey ? key : colours[v];
            out.push_back(uint8_t(p)), out.push_back(uint8_t(p >> 8));
        }
    return out;
}

std::string Array(const char* name, const std::vector<uint8_t>& bytes) {
    std::string s =
        "const uint8_t k" + std::string(name) + "[" + std::to_string(bytes.size()) + "] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 24 == 0) s += "\n    ";
        s += std::to_string(bytes[i]) + ",";
    }
    return s + "\n};\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: display_pictures OUTPUT.cpp\n");
        return 2;
    }
    const Canvas paused = PausedPicture();
    const Canvas disk = Light("DISK", quib::kFirstColourIndex + kBrightRed);
    const Canvas tape = Light("TAPE", quib::kFirstColourIndex + kBrightGreen);
    Canvas lights(96, 16, kKey);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x)
            lights.set(x, y, disk.at(x, y)), lights.set(48 + x, y, tape.at(x, y));

    std::string source =
        "// Generated by tools/display_pictures. Do not edit.\n"
        "#include \"video/display_pictures.h\"\n\nnamespace quib {\n\nnamespace {\n\n";
    source += Array("BMP08", Bytes8(paused, true));
    source += Array("BMP15", Bytes16(paused, quib::kColours15, 0x7FFF));
    source += Array("BMP16", Bytes16(paused, quib::kColours16, 0xFFFF));
    source += Array("BMPC", Bytes8(lights, false));
    source += "\n} // namespace\n\n"
              "std::span<const uint8_t> BuiltinPicture(std::string_view name) {\n"
              "    if (name == \"BMP08\") return kBMP08;\n"
              "    if (name == \"BMP15\") return kBMP15;\n"
              "    if (name == \"BMP16\") return kBMP16;\n"
              "    if (name == \"BMPC\") return kBMPC;\n"
              "    return {};\n}\n\n} // namespace quib\n";
    std::ofstream out(argv[1], std::ios::binary);
    out << source;
    return out.good() ? 0 : 1;
}
