// Breakpoints typed as text, as the debugger window keeps them.
#include <gtest/gtest.h>

#include "debug/breakpoint_text.h"
#include "tests/machine_rigs.h"

namespace quib::test {
namespace {

using debug::BreakKind;

TEST(BreakpointSpec, ReadsEveryKind) {
    auto m = ResetOnly(Model128);
    debug::SymbolTable symbols;
    // The symbol lets a bare name stand for its address, as in "player if A == 3", and also be
    // read through parentheses inside a condition, as in "(player) != 0".
    symbols.add("player", 0x9000);
    // Each row holds the fields the parser must fill for its text; where the text names no page,
    // mask or count, the row expects page -1, mask 0xFFFF and a count of 1.
    const struct {
        const char* text;
        BreakKind kind;
        uint16_t address, last;
        int page;
        uint16_t port, mask;
        uint32_t tstate, count;
        const char* condition;
    } cases[] = {
        {"$8000", BreakKind::Execute, 0x8000, 0x8000, -1, 0, 0xFFFF, 0, 1, ""},
        {"exec bank 5 0xC000", BreakKind::Execute, 0xC000, 0xC000, 5, 0, 0xFFFF, 0, 1, ""},
        {"rom 1 $0038 count 3", BreakKind::Execute, 0x38, 0x38, 11, 0, 0xFFFF, 0, 3, ""},
        {"player if A == 3", BreakKind::Execute, 0x9000, 0x9000, -1, 0, 0xFFFF, 0, 1, "A == 3"},
        {"read $4000-$57FF", BreakKind::Read, 0x4000, 0x57FF, -1, 0, 0xFFFF, 0, 1, ""},
        {"write bank 7 $C000-$DAFF", BreakKind::Write, 0xC000, 0xDAFF, 7, 0, 0xFFFF, 0, 1, ""},
        {"out $7FFD mask $8002", BreakKind::PortWrite, 0, 0, -1, 0x7FFD, 0x8002, 0, 1, ""},
        {"in 254 mask 1 if (player) != 0", BreakKind::PortRead, 0, 0, -1, 254, 1, 0, 1,
         "(player) != 0"},
        {"int count 50", BreakKind::Interrupt, 0, 0, -1, 0, 0xFFFF, 0, 50, ""},
        {"t 14336", BreakKind::TState, 0, 0, -1, 0, 0xFFFF, 14336, 1, ""},
    };
    for (const auto& c : cases) {
        debug::Breakpoint bp;
        std::string error;
        // The error text is printed only when parsing fails, to show why.
        ASSERT_TRUE(debug::ParseBreakpoint(*m, symbols, c.text, bp, error))
            << c.text << ": " << error;
        EXPECT_EQ(bp.kind, c.kind) << c.text;
        EXPECT_EQ(bp.address, c.address) << c.text;
        EXPECT_EQ(bp.last, c.last) << c.text;
        EXPECT_EQ(bp.page, c.page) << c.text;
        EXPECT_EQ(bp.port, c.port) << c.text;
        EXPECT_EQ(bp.mask, c.mask) << c.text;
        EXPECT_EQ(bp.tstate, c.tstate) << c.text;
        EXPECT_EQ(bp.hitCount, c.count) << c.text;
        EXPECT_EQ(bp.condition, c.condition) << c.text;
    }
    // Each of these must be rejected and leave a message: empty text, a kind with no address, a
    // page the 128 does not name, an unknown symbol, trailing words, a port write with no port, a
    // non-numeric T-state, an unfinished condition and a zero count.
    for (const char* bad : {"", "read", "bank 9 $8000", "rom 2 $0000", "nowhere", "$8000 extra",
                            "out", "t x", "$8000 if A ==", "count 0 $8000"}) {
        debug::Breakpoint bp;
        std::string error;
        EXPECT_FALSE(debug::ParseBreakpoint(*m, symbols, bad, bp, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

} // namespace
} // namespace quib::test
