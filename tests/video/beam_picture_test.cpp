// The picture as the beam draws it. Our own Z80 programs (programs/
// beam_writes.asm, assembled by the build) write screen bytes and border
// colours at chosen T-states of the frame, counted from the first T-state of
// the interrupt, on every timing class, early and late. The expected picture
// comes from a model of the ULA timing document written here: its fetch,
// contention and border figures, not the emulator's tables.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/z80.h"
#include "tests/machine_rigs.h"
#include "tests/video/video_fixture.h"
#include "video/border.h"
#include "video/render_screen.h"

namespace quib::test {
namespace {

// Entry points of the assembled programs (their org lines).
constexpr uint16_t kScreenWrite = 0x8000;    // LD (HL),A
constexpr uint16_t kBorderOut = 0x8010;      // OUT (C),A
constexpr uint16_t kMulticolour224 = 0x8020; // 8 stores, 224 T-states apart
constexpr uint16_t kMulticolour228 = 0x8040; // 8 stores, 228 T-states apart

// ---- The model -----------------------------------------------------------

// One timing class as the document gives it, for an early machine.
struct ClassModel {
    const char* name;
    MachineModel model;
    uint32_t line;                     // T-states per line (1.1)
    uint32_t fetch;                    // bitmap of column 0, row 0 (5.1)
    std::optional<uint32_t> contended; // first contended T-state (2.2)
    std::array<uint8_t, 8> delays;     // from there, per T-state of a group
    bool ulaPortWaits;                 // I/O to the ULA's port: N:1, C:3 (3.1)
    uint32_t borderLast;               // an OUT's last T-state up to this changes the
                                       // border at the paper's first byte (5.2, 5.3)
    uint32_t borderStep;               // T-states per border chunk
    bool hasLate;
};

constexpr std::array<uint8_t, 8> kUla = {6, 5, 4, 3, 2, 1, 0, 0};
constexpr std::array<uint8_t, 8> kGateArray = {1, 0, 7, 6, 5, 4, 3, 2};

// The +2A/+3 border and the Pentagon's paper position are not documented:
// these are the values the emulator chose (the 128's border window moved by
// the gate array's 3 T-states later fetch; the Pentagon's first displayed
// byte at 17988 as in common use, fetched and latched as on the 48K).
const ClassModel kClasses[] = {
    {"48K", Model48K, 224, 14338, 14335, kUla, true, 14342, 4, true},
    {"128", Model128, 228, 14364, 14361, kUla, true, 14368, 4, true},
    {"+3", ModelPlus3, 228, 14367, 14365, kGateArray, false, 14371, 4, false},
    {"Pentagon", ModelPentagon, 224, 17990, std::nullopt, {}, false, 17994, 1, false},
};

// A class as run: early or late (every ULA figure one T-state later).
struct Timing {
    ClassModel c;
    bool late;
    bool contention;

    std::string name() const {
        return std::string(c.name) + (late ? " late" : " early") +
               (contention ? "" : ", no contention");
    }
    uint32_t shift() const { return late ? 1 : 0; }
    // 2.2: the wait of a contended access starting at T-state t.
    uint32_t delay(uint32_t t) const {
        if (!contention || !c.contended) return 0;
        const uint32_t first = *c.contended + shift();
        if (t < first) return 0;
        const uint32_t row = (t - first) / c.line, pos = (t - first) % c.line;
        return row < 192 && pos < 128 ? c.delays[pos % 8] : 0;
    }
    // 5.1: when the bitmap (or attribute) of column `column` of pixel row y is fetched.
    uint32_t fetchTime(uint32_t y, uint32_t column, bool attribute) const {
        return c.fetch + shift() + y * c.line + 8 * (column / 2) + 2 * (column % 2) +
               (attribute ? 1 : 0);
    }
    // LD (HL),A from T-state s: the opcode fetch from bank 2, then the write
    // cycle, which reaches memory in its T2.
    uint32_t screenWriteLands(uint32_t s) const {
        const uint32_t t1 = s + 4;
        return t1 + delay(t1) + 1;
    }
    // OUT (C),A to 0x00FE from T-state s: two opcode fetches, then the I/O
    // cycle; its last T-state.
    uint32_t borderOutLast(uint32_t s) const {
        const uint32_t io = s + 8;
        if (!c.ulaPortWaits || !contention) return io + 3;
        return io + 3 + delay(io + 1);
    }
    // 5.2, 5.3: the border chunk x (in chunks from the paper's left edge) of
    // line y (from the first paper line) shows an OUT whose last T-state is at
    // most this.
    int64_t borderDeadline(int32_t y, int32_t x) const {
        return int64_t(c.borderLast + shift()) + int64_t(y) * c.line + int64_t(x) * c.borderStep;
    }
};

std::vector<Timing> AllTimings(bool contention = true) {
    std::vector<Timing> all;
    for (const ClassModel& c : kClasses) {
        all.push_back({c, false, contention});
        if (c.hasLate) all.push_back({c, true, contention});
    }
    return all;
}

uint16_t BitmapAddress(uint32_t y, uint32_t column) {
    return uint16_t(0x4000 + ((y & 0xC0) << 5) + ((y & 7) << 8) + ((y & 0x38) << 2) + column);
}
uint16_t AttributeAddress(uint32_t y, uint32_t column) {
    return uint16_t(0x5800 + 32 * (y / 8) + column);
}
// Colour number of an attribute's paper and ink (BRIGHT x 8 + colour).
unsigned Paper(uint8_t a) {
    return ((a >> 3) & 7) | ((a & 0x40) ? 8 : 0);
}
unsigned Ink(uint8_t a) {
    return (a & 7) | ((a & 0x40) ? 8 : 0);
}

// ---- The machine ---------------------------------------------------------

std::vector<uint8_t> Programs() {
    std::ifstream in(BEAM_PROGRAMS, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct BeamRig : Spectrum {
    Timing timing;

    explicit BeamRig(const Timing& t) : Spectrum(t.c.model), timing(t) {
        SetLateTiming(*m, t.late);
        SelectHandlerSet(*m, t.contention);
        m->bHighColor = true;
        const std::vector<uint8_t> code = Programs();
        EXPECT_GT(code.size(), 0x40u) << "the assembled programs at " << BEAM_PROGRAMS;
        for (size_t i = 0; i < code.size(); ++i)
            m->memory.map.writeByte(uint16_t(0x8000 + i), code[i]);
        for (uint32_t i = 0; i < kScreenBytes; ++i) m->displayedScreen()[i] = 0;
    }
    // Runs `entry` from T-state `start` to the frame's end.
    void run(uint16_t entry, uint32_t start) {
        m->cpu.PC = entry;
        m->cpu.IFF1 = m->cpu.IFF2 = 0;
        m->cpu.halted = 0;
        m->cpu.tstate = start;
        RunFrame(*m);
    }
    // The picture's paper: colour number of the first pixel of cell (y, column).
    unsigned paperPixel(uint32_t y, uint32_t column) {
        Canvas canvas(FrameLayout::Window, PixelFormat8);
        RenderScreen(canvas.bitmap, m->snapshot.pixels.data(), m->snapshot.attributes.data(), true,
                     m->bHighColor);
        return canvas.at(8 * column, y) - 10;
    }
};

// ---- Paper ---------------------------------------------------------------

struct PaperCase {
    uint32_t y, column;
    bool attribute;
    const char* what;
};

const PaperCase kPaperCases[] = {
    {0, 0, false, "first cell of the first row, bitmap"},
    {0, 0, true, "first cell of the first row, attribute"},
    {0, 1, false, "second byte of the first pair, bitmap"},
    {0, 1, true, "second byte of the first pair, attribute"},
    {0, 31, false, "last cell of the row, bitmap"},
    {0, 31, true, "last cell of the row, attribute"},
    {95, 16, true, "a middle row, first byte of a pair"},
    {191, 30, false, "last row, first byte of the last pair"},
    {191, 31, true, "last row, last cell, attribute"},
};

// Old and new bytes: a bitmap byte turns its cell from paper to ink; an
// attribute byte changes the paper colour of a blank cell.
constexpr uint8_t kOldAttribute = 0x0A, kNewAttribute = 0x62; // paper 1 ink 2 / bright paper 4
constexpr uint8_t kNewBitmap = 0xFF;

// Writes one byte from `start` and checks the picture against the model:
// shown this frame when it reached memory before the byte's fetch; next
// frame in any case.
void CheckPaperWrite(const Timing& t, const PaperCase& c, uint32_t start) {
    SCOPED_TRACE(t.name() + ": " + c.what + ", program started at T-state " +
                 std::to_string(start));
    BeamRig rig(t);
    const uint16_t address =
        c.attribute ? AttributeAddress(c.y, c.column) : BitmapAddress(c.y, c.column);
    for (uint32_t col = 0; col < 32; ++col)
        rig.m->displayedScreen()[6144 + 32 * (c.y / 8) + col] = kOldAttribute;
    rig.m->cpu.HL = address;
    rig.m->cpu.setA(c.attribute ? kNewAttribute : kNewBitmap);
    rig.run(kScreenWrite, start);

    const uint32_t lands = t.screenWriteLands(start);
    const bool shown = lands < t.fetchTime(c.y, c.column, c.attribute);
    const unsigned oldColour = Paper(kOldAttribute);
    const unsigned newColour = c.attribute ? Paper(kNewAttribute) : Ink(kOldAttribute);
    EXPECT_EQ(rig.paperPixel(c.y, c.column), shown ? newColour : oldColour)
        << "write lands at " << lands << ", fetch at " << t.fetchTime(c.y, c.column, c.attribute);
    rig.frame();
    EXPECT_EQ(rig.paperPixel(c.y, c.column), newColour) << "next frame";
}

TEST(BeamPicture, AByteShowsWhenItReachesMemoryBeforeItsFetch) {
    // Without contention a write lands exactly where it is aimed: the last
    // T-state before the fetch, and the fetch's own T-state.
    for (const Timing& t : AllTimings(false))
        for (const PaperCase& c : kPaperCases)
            for (int32_t off : {-1, 0}) {
                const uint32_t fetch = t.fetchTime(c.y, c.column, c.attribute);
                CheckPaperWrite(t, c, uint32_t(int32_t(fetch) + off) - 5);
            }
}

TEST(BeamPicture, ContendedWritesAroundTheFetches) {
    // Every start T-state from 12 before the fetch to 4 after: the wait
    // decides where the write lands.
    for (const Timing& t : AllTimings(true))
        for (const PaperCase& c : kPaperCases) {
            const uint32_t fetch = t.fetchTime(c.y, c.column, c.attribute);
            for (uint32_t start = fetch - 17; start < fetch; ++start) CheckPaperWrite(t, c, start);
        }
}

// A switch to the other screen bank takes effect for the fetches after it.
TEST(BeamPicture, ShadowScreenSwitchMidFrame) {
    for (const Timing& t : AllTimings(false)) {
        if (t.c.model < Model128) continue;
        SCOPED_TRACE(t.name());
        BeamRig rig(t);
        uint8_t* shadow = rig.m->memory.store.bytes.data() + kShadowScreenOffset;
        for (uint32_t i = 0; i < 6144; ++i) shadow[i] = 0xFF;
        for (uint32_t i = 6144; i < kScreenBytes; ++i) shadow[i] = kOldAttribute;
        for (uint32_t i = 6144; i < kScreenBytes; ++i) rig.m->displayedScreen()[i] = kOldAttribute;
        // OUT (C),A to 0x7FFD from a start that lands between rows 99 and 100.
        const uint32_t start = t.fetchTime(100, 0, false) - 60;
        rig.m->cpu.BC = 0x7FFD;
        rig.m->cpu.setA(0x08);
        rig.run(kBorderOut, start);
        EXPECT_EQ(rig.paperPixel(99, 31), Paper(kOldAttribute)) << "normal screen above";
        EXPECT_EQ(rig.paperPixel(100, 0), Ink(kOldAttribute)) << "shadow screen below";
    }
}

// ---- 8x1 colour ----------------------------------------------------------

TEST(BeamPicture, OneAttributeRewrittenEveryLineGivesEightColoursInACell) {
    constexpr uint32_t kRow = 10, kColumn = 5;
    constexpr uint8_t kInitial = 0x07;
    for (const Timing& t : AllTimings(true)) {
        SCOPED_TRACE(t.name());
        BeamRig rig(t);
        std::array<uint8_t, 8> colours;
        for (uint8_t k = 0; k < 8; ++k) colours[k] = uint8_t(0x40 | k << 3);
        rig.poke(0x9000, {colours[0], colours[1], colours[2], colours[3], colours[4], colours[5],
                          colours[6], colours[7]});
        rig.m->displayedScreen()[6144 + 32 * kRow + kColumn] = kInitial;
        rig.m->cpu.HL = AttributeAddress(8 * kRow, kColumn);
        rig.m->cpu.DE = 0x9000;

        // Each store lands 48 T-states before the fetch of its line, where
        // nothing is contended; the program's loop takes one line.
        const uint32_t firstFetch = t.fetchTime(8 * kRow, kColumn, true);
        const uint32_t start = firstFetch - 48 - 19;
        std::array<uint32_t, 8> lands;
        for (uint32_t k = 0; k < 8; ++k) {
            const uint32_t t1 = start + 18 + k * t.c.line;
            ASSERT_EQ(t.delay(t1), 0u) << "store " << k << " would wait";
            lands[k] = t1 + 1;
        }
        rig.run(t.c.line == 224 ? kMulticolour224 : kMulticolour228, start);

        std::set<unsigned> seen;
        for (uint32_t line = 0; line < 8; ++line) {
            const uint32_t fetch = t.fetchTime(8 * kRow + line, kColumn, true);
            uint8_t expected = kInitial;
            for (uint32_t k = 0; k < 8; ++k)
                if (lands[k] < fetch) expected = colours[k];
            const unsigned shown = rig.paperPixel(8 * kRow + line, kColumn);
            EXPECT_EQ(shown, Paper(expected)) << "pixel line " << line;
            seen.insert(shown);
        }
        EXPECT_EQ(seen.size(), 8u);
        // Its neighbours keep their colour.
        EXPECT_EQ(rig.paperPixel(8 * kRow, kColumn + 1), 0u);

        // One attribute per character row: the row shows what its last line fetched.
        rig.m->bHighColor = false;
        rig.m->displayedScreen()[6144 + 32 * kRow + kColumn] = kInitial;
        rig.m->cpu.DE = 0x9000;
        rig.run(t.c.line == 224 ? kMulticolour224 : kMulticolour228, start);
        for (uint32_t line = 0; line < 8; ++line)
            EXPECT_EQ(rig.paperPixel(8 * kRow + line, kColumn), Paper(colours[7])) << line;
    }
}

// ---- Border --------------------------------------------------------------

struct BorderCase {
    int32_t y, x; // the chunk aimed at: line from the paper's top, chunk from its left
    const char* what;
};

// Chunks are counted in the class's own step, so "right of the paper" is
// given as -2 here and worked out per class.
constexpr int32_t kRightOfPaper = -2;
const BorderCase kBorderCases[] = {
    {-1, 0, "the line above the paper, over its left edge"},
    {0, -1, "left of the paper's first line"},
    {0, kRightOfPaper, "right of the paper's first line"},
    {191, kRightOfPaper, "right of the paper's last line"},
    {192, -1, "the line below the paper, left of its edge"},
    {192, 0, "the line below the paper, under its left edge"},
};

struct BorderView {
    Timing t;
    Canvas canvas{FrameLayout::FullScreen, PixelFormat8};

    int32_t chunks() const { return int32_t(128 / t.c.borderStep); } // across the paper
    int32_t side() const { return int32_t(16 / t.c.borderStep); }
    bool visible(int32_t y, int32_t x) const {
        if (y < -24 || y >= 216 || x < -side() || x >= chunks() + side()) return false;
        return !(y >= 0 && y < 192 && x >= 0 && x < chunks());
    }
    // The palette index of chunk (y, x): its last host byte, clear of the corners.
    uint8_t at(int32_t y, int32_t x) const {
        const int32_t bytes = int32_t(t.c.borderStep) * 4;
        return uint8_t(canvas.at(uint32_t(64 + bytes * x + bytes - 1), uint32_t(48 + 2 * y)));
    }
};

TEST(BeamPicture, BorderChunksEitherSideOfThePaperEdges) {
    constexpr uint8_t kOld = 1, kNew = 6;
    for (const Timing& t : AllTimings(true))
        for (const BorderCase& c : kBorderCases) {
            BorderView view{t};
            const int32_t x0 = c.x == kRightOfPaper ? view.chunks() : c.x;
            const int64_t deadline = t.borderDeadline(c.y, x0);
            // Starts whose OUT ends from 6 T-states before the chunk's
            // deadline to 5 after it.
            for (int64_t last = deadline - 6; last <= deadline + 5; ++last) {
                const uint32_t start = uint32_t(last - 11);
                SCOPED_TRACE(t.name() + ": " + c.what + ", program started at T-state " +
                             std::to_string(start));
                BeamRig rig(t);
                rig.m->video.border = BorderChangeList{};
                rig.m->video.border.colour[0] = uint8_t(10 + kOld);
                rig.m->cpu.BC = 0x00FE;
                rig.m->cpu.setA(kNew);
                rig.run(kBorderOut, start);
                RenderBorder(view.canvas.bitmap, rig.m->video, rig.m->timing, false);

                const uint32_t outLast = t.borderOutLast(start);
                for (int32_t y = c.y - 1; y <= c.y + 1; ++y)
                    for (int32_t x = x0 - 3; x <= x0 + 3; ++x) {
                        if (!view.visible(y, x)) continue;
                        const bool changed = outLast <= t.borderDeadline(y, x);
                        EXPECT_EQ(view.at(y, x), 10 + (changed ? kNew : kOld))
                            << "chunk " << x << " of line " << y << "; the OUT ends at " << outLast
                            << ", the chunk's deadline " << t.borderDeadline(y, x);
                    }
            }
        }
}

// ---- Late timing ---------------------------------------------------------

TEST(BeamPicture, LateTimingMovesTheUlaOfThe48KAnd128Only) {
    for (const ClassModel& c : kClasses) {
        Spectrum early(c.model), late(c.model);
        SetLateTiming(*late.m, true);
        const uint32_t by = c.hasLate ? 1 : 0;
        EXPECT_EQ(late.m->timing.pictureFetchT, early.m->timing.pictureFetchT + by) << c.name;
        EXPECT_EQ(late.m->timing.borderLatchT, early.m->timing.borderLatchT + by) << c.name;
        EXPECT_EQ(late.m->timing.firstContendedT, early.m->timing.firstContendedT + by) << c.name;
        EXPECT_EQ(late.m->timing.firstFetchT, early.m->timing.firstFetchT + (c.contended ? by : 0))
            << c.name;
        EXPECT_EQ(late.m->timing.intLength, early.m->timing.intLength) << c.name;
        // The contention table moved with it, and a reset keeps the choice.
        if (c.contended) {
            EXPECT_EQ(late.m->contention[*c.contended + by], c.delays[0]) << c.name;
        }
        ResetMachine(*late.m);
        EXPECT_EQ(late.m->timing.pictureFetchT, early.m->timing.pictureFetchT + by) << c.name;
    }
}

} // namespace
} // namespace quib::test
