// Draws the 48K keyboard as a Spectrum screen with the ROM's own character
// set and writes it as a C++ source for the engine.
//   keyboard_screen ROM0480.BIN OUTPUT.cpp [PICTURE.scr]
// Without a readable ROM the source says there is no picture.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr unsigned kRomSize = 16384;
constexpr unsigned kFontAddress = 0x3D00; // characters 0x20-0x7F, 8 bytes each
constexpr unsigned kScreenBytes = 6912;

// Attributes: paper black unless said otherwise, BRIGHT on.
constexpr uint8_t kBlack = 0, kBlue = 1, kRed = 2, kMagenta = 3, kGreen = 4, kCyan = 5, kYellow = 6,
                  kWhite = 7;
constexpr uint8_t Ink(uint8_t ink, uint8_t paper = kBlack) {
    return uint8_t(0x40 | paper << 3 | ink);
}
constexpr uint8_t kKeyText = Ink(kWhite), kShiftedText = Ink(kRed), kAboveText = Ink(kGreen);
constexpr uint8_t kKeyCap = Ink(kBlack, kWhite); // the letter, as a light key top
constexpr uint8_t kTitle = Ink(kWhite, kBlue);

// Arrows the character set lacks, made by turning its up arrow.
constexpr char kArrowLeft = 1, kArrowDown = 2, kArrowRight = 3;

struct Font {
    std::array<std::array<uint8_t, 8>, 128> glyph{};

    explicit Font(const std::vector<uint8_t>& rom) {
        for (unsigned c = 0x20; c < 0x80; ++c)
            for (unsigned y = 0; y < 8; ++y) glyph[c][y] = rom[kFontAddress + (c - 0x20) * 8 + y];
        const auto& up = glyph['^'];
        for (unsigned y = 0; y < 8; ++y)
            for (unsigned x = 0; x < 8; ++x) {
                const bool bit = up[y] & (0x80 >> x);
                if (!bit) continue;
                glyph[kArrowDown][7 - y] |= uint8_t(0x80 >> x);
                glyph[kArrowLeft][x] |= uint8_t(0x80 >> y);        // up turned anticlockwise
                glyph[kArrowRight][x] |= uint8_t(0x80 >> (7 - y)); // and clockwise
            }
    }

    // The small letters for the words printed around the keys: the glyph
    // with its two middle columns merged, trimmed to its ink. Columns as a
    // bit per row, leftmost first, and the width.
    struct Narrow {
        std::array<uint8_t, 8> rows{};
        unsigned width = 0;
    };
    Narrow narrow(char c) const {
        Narrow n;
        if (c == ' ') return n.width = 2, n;
        const auto& g = glyph[uint8_t(c) & 0x7F];
        std::array<uint8_t, 8> merged{};
        uint8_t used = 0;
        for (unsigned y = 0; y < 8; ++y) {
            const uint8_t b = g[y];
            // Columns 0-2 stay, 3 and 4 become one, 5-7 move left by one.
            merged[y] = uint8_t((b & 0xE0) | ((b | b << 1) & 0x10) | ((b << 1) & 0x0E));
            used |= merged[y];
        }
        if (!used) return n.width = 2, n;
        unsigned left = 0, right = 7;
        while (!(used & (0x80 >> left))) ++left;
        while (!(used & (0x80 >> right))) --right;
        for (unsigned y = 0; y < 8; ++y) n.rows[y] = uint8_t(merged[y] << left);
        n.width = right - left + 1;
        return n;
    }
    unsigned textWidth(const std::string& s) const {
        unsigned w = 0;
        for (char c : s) w += narrow(c).width + 1;
        return w ? w - 1 : 0;
    }
};

struct Screen {
    std::array<uint8_t, kScreenBytes> bytes{};
    void plot(int x, int y) {
        if (x < 0 || x > 255 || y < 0 || y > 191) return;
        const unsigned offset = ((y & 0xC0) << 5) | ((y & 0x07) << 8) | ((y & 0x38) << 2);
        bytes[offset + x / 8] |= uint8_t(0x80 >> (x & 7));
    }
    void attribute(unsigned col, unsigned row, uint8_t a) { bytes[6144 + row * 32 + col] = a; }
    void glyph(int x, int y, const std::array<uint8_t, 8>& g) {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (g[r] & (0x80 >> c)) plot(x + c, y + r);
    }
    void narrowText(const Font& font, int x, int y, const std::string& s) {
        for (char c : s) {
            const Font::Narrow n = font.narrow(c);
            for (int r = 0; r < 8; ++r)
                for (unsigned k = 0; k < n.width; ++k)
                    if (n.rows[r] & (0x80 >> k)) plot(x + int(k), y + r);
            x += int(n.width) + 1;
        }
    }
};

// Something printed: a word in the small letters, or one full 8x8 glyph.
struct Label {
    std::string text;
    uint8_t attribute = kKeyText;
    bool fullGlyph = false;
    int fixedX = -1;  // placed exactly here, or else centred on the key and moved as needed
    int graphic = -1; // a graphics character (0-15) drawn instead of the text
    bool fixed() const { return fixedX >= 0; }
};

// Words on one kind of line across a key row (the green words above the
// keys, the keywords on them ...), spread over as many character rows as
// they need so that none moves far from its key.
struct Band {
    struct Item {
        Label label;
        int centre = 0;
        int width = 0;
        unsigned line = 0;
        int x = 0;
    };
    std::vector<Item> items;
    unsigned lines = 0;

    static constexpr int kWordGap = 3;   // between words of one colour
    static constexpr int kColourGap = 9; // between colours: never in one character cell
    static constexpr int kMaxShift = 20; // how far a word may move off its key's centre

    // `line` > 0 puts the second word of a pair under the first.
    void add(const Font& font, const Label& label, int centre, unsigned line = 0) {
        if (label.text.empty()) return;
        const int w = label.fullGlyph ? 8 : int(font.textWidth(label.text));
        items.push_back({label, centre, w, line, 0});
    }

    // Fixed items keep their places and take a new line on a clash; the
    // others are pushed apart along their line as little as possible, and the
    // word pushed furthest moves down a line while any goes beyond kMaxShift.
    void layOut() {
        for (unsigned line = 0;; ++line) {
            std::vector<Item*> on;
            for (Item& i : items)
                if (i.line == line) on.push_back(&i);
            if (on.empty()) {
                lines = line;
                return;
            }
            // While the line does not work out, move down the word whose
            // absence lets the others sit closest to their keys.
            while (placeLine(on) > kMaxShift) {
                size_t best = on.size();
                int bestShift = 0;
                for (size_t k = 0; k < on.size(); ++k) {
                    if (on[k]->label.fixed()) continue;
                    std::vector<Item*> rest = on;
                    rest.erase(rest.begin() + ptrdiff_t(k));
                    const int s = placeLine(rest);
                    if (best == on.size() || s < bestShift ||
                        (s == bestShift && on[k]->width > on[best]->width))
                        best = k, bestShift = s;
                }
                if (best == on.size()) best = on.size() - 1; // fixed items in each other's way
                on[best]->line = line + 1;
                on.erase(on.begin() + ptrdiff_t(best));
            }
        }
    }

  private:
    static int preferred(const Item& i) {
        return i.label.fixed() ? i.label.fixedX : i.centre - i.width / 2;
    }
    static int shift(const Item& i) { return i.x - preferred(i); }
    static int gap(const Item& a, const Item& b) {
        if (a.label.fixed() && b.label.fixed()) return 0; // placed by hand, cell by cell
        // Full glyphs fill their own character cell, so colours cannot clash.
        if (a.label.fullGlyph || b.label.fullGlyph) return 2;
        return a.label.attribute != b.label.attribute ? kColourGap : kWordGap;
    }

    // Lays the line out; returns how far the word moved furthest goes off its
    // wish (a fixed item that moves counts as too far).
    int placeLine(std::vector<Item*> on) {
        std::sort(on.begin(), on.end(),
                  [](const Item* a, const Item* b) { return preferred(*a) < preferred(*b); });
        // Runs of words that touch move as one, centred on where they want to be.
        // A run holding a fixed item stands where that item must.
        struct Run {
            size_t first, last;
            int x; // start of the run
            int width;
            int wanted; // sum of each member's wish for the run's start
            bool pinned;
        };
        std::vector<Run> runs;
        for (size_t k = 0; k < on.size(); ++k) {
            const int w = on[k]->width;
            const bool pinned = on[k]->label.fixed();
            const int x = pinned ? preferred(*on[k]) : std::clamp(preferred(*on[k]), 0, 256 - w);
            Run r{k, k, x, w, preferred(*on[k]), pinned};
            while (!runs.empty()) {
                Run& p = runs.back();
                const int g = gap(*on[p.last], *on[r.first]);
                if (p.x + p.width + g <= r.x) break;
                // Merge: offsets of r's members grow by p.width + g.
                const int offset = p.width + g;
                const size_t n = r.last - r.first + 1, m = p.last - p.first + 1;
                Run merged{p.first,
                           r.last,
                           0,
                           offset + r.width,
                           p.wanted + r.wanted - int(n) * offset,
                           p.pinned || r.pinned};
                if (p.pinned && r.pinned) return 1000; // two fixed items too close
                if (p.pinned)
                    merged.x = p.x;
                else if (r.pinned)
                    merged.x = r.x - offset;
                else
                    merged.x = std::clamp(merged.wanted / int(n + m), 0, 256 - merged.width);
                r = merged;
                runs.pop_back();
            }
            runs.push_back(r);
        }
        for (const Run& r : runs) {
            int x = r.x;
            for (size_t k = r.first; k <= r.last; ++k) {
                if (k > r.first) x += gap(*on[k - 1], *on[k]);
                on[k]->x = x;
                x += on[k]->width;
            }
        }
        for (const Run& r : runs)
            if (r.x < 0 || r.x + r.width > 256) return 1000;
        int worst = 0;
        for (const Item* i : on) {
            if (i->label.fixed() && shift(*i) != 0) return 1000;
            worst = std::max(worst, std::abs(shift(*i)));
        }
        return worst;
    }
};

struct Key {
    const char* legend;  // letter or digit; a word for the large keys
    const char* legend2; // second word of a large key
    const char* symbol;  // red, on the key (SYMBOL SHIFT)
    const char* keyword; // white, on the key; a space splits it over two lines
    const char* above;   // green, above the key (extended mode)
    const char* below;   // red, below the key (extended mode with a shift)
};

// clang-format off
const Key kRows[4][10] = {
    {{"1", "", "!", "EDIT", "BLUE", "DEF FN"},
     {"2", "", "@", "CAPS LOCK", "RED", "FN"},
     {"3", "", "#", "TRUE VIDEO", "MAGENTA", "LINE"},
     {"4", "", "$", "INV. VIDEO", "GREEN", "OPEN #"},
     {"5", "", "%", "\x01", "CYAN", "CLOSE #"},
     {"6", "", "&", "\x02", "YELLOW", "MOVE"},
     {"7", "", "'", "^", "WHITE", "ERASE"},
     {"8", "", "(", "\x03", "", "POINT"},
     {"9", "", ")", "GRAPHICS", "", "CAT"},
     {"0", "", "_", "DELETE", "BLACK", "FORMAT"}},
    {{"Q", "", "<=", "PLOT", "SIN", "ASN"},
     {"W", "", "<>", "DRAW", "COS", "ACS"},
     {"E", "", ">=", "REM", "TAN", "ATN"},
     {"R", "", "<", "RUN", "INT", "VERIFY"},
     {"T", "", ">", "RAND", "RND", "MERGE"},
     {"Y", "", "AND", "RETURN", "STR$", "["},
     {"U", "", "OR", "IF", "CHR$", "]"},
     {"I", "", "AT", "INPUT", "CODE", "IN"},
     {"O", "", ";", "POKE", "PEEK", "OUT"},
     {"P", "", "\"", "PRINT", "TAB", "\x7F"}},
    {{"A", "", "STOP", "NEW", "READ", "~"},
     {"S", "", "NOT", "SAVE", "RESTORE", "|"},
     {"D", "", "STEP", "DIM", "DATA", "\\"},
     {"F", "", "TO", "FOR", "SGN", "{"},
     {"G", "", "THEN", "GOTO", "ABS", "}"},
     {"H", "", "^", "GOSUB", "SQR", "CIRCLE"},
     {"J", "", "-", "LOAD", "VAL", "VAL$"},
     {"K", "", "+", "LIST", "LEN", "SCREEN$"},
     {"L", "", "=", "LET", "USR", "ATTR"},
     {"ENTER", "", "", "", "", ""}},
    {{"CAPS", "SHIFT", "", "", "", ""},
     {"Z", "", ":", "COPY", "LN", "BEEP"},
     {"X", "", "`", "CLEAR", "EXP", "INK"},
     {"C", "", "?", "CONT", "LPRINT", "PAPER"},
     {"V", "", "/", "CLS", "LLIST", "FLASH"},
     {"B", "", "*", "BORDER", "BIN", "BRIGHT"},
     {"N", "", ",", "NEXT", "INKEY$", "OVER"},
     {"M", "", ".", "PAUSE", "PI", "INVERSE"},
     {"SYMBOL", "SHIFT", "", "", "", ""},
     {"BREAK", "SPACE", "", "", "", ""}},
};
// clang-format on

// Each row starts this many character cells from the left, as the rows of
// the real keyboard are staggered. A key is three cells wide.
constexpr int kRowStart[4] = {0, 1, 2, 1};
constexpr int kKeyWidth = 24;

const struct {
    const char* name;
    uint8_t attribute;
} kColourNames[] = {{"BLUE", Ink(kBlue)},       {"RED", Ink(kRed)},
                    {"MAGENTA", Ink(kMagenta)}, {"GREEN", Ink(kGreen)},
                    {"CYAN", Ink(kCyan)},       {"YELLOW", Ink(kYellow)},
                    {"WHITE", Ink(kWhite)},     {"BLACK", Ink(kBlack, kWhite)}};

uint8_t ColourNameAttribute(const std::string& name) {
    for (const auto& c : kColourNames)
        if (name == c.name) return c.attribute;
    return kKeyText;
}

// A graphics character as printed on keys 1-8: a frame with the lit
// quarters filled (bit 0 top right, 1 top left, 2 bottom right, 3 bottom left).
std::array<uint8_t, 8> GraphicsGlyph(unsigned code) {
    std::array<uint8_t, 8> g{};
    for (unsigned y = 0; y < 8; ++y) {
        const bool top = y < 4;
        uint8_t row = 0;
        if (code & (top ? 2 : 8)) row |= 0xF0;
        if (code & (top ? 1 : 4)) row |= 0x0F;
        g[y] = row;
    }
    g[0] |= 0xFF, g[7] |= 0xFF;
    for (auto& r : g) r |= 0x81;
    return g;
}

struct KeyRowBands {
    Band above, legend, symbols, keyword, below;
    std::vector<Band*> all() { return {&above, &legend, &symbols, &keyword, &below}; }
    unsigned lines() {
        unsigned n = 0;
        for (Band* b : all()) n += b->lines;
        return n;
    }
};

void LayOut(const Font& font, unsigned r, KeyRowBands& b) {
    for (unsigned k = 0; k < 10; ++k) {
        const Key& key = kRows[r][k];
        const int x = (kRowStart[r] * 8) + int(k) * kKeyWidth;
        const int centre = x + kKeyWidth / 2;
        const std::string legend = key.legend, symbol = key.symbol;
        // The large keys' two words go on whichever pair of lines has room.
        if (legend.size() == 1) {
            b.legend.add(font, {legend, kKeyCap, true, x}, centre);
        } else if (legend == "ENTER") {
            b.keyword.add(font, {legend, kKeyText}, centre);
        } else if (legend == "SYMBOL" || legend == "CAPS") {
            const uint8_t a = legend == "SYMBOL" ? kShiftedText : kKeyText;
            b.above.add(font, {legend, a}, centre);
            b.legend.add(font, {key.legend2, a}, centre);
        } else if (legend == "BREAK") {
            b.keyword.add(font, {legend, kKeyText}, centre);
            b.below.add(font, {key.legend2, kKeyText}, centre);
        }
        if (r == 0 && k < 8) {
            // Graphics mode: keys 1-7 give characters 1-7, key 8 the blank one.
            b.legend.add(font, {" ", kKeyText, true, x + 8, k < 7 ? int(k + 1) : 0}, centre);
        }
        if (!symbol.empty()) {
            // Beside the letter when it fits on the key, else a line lower.
            const bool glyph = r == 0;
            const int w = glyph ? 8 : int(font.textWidth(symbol));
            const int at = glyph ? x + 16 : x + 10;
            if (at + w <= x + kKeyWidth - (glyph ? 0 : 1))
                b.legend.add(font, {symbol, kShiftedText, glyph, at}, centre);
            else
                b.symbols.add(font, {symbol, kShiftedText}, centre);
        }
        // Two-word keywords of the number row stand one above the other.
        const std::string keyword = key.keyword;
        const size_t space = r == 0 ? keyword.find(' ') : std::string::npos;
        if (space == std::string::npos) {
            b.keyword.add(font, {keyword, kKeyText}, centre);
        } else {
            b.keyword.add(font, {keyword.substr(0, space), kKeyText}, centre);
            b.keyword.add(font, {keyword.substr(space + 1), kKeyText}, centre, 1);
        }
        const uint8_t aboveColour = r == 0 ? ColourNameAttribute(key.above) : kAboveText;
        b.above.add(font, {key.above, aboveColour}, centre);
        b.below.add(font, {key.below, kShiftedText}, centre);
    }
    for (Band* band : b.all()) band->layOut();
}

void Draw(Screen& screen, const Font& font, const Band& band, unsigned& row) {
    for (unsigned line = 0; line < band.lines; ++line, ++row) {
        for (const Band::Item& i : band.items) {
            if (i.line != line) continue;
            for (int c = i.x / 8; c <= (i.x + i.width - 1) / 8; ++c)
                screen.attribute(unsigned(c), row, i.label.attribute);
        }
        for (const Band::Item& i : band.items) {
            if (i.line != line) continue;
            if (i.label.fullGlyph)
                screen.glyph(i.x, int(row * 8),
                             i.label.graphic >= 0 ? GraphicsGlyph(unsigned(i.label.graphic))
                                                  : font.glyph[uint8_t(i.label.text[0])]);
            else
                screen.narrowText(font, i.x, int(row * 8), i.label.text);
        }
    }
}

bool Build(const std::vector<uint8_t>& rom, Screen& screen) {
    const Font font(rom);
    KeyRowBands rows[4];
    unsigned used = 1; // the title
    for (unsigned r = 0; r < 4; ++r) {
        LayOut(font, r, rows[r]);
        used += rows[r].lines();
    }
    if (used > 24) {
        std::fprintf(stderr, "keyboard_screen: the keyboard needs %u character rows\n", used);
        return false;
    }
    // Spare rows go between the title and the keys, then between the key rows.
    unsigned spare = 24 - used;
    unsigned gaps[5] = {};
    for (unsigned i = 0; spare; i = (i + 1) % 5, --spare) ++gaps[i];

    const std::string title = "48K Keyboard Layout";
    for (unsigned c = 0; c < 32; ++c) screen.attribute(c, 0, kTitle);
    const int titleX = (32 - int(title.size())) / 2 * 8;
    for (size_t i = 0; i < title.size(); ++i)
        screen.glyph(titleX + int(i) * 8, 0, font.glyph[uint8_t(title[i])]);

    unsigned row = 1 + gaps[0];
    for (unsigned r = 0; r < 4; ++r) {
        for (Band* band : rows[r].all()) Draw(screen, font, *band, row);
        row += r < 3 ? gaps[r + 1] : 0;
    }
    return true;
}

bool WriteText(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: keyboard_screen ROM0480.BIN OUTPUT.cpp [PICTURE.scr]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> rom;
    if (in) rom.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());

    std::string source = "// Generated by tools/keyboard_screen from the 48K ROM. Do not edit.\n"
                         "#include \"video/keyboard_help_screen.h\"\n\nnamespace quib {\n\n";
    Screen screen;
    if (rom.size() != kRomSize) {
        std::fprintf(stderr,
                     "keyboard_screen: warning: no 16384-byte 48K ROM at %s; "
                     "the program has no keyboard picture\n",
                     argv[1]);
        source += "const uint8_t* BuiltinKeyboardHelpScreen() {\n    return nullptr;\n}\n";
    } else if (!Build(rom, screen)) {
        return 1;
    } else {
        source += "namespace {\nconst uint8_t kPicture[6912] = {";
        for (unsigned i = 0; i < kScreenBytes; ++i) {
            char b[16];
            std::snprintf(b, sizeof b, "%s%u,", i % 24 ? "" : "\n    ", screen.bytes[i]);
            source += b;
        }
        source += "\n};\n} // namespace\n\nconst uint8_t* BuiltinKeyboardHelpScreen() {\n"
                  "    return kPicture;\n}\n";
        if (argc > 3 &&
            !WriteText(argv[3], std::string(screen.bytes.begin(), screen.bytes.end()))) {
            std::fprintf(stderr, "keyboard_screen: cannot write %s\n", argv[3]);
            return 1;
        }
    }
    source += "\n} // namespace quib\n";

    // Rewrite only on change, so nothing rebuilds needlessly.
    std::ifstream old(argv[2], std::ios::binary);
    if (old && std::string(std::istreambuf_iterator<char>(old), {}) == source) return 0;
    if (!WriteText(argv[2], source)) {
        std::fprintf(stderr, "keyboard_screen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
