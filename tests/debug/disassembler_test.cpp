// The disassembler against a table written from the published Z80 opcode
// tables (documented and undocumented), not from the disassembler's own
// output: every page, the index forms, the DD CB / FD CB forms with their
// register copies, ED holes and ignored prefixes.
#include <gtest/gtest.h>

#include <vector>

#include "debug/disassembler.h"

namespace quib::debug {
namespace {

// Each entry pairs an instruction's complete byte sequence with the exact text the disassembler
// must print for it. The test's failure message reads bytes[0], so no entry may be empty.
struct Case {
    std::vector<uint8_t> bytes;
    const char* text;
};

// Serves a byte vector to Disassemble as if it sat at `address`, 0x8000 by default, so that
// relative targets and addresses in the table come out fixed. A null symbol table leaves every
// address as a number.
Disassembly At(const std::vector<uint8_t>& bytes, uint16_t address = 0x8000,
               const SymbolTable* symbols = nullptr) {
    return Disassemble(
        [&](uint16_t a) {
            // The subtraction wraps in 16 bits, so a read below `address` gives a huge index and
            // falls into the zero branch, as does a read past the vector's end. A decoder that
            // looks further than the listed bytes therefore sees zeros rather than stray data.
            const uint16_t i = uint16_t(a - address);
            return i < bytes.size() ? bytes[i] : uint8_t(0);
        },
        address, symbols);
}

// Relative targets are worked from the 0x8000 base plus the instruction's two bytes. For example,
// DJNZ $FE gives 0x8002 - 2 = 0x8000, JR $05 gives 0x8007, and JR NZ,$80 gives 0x8002 - 128 =
// 0x7F82. Displacements are shown signed, so FB prints as -$05 and 80 prints as -$80.
const Case kCases[] = {
    // Unprefixed.
    {{0x00}, "NOP"},
    {{0x01, 0x34, 0x12}, "LD BC,$1234"},
    {{0x02}, "LD (BC),A"},
    {{0x08}, "EX AF,AF'"},
    {{0x09}, "ADD HL,BC"},
    {{0x0A}, "LD A,(BC)"},
    {{0x10, 0xFE}, "DJNZ $8000"},
    {{0x18, 0x05}, "JR $8007"},
    {{0x20, 0x80}, "JR NZ,$7F82"},
    {{0x38, 0x00}, "JR C,$8002"},
    {{0x22, 0x00, 0x40}, "LD ($4000),HL"},
    {{0x2A, 0x00, 0x40}, "LD HL,($4000)"},
    {{0x27}, "DAA"},
    {{0x2F}, "CPL"},
    {{0x32, 0x78, 0x56}, "LD ($5678),A"},
    {{0x34}, "INC (HL)"},
    {{0x36, 0x7F}, "LD (HL),$7F"},
    {{0x37}, "SCF"},
    {{0x3A, 0x78, 0x56}, "LD A,($5678)"},
    {{0x3B}, "DEC SP"},
    {{0x3F}, "CCF"},
    {{0x40}, "LD B,B"},
    {{0x46}, "LD B,(HL)"},
    {{0x70}, "LD (HL),B"},
    {{0x76}, "HALT"},
    {{0x7F}, "LD A,A"},
    {{0x86}, "ADD A,(HL)"},
    {{0x8F}, "ADC A,A"},
    {{0x90}, "SUB B"},
    {{0x9C}, "SBC A,H"},
    {{0xA5}, "AND L"},
    {{0xAF}, "XOR A"},
    {{0xB1}, "OR C"},
    {{0xBE}, "CP (HL)"},
    {{0xC0}, "RET NZ"},
    {{0xC1}, "POP BC"},
    {{0xC2, 0x00, 0x90}, "JP NZ,$9000"},
    {{0xC3, 0x00, 0x90}, "JP $9000"},
    {{0xC4, 0x00, 0x90}, "CALL NZ,$9000"},
    {{0xC5}, "PUSH BC"},
    {{0xC6, 0x10}, "ADD A,$10"},
    {{0xC7}, "RST $00"},
    {{0xC9}, "RET"},
    {{0xCD, 0x00, 0x90}, "CALL $9000"},
    {{0xCE, 0x01}, "ADC A,$01"},
    {{0xD3, 0xFE}, "OUT ($FE),A"},
    {{0xD6, 0x02}, "SUB $02"},
    {{0xD9}, "EXX"},
    {{0xDB, 0xFE}, "IN A,($FE)"},
    {{0xDE, 0x03}, "SBC A,$03"},
    {{0xE3}, "EX (SP),HL"},
    {{0xE6, 0x0F}, "AND $0F"},
    {{0xE9}, "JP (HL)"},
    {{0xEA, 0x00, 0x90}, "JP PE,$9000"},
    {{0xEB}, "EX DE,HL"},
    {{0xEE, 0xFF}, "XOR $FF"},
    {{0xF1}, "POP AF"},
    {{0xF3}, "DI"},
    {{0xF5}, "PUSH AF"},
    {{0xF6, 0x80}, "OR $80"},
    {{0xF9}, "LD SP,HL"},
    {{0xFB}, "EI"},
    {{0xFC, 0x00, 0x90}, "CALL M,$9000"},
    {{0xFE, 0x20}, "CP $20"},
    {{0xFF}, "RST $38"},
    // CB page, SLL included.
    {{0xCB, 0x00}, "RLC B"},
    {{0xCB, 0x0E}, "RRC (HL)"},
    {{0xCB, 0x17}, "RL A"},
    {{0xCB, 0x19}, "RR C"},
    {{0xCB, 0x22}, "SLA D"},
    {{0xCB, 0x2B}, "SRA E"},
    {{0xCB, 0x34}, "SLL H"},
    {{0xCB, 0x3D}, "SRL L"},
    {{0xCB, 0x46}, "BIT 0,(HL)"},
    {{0xCB, 0x7F}, "BIT 7,A"},
    {{0xCB, 0x90}, "RES 2,B"},
    {{0xCB, 0xFE}, "SET 7,(HL)"},
    // ED page, the undocumented duplicates and holes.
    {{0xED, 0x40}, "IN B,(C)"},
    {{0xED, 0x70}, "IN (C)"},
    {{0xED, 0x71}, "OUT (C),0"},
    {{0xED, 0x79}, "OUT (C),A"},
    {{0xED, 0x42}, "SBC HL,BC"},
    {{0xED, 0x7A}, "ADC HL,SP"},
    {{0xED, 0x43, 0x00, 0x50}, "LD ($5000),BC"},
    {{0xED, 0x6B, 0x00, 0x50}, "LD HL,($5000)"},
    {{0xED, 0x7B, 0x00, 0x50}, "LD SP,($5000)"},
    {{0xED, 0x44}, "NEG"},
    {{0xED, 0x4C}, "NEG"},
    {{0xED, 0x7C}, "NEG"},
    {{0xED, 0x45}, "RETN"},
    {{0xED, 0x4D}, "RETI"},
    {{0xED, 0x55}, "RETN"},
    {{0xED, 0x46}, "IM 0"},
    {{0xED, 0x4E}, "IM 0"},
    {{0xED, 0x56}, "IM 1"},
    {{0xED, 0x5E}, "IM 2"},
    {{0xED, 0x66}, "IM 0"},
    {{0xED, 0x76}, "IM 1"},
    {{0xED, 0x7E}, "IM 2"},
    {{0xED, 0x47}, "LD I,A"},
    {{0xED, 0x4F}, "LD R,A"},
    {{0xED, 0x57}, "LD A,I"},
    {{0xED, 0x5F}, "LD A,R"},
    {{0xED, 0x67}, "RRD"},
    {{0xED, 0x6F}, "RLD"},
    {{0xED, 0x77}, "NOP"},
    {{0xED, 0x7F}, "NOP"},
    {{0xED, 0xA0}, "LDI"},
    {{0xED, 0xA1}, "CPI"},
    {{0xED, 0xA2}, "INI"},
    {{0xED, 0xA3}, "OUTI"},
    {{0xED, 0xA8}, "LDD"},
    {{0xED, 0xAB}, "OUTD"},
    {{0xED, 0xB0}, "LDIR"},
    {{0xED, 0xB1}, "CPIR"},
    {{0xED, 0xB2}, "INIR"},
    {{0xED, 0xB3}, "OTIR"},
    {{0xED, 0xB8}, "LDDR"},
    {{0xED, 0xB9}, "CPDR"},
    {{0xED, 0xBA}, "INDR"},
    {{0xED, 0xBB}, "OTDR"},
    {{0xED, 0x00}, "NOP"},
    {{0xED, 0x3F}, "NOP"},
    {{0xED, 0x80}, "NOP"},
    {{0xED, 0xA4}, "NOP"},
    {{0xED, 0xBF}, "NOP"},
    {{0xED, 0xC0}, "NOP"},
    {{0xED, 0xFF}, "NOP"},
    // Index registers.
    {{0xDD, 0x21, 0x00, 0x60}, "LD IX,$6000"},
    {{0xFD, 0x21, 0x3A, 0x5C}, "LD IY,$5C3A"},
    {{0xDD, 0x09}, "ADD IX,BC"},
    {{0xDD, 0x29}, "ADD IX,IX"},
    {{0xFD, 0x39}, "ADD IY,SP"},
    {{0xDD, 0x22, 0x00, 0x70}, "LD ($7000),IX"},
    {{0xFD, 0x2A, 0x00, 0x70}, "LD IY,($7000)"},
    {{0xDD, 0x23}, "INC IX"},
    {{0xFD, 0x2B}, "DEC IY"},
    {{0xDD, 0x24}, "INC IXH"},
    {{0xDD, 0x2D}, "DEC IXL"},
    {{0xFD, 0x26, 0x12}, "LD IYH,$12"},
    {{0xDD, 0x34, 0x05}, "INC (IX+$05)"},
    {{0xFD, 0x35, 0xFB}, "DEC (IY-$05)"},
    {{0xDD, 0x36, 0x80, 0x99}, "LD (IX-$80),$99"},
    {{0xDD, 0x44}, "LD B,IXH"},
    {{0xFD, 0x4D}, "LD C,IYL"},
    {{0xDD, 0x64}, "LD IXH,IXH"},
    {{0xDD, 0x65}, "LD IXH,IXL"},
    {{0xDD, 0x66, 0x01}, "LD H,(IX+$01)"},
    {{0xFD, 0x6E, 0x7F}, "LD L,(IY+$7F)"},
    {{0xDD, 0x74, 0x02}, "LD (IX+$02),H"},
    {{0xDD, 0x77, 0x00}, "LD (IX+$00),A"},
    {{0xDD, 0x7C}, "LD A,IXH"},
    {{0xDD, 0x84}, "ADD A,IXH"},
    {{0xFD, 0x96, 0x03}, "SUB (IY+$03)"},
    {{0xDD, 0xBD}, "CP IXL"},
    {{0xDD, 0xE1}, "POP IX"},
    {{0xFD, 0xE5}, "PUSH IY"},
    {{0xDD, 0xE3}, "EX (SP),IX"},
    {{0xDD, 0xE9}, "JP (IX)"},
    {{0xFD, 0xF9}, "LD SP,IY"},
    // A prefix on an instruction without HL: the instruction, one byte longer.
    {{0xDD, 0x00}, "NOP"},
    {{0xDD, 0x3E, 0x05}, "LD A,$05"},
    {{0xFD, 0xEB}, "EX DE,HL"},
    {{0xDD, 0x76}, "HALT"},
    {{0xDD, 0xED, 0x44}, "NOP"}, // the first prefix alone
    {{0xFD, 0xDD, 0x21}, "NOP"},
    // DD CB d op: the displacement before the opcode; register copies.
    {{0xDD, 0xCB, 0x05, 0x06}, "RLC (IX+$05)"},
    {{0xDD, 0xCB, 0x05, 0x00}, "RLC (IX+$05),B"},
    {{0xFD, 0xCB, 0xFE, 0x1F}, "RR (IY-$02),A"},
    {{0xDD, 0xCB, 0x10, 0x36}, "SLL (IX+$10)"},
    {{0xDD, 0xCB, 0x10, 0x37}, "SLL (IX+$10),A"},
    {{0xDD, 0xCB, 0x01, 0x46}, "BIT 0,(IX+$01)"},
    {{0xDD, 0xCB, 0x01, 0x40}, "BIT 0,(IX+$01)"},
    {{0xFD, 0xCB, 0x01, 0x7F}, "BIT 7,(IY+$01)"},
    {{0xDD, 0xCB, 0x02, 0x86}, "RES 0,(IX+$02)"},
    {{0xDD, 0xCB, 0x02, 0x84}, "RES 0,(IX+$02),H"},
    {{0xFD, 0xCB, 0x03, 0xFE}, "SET 7,(IY+$03)"},
    {{0xFD, 0xCB, 0x03, 0xFD}, "SET 7,(IY+$03),L"},
};

TEST(Disassembler, MatchesThePublishedTables) {
    for (const Case& c : kCases) {
        const Disassembly d = At(c.bytes);
        // The first byte is streamed as a decimal int, so the message identifies the page the case
        // belongs to.
        EXPECT_EQ(d.text, c.text) << "first byte " << int(c.bytes[0]);
        // Every case lists exactly its instruction's bytes, except the lone prefixes.
        if (std::string(c.text) == "NOP" && c.bytes.size() == 3) {
            EXPECT_EQ(d.length, 1) << c.text;
        } else {
            EXPECT_EQ(d.length, c.bytes.size()) << c.text;
        }
    }
}

// The published lengths, by page: every opcode decodes, and its length is
// what the tables give (relative jumps and 8-bit operands 2, 16-bit 3, ...).
TEST(Disassembler, LengthsOfEveryOpcode) {
    // Gives the expected length of an unprefixed opcode. Opcodes with an 8-bit immediate, port or
    // relative operand are 2 bytes, those with a 16-bit immediate or address are 3, and everything
    // else is 1. The caller skips the four prefix bytes, so they are never looked up here.
    auto mainLength = [](unsigned op) -> unsigned {
        static const std::vector<unsigned> two = {0x06, 0x0E, 0x10, 0x16, 0x18, 0x1E, 0x20, 0x26,
                                                  0x28, 0x2E, 0x30, 0x36, 0x38, 0x3E, 0xC6, 0xCE,
                                                  0xD3, 0xD6, 0xDB, 0xDE, 0xE6, 0xEE, 0xF6, 0xFE};
        static const std::vector<unsigned> three = {
            0x01, 0x11, 0x21, 0x31, 0x22, 0x2A, 0x32, 0x3A, 0xC2, 0xC3, 0xC4, 0xCA, 0xCC,
            0xCD, 0xD2, 0xD4, 0xDA, 0xDC, 0xE2, 0xE4, 0xEA, 0xEC, 0xF2, 0xF4, 0xFA, 0xFC};
        for (unsigned o : two)
            if (o == op) return 2;
        for (unsigned o : three)
            if (o == op) return 3;
        return 1;
    };
    for (unsigned op = 0; op < 256; ++op) {
        if (op == 0xCB || op == 0xED || op == 0xDD || op == 0xFD) continue;
        // Two zero operand bytes are always supplied, so even a 3-byte instruction never runs off
        // the vector.
        EXPECT_EQ(At({uint8_t(op), 0, 0}).length, mainLength(op)) << op;
        EXPECT_EQ(At({0xCB, uint8_t(op)}).length, 2u) << op;
        // The mask keeps bits 7, 6 and 2..0, selecting ED 43, 4B, 53 ... 7B, which are the LD
        // (nn),rr and LD rr,(nn) forms carrying a 16-bit address. For example, 0x6B & 0xC7 = 0x43,
        // so ED 6B is four bytes long, while ED 6A gives 0x42 and stays two.
        const bool edWord = (op & 0xC7) == 0x43;
        EXPECT_EQ(At({0xED, uint8_t(op), 0, 0}).length, edWord ? 4u : 2u) << op;
        // A DD CB instruction has the displacement before the opcode, so every opcode on that page
        // is four bytes long, including the register-copy variants.
        EXPECT_EQ(At({0xDD, 0xCB, 0x00, uint8_t(op)}).length, 4u) << op;
    }
    for (unsigned op = 0; op < 256; ++op) { // the indexed forms add the prefix and a displacement
        if (op == 0xCB || op == 0xED || op == 0xDD || op == 0xFD) continue;
        // These are the (HL) forms that become (IY+d) and gain a displacement byte. They are INC,
        // DEC and LD (HL),n at 34..36, plus, within 40..BF, any opcode whose low three bits are 6
        // (an (HL) source) or 70..77 (an (HL) destination), minus HALT at 76. C6, ADD A,n, also
        // ends in 6 but lies outside the range. For example, FD 36 d n is 1 + 2 + 1 = 4 bytes and
        // FD 86 d is 3 bytes.
        const bool memory =
            op == 0x34 || op == 0x35 || op == 0x36 ||
            (op >= 0x40 && op < 0xC0 && op != 0x76 && ((op & 7) == 6 || (op >= 0x70 && op < 0x78)));
        // A prefix on an opcode without a memory operand only adds one byte: FD 00 is 2 bytes and
        // FD 21 nn is 4.
        EXPECT_EQ(At({0xFD, uint8_t(op), 0, 0}).length, 1 + mainLength(op) + (memory ? 1 : 0))
            << op;
    }
}

TEST(Disassembler, LabelsReplaceAddresses) {
    SymbolTable symbols;
    symbols.add("print_line", 0x9000);
    symbols.add("score", 0x5B00);
    // A 16-bit operand or target prints as a label when the table holds that exact value.
    EXPECT_EQ(At({0xCD, 0x00, 0x90}, 0x8000, &symbols).text, "CALL print_line");
    EXPECT_EQ(At({0x3A, 0x00, 0x5B}, 0x8000, &symbols).text, "LD A,(score)");
    // The target is 0x8FF0 + 2 + 0x0E = 0x9000, so relative jumps are resolved to print_line as
    // well.
    EXPECT_EQ(At({0x18, 0x0E}, 0x8FF0, &symbols).text, "JR print_line");
    EXPECT_EQ(At({0x3E, 0x00}, 0x8000, &symbols).text, "LD A,$00"); // bytes stay numbers
}

TEST(Disassembler, StepsBackToAnInstructionStart) {
    // LD HL,$1234 / LD A,$05 / NOP / CALL $9000 at 0x8000.
    const std::vector<uint8_t> code = {0x21, 0x34, 0x12, 0x3E, 0x05, 0x00, 0xCD, 0x00, 0x90};
    // Reads the same way as At does, with everything outside the code reading as zero.
    auto read = [&](uint16_t a) {
        const uint16_t i = uint16_t(a - 0x8000);
        return i < code.size() ? code[i] : uint8_t(0);
    };
    // The code sits as 0x8000 LD HL (3 bytes), 0x8003 LD A (2 bytes), 0x8005 NOP and 0x8006 CALL.
    // One instruction back from the CALL is therefore the NOP.
    EXPECT_EQ(InstructionBefore(read, 0x8006, 1), 0x8005);
    // Three instructions back from 0x8006 steps over the NOP, the 2-byte LD and the 3-byte LD,
    // landing on 0x8000.
    EXPECT_EQ(InstructionBefore(read, 0x8006, 3), 0x8000);
}

} // namespace
} // namespace quib::debug
