// Symbol files as the assemblers and compilers write them, and labels in the
// disassembly of an assembled program.
#include "debug/disassembler.h"
#include "tests/debug/debug_rig.h"

namespace quib::test {
namespace {

TEST(Symbols, ReadsTheCommonListingFormats) {
    const char* text =
        "; a comment line\n"
        "start\t\tEQU 08000H\n"  // pasmo
        "loop: EQU 0x00008010\n" // sjasmplus --exp
        "_main                           = $8020 ; addr, public, , main, , main.c:4\n"
        "__data_head = $9000 ; const, public, def, , ,\n" // z88dk .map/.sym
        "music equ #C000\n"
        "sprite = 40000\r\n"
        "$A000 table\n"
        "9000 notalabel extra words\n"
        "bad = $10000\n"
        "= $8000\n";
    debug::SymbolTable t;
    // Seven of the eleven lines are expected to be taken. The comment, the number followed by
    // extra words, the value $10000 (one bit too wide) and the nameless line are skipped. EQU,
    // equ, =, the value-first form, the $, 0x, # and H notations, decimal numbers and a CRLF
    // ending are all read.
    EXPECT_EQ(debug::ReadSymbols(text, t), 7u);
    const struct {
        const char* name;
        uint16_t value;
    } expected[] = {{"start", 0x8000},       {"LOOP", 0x8010},  {"_main", 0x8020},
                    {"__data_head", 0x9000}, {"music", 0xC000}, {"sprite", 40000},
                    {"table", 0xA000}};
    // value_or(0) turns a missing name into a failed comparison instead of dereferencing an empty
    // optional. LOOP is looked up in capitals although the listing writes loop, so lookup is
    // expected to ignore case.
    for (const auto& e : expected) EXPECT_EQ(t.valueOf(e.name).value_or(0), e.value) << e.name;
    EXPECT_FALSE(t.valueOf("bad"));
    // ASSERT stops the test here, so the next line never dereferences a null name.
    ASSERT_NE(t.nameOf(0x8020), nullptr);
    EXPECT_EQ(*t.nameOf(0x8020), "_main");
}

TEST(Symbols, AddressesTakeLabelsOrNumbers) {
    debug::SymbolTable t;
    t.add("start", 0x8000);
    uint16_t v = 0;
    const struct {
        const char* text;
        bool ok;
        uint16_t value;
    } cases[] = {{"start", true, 0x8000}, {" START ", true, 0x8000}, {"$4000", true, 0x4000},
                 {"#4000", true, 0x4000}, {"0x4000", true, 0x4000},  {"4000h", true, 0x4000},
                 {"16384", true, 16384},  {"65536", false, 0},       {"nowhere", false, 0},
                 {"", false, 0}};
    // The value is compared only after a successful parse. 65536 is one past the 16-bit range and
    // is refused.
    for (const auto& c : cases) {
        EXPECT_EQ(debug::ParseAddress(c.text, &t, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Symbols, TheAssembledProgramsLabelsShowInItsDisassembly) {
    DebugRig rig(Model48K);
    auto read = [&](uint16_t a) { return rig.peek(a); };
    const debug::SymbolTable* s = &rig.dbg->symbols;
    EXPECT_EQ(debug::Disassemble(read, rig.label("s_call"), s).text, "CALL short_sub");
    EXPECT_EQ(debug::Disassemble(read, rig.label("s_long"), s).text, "CALL long_sub");
    EXPECT_EQ(debug::Disassemble(read, rig.label("s_djnz"), s).text, "DJNZ s_djnz");
    // Two bytes before l_ret sits the JR NZ, whose target is shown as the label l_loop.
    EXPECT_EQ(debug::Disassemble(read, rig.label("l_ret") - 2, s).text, "JR NZ,l_loop");
    EXPECT_EQ(debug::Disassemble(read, 0x0001, s).text, "JP start");
}

} // namespace
} // namespace quib::test
