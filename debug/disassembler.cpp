/*
 * Decodes one Z80 instruction from a byte reader into its assembler text and length, and walks
 * back through code to find earlier instruction starts. Disassemble deals with the DD/FD prefixes
 * itself, then passes the opcode to mainOpcode, cbOpcode or edOpcode, which split it into
 * x/y/z/p/q bit fields and pick names from the tables. All three take operand bytes through one
 * Reader, whose length counts the bytes consumed and so becomes the instruction's length. While an
 * index register is set, the Reader turns HL, H, L and (HL) into their index forms.
 * InstructionBefore relies only on those lengths.
 */
#include "debug/disassembler.h"

#include <cstdio>
#include <vector>

namespace quib::debug {

namespace {

// Each table is indexed by a 3-bit opcode field (2-bit p for the pairs); entry 6 of kReg8 is (HL),
// which Reader::reg turns into the memory form.
const char* const kReg8[8] = {"B", "C", "D", "E", "H", "L", "(HL)", "A"};
const char* const kRegPairSP[4] = {"BC", "DE", "HL", "SP"};
const char* const kRegPairAF[4] = {"BC", "DE", "HL", "AF"};
const char* const kCond[8] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
const char* const kAlu[8] = {"ADD A,", "ADC A,", "SUB ", "SBC A,", "AND ", "XOR ", "OR ", "CP "};
const char* const kRot[8] = {"RLC", "RRC", "RL", "RR", "SLA", "SRA", "SLL", "SRL"};
const char* const kMiscA[8] = {"RLCA", "RRCA", "RLA", "RRA", "DAA", "CPL", "SCF", "CCF"};
const char* const kIm[8] = {"0", "0", "1", "2", "0", "0", "1", "2"};
// Rows are y-4 of an ED x=2 opcode and columns are z, so ED B0 (y 6, z 0) is LDIR.
const char* const kBlock[4][4] = {{"LDI", "CPI", "INI", "OUTI"},
                                  {"LDD", "CPD", "IND", "OUTD"},
                                  {"LDIR", "CPIR", "INIR", "OTIR"},
                                  {"LDDR", "CPDR", "INDR", "OTDR"}};

std::string hex8(uint8_t v) {
    // "$FFFF" and its terminator fit in the 8 bytes.
    char b[8];
    std::snprintf(b, sizeof b, "$%02X", v);
    return b;
}
std::string hex16(uint16_t v) {
    char b[8];
    std::snprintf(b, sizeof b, "$%04X", v);
    return b;
}

// Reads the bytes of one instruction in order and writes its text.
struct Reader {
    // Held by reference, so the reader passed to Disassemble must outlive this local Reader.
    const ByteReader& read;
    uint16_t start;
    const SymbolTable* symbols;
    // The bytes consumed so far: the offset of the next byte and, at the end, the instruction's
    // length.
    uint8_t length = 0;
    // Index register in use ("IX"/"IY") and its displacement, for (HL) forms.
    const char* index = nullptr;
    int displacement = 0;
    bool haveDisplacement = false;

    // Addresses wrap at $FFFF.
    uint8_t next() { return read(uint16_t(start + length++)); }
    uint16_t next16() {
        // The low byte is read in its own statement because the order of two next() calls within
        // one expression is unspecified.
        const uint8_t lo = next();
        return uint16_t(lo | next() << 8);
    }
    std::string address(uint16_t a) const {
        // A symbol naming the address replaces the hex number.
        if (symbols)
            if (const std::string* name = symbols->nameOf(a)) return *name;
        return hex16(a);
    }
    // (HL) or (IX+d): the displacement byte comes right after the opcode.
    std::string memHL() {
        if (!index) return "(HL)";
        // The displacement is read once, on first use. Disassemble sets it ahead of time for DD
        // CB, where it comes before the opcode.
        if (!haveDisplacement) {
            displacement = int8_t(next());
            haveDisplacement = true;
        }
        char b[16];
        // Printed as sign and magnitude: a byte $FE gives (IX-$02) and $80 gives (IX-$80).
        std::snprintf(b, sizeof b, "(%s%c$%02X)", index, displacement < 0 ? '-' : '+',
                      unsigned(displacement < 0 ? -displacement : displacement));
        return b;
    }
    std::string hl() const { return index ? index : "HL"; }
    // An 8-bit register field; H and L become the index halves unless the
    // instruction also uses (IX+d).
    std::string reg(unsigned r, bool memoryToo = false) {
        if (r == 6) return memHL();
        // DD 44 reads as LD B,IXH, while with memoryToo DD 66 d keeps plain H in LD H,(IX+d).
        if (index && !memoryToo && (r == 4 || r == 5)) return std::string(index) + kReg8[r];
        return kReg8[r];
    }
    std::string pair(unsigned p, bool af) const {
        if (p == 2) return hl();
        return af ? kRegPairAF[p] : kRegPairSP[p];
    }
    std::string relative() {
        // The offset counts from the end of the instruction: a JR at $8000 with offset $FE has
        // length 2 by now, giving $8002 - 2 = $8000.
        const int8_t d = int8_t(next());
        return address(uint16_t(start + length + d));
    }
};

std::string mainOpcode(Reader& r, uint8_t op) {
    // x is bits 7-6, y bits 5-3 and z bits 2-0; p and q are the top two bits and the low bit of y.
    // For example, $3E gives x 0, y 7, z 6: LD A,n.
    const unsigned x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
    switch (x) {
    case 0:
        switch (z) {
        case 0:
            switch (y) {
            case 0: return "NOP";
            case 1: return "EX AF,AF'";
            case 2: return "DJNZ " + r.relative();
            case 3: return "JR " + r.relative();
            default: {
                // y 4 to 7 pick the four conditions JR takes, the first four of kCond.
                const std::string c = kCond[y - 4];
                return "JR " + c + "," + r.relative();
            }
            }
        case 1:
            if (q == 0) {
                const std::string rp = r.pair(p, false);
                return "LD " + rp + "," + r.address(r.next16());
            }
            return "ADD " + r.hl() + "," + r.pair(p, false);
        case 2: {
            static const char* const kIndirect[2] = {"(BC)", "(DE)"};
            if (p < 2)
                return q == 0 ? std::string("LD ") + kIndirect[p] + ",A"
                              : std::string("LD A,") + kIndirect[p];
            // For p 2 and 3 the operand is an absolute address.
            const std::string nn = "(" + r.address(r.next16()) + ")";
            if (p == 2) return q == 0 ? "LD " + nn + "," + r.hl() : "LD " + r.hl() + "," + nn;
            return q == 0 ? "LD " + nn + ",A" : "LD A," + nn;
        }
        case 3: return (q == 0 ? "INC " : "DEC ") + r.pair(p, false);
        case 4: return "INC " + r.reg(y);
        case 5: return "DEC " + r.reg(y);
        case 6: {
            // dst is built first because with a prefix the displacement byte comes before n (DD 36
            // d n).
            const std::string dst = r.reg(y);
            return "LD " + dst + "," + hex8(r.next());
        }
        default: return kMiscA[y];
        }
    case 1: {
        // $76 takes the place that LD (HL),(HL) would have.
        if (op == 0x76) return "HALT";
        // When either operand is memory, H and L keep their plain meaning.
        const bool memory = y == 6 || z == 6;
        const std::string dst = r.reg(y, memory);
        return "LD " + dst + "," + r.reg(z, memory);
    }
    case 2: return kAlu[y] + r.reg(z);
    default:
        switch (z) {
        case 0: return std::string("RET ") + kCond[y];
        case 1:
            if (q == 0) return "POP " + r.pair(p, true);
            switch (p) {
            case 0: return "RET";
            case 1: return "EXX";
            case 2: return "JP (" + r.hl() + ")";
            default: return "LD SP," + r.hl();
            }
        case 2: return std::string("JP ") + kCond[y] + "," + r.address(r.next16());
        case 3:
            switch (y) {
            case 0: return "JP " + r.address(r.next16());
            case 2: return "OUT (" + hex8(r.next()) + "),A";
            case 3: return "IN A,(" + hex8(r.next()) + ")";
            case 4: return "EX (SP)," + r.hl();
            case 5: return "EX DE,HL";
            case 6: return "DI";
            default: return "EI";
            }
        case 4: return std::string("CALL ") + kCond[y] + "," + r.address(r.next16());
        case 5:
            if (q == 0) return "PUSH " + r.pair(p, true);
            return "CALL " + r.address(r.next16()); // p == 0; the prefixes never get here
        case 6: return kAlu[y] + hex8(r.next());
        // The restart address is y times 8: y 7 gives $38.
        default: return "RST " + hex8(uint8_t(y * 8));
        }
    }
}

std::string cbOpcode(Reader& r, uint8_t op, const std::string& indexed) {
    const unsigned x = op >> 6, y = (op >> 3) & 7, z = op & 7;
    // With DD CB d / FD CB d the operand is always (IX+d); a register field
    // other than 6 also receives the result (not for BIT).
    const std::string operand = indexed.empty() ? r.reg(z) : indexed;
    // The extra register shows only for indexed forms where z is not 6 and x is not BIT: DD CB 05
    // 00 reads RLC (IX+$05),B.
    const std::string copy =
        (!indexed.empty() && z != 6 && x != 1) ? std::string(",") + kReg8[z] : std::string();
    switch (x) {
    case 0: return std::string(kRot[y]) + " " + operand + copy;
    case 1: return "BIT " + std::to_string(y) + "," + operand;
    case 2: return "RES " + std::to_string(y) + "," + operand + copy;
    default: return "SET " + std::to_string(y) + "," + operand + copy;
    }
}

std::string edOpcode(Reader& r, uint8_t op) {
    const unsigned x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
    if (x == 1) {
        switch (z) {
        // y 6 names no register, so these two get their own spelling.
        case 0: return y == 6 ? "IN (C)" : std::string("IN ") + kReg8[y] + ",(C)";
        case 1: return y == 6 ? "OUT (C),0" : std::string("OUT (C),") + kReg8[y];
        case 2: return (q == 0 ? "SBC HL," : "ADC HL,") + std::string(kRegPairSP[p]);
        case 3: {
            const std::string nn = "(" + r.address(r.next16()) + ")";
            return q == 0 ? "LD " + nn + "," + kRegPairSP[p]
                          : std::string("LD ") + kRegPairSP[p] + "," + nn;
        }
        case 4: return "NEG";
        // RETI is y 1; every other y reads RETN.
        case 5: return y == 1 ? "RETI" : "RETN";
        case 6: return std::string("IM ") + kIm[y];
        default: {
            static const char* const kMisc[8] = {"LD I,A", "LD R,A", "LD A,I", "LD A,R",
                                                 "RRD",    "RLD",    "NOP",    "NOP"};
            return kMisc[y];
        }
        }
    }
    // Block instructions sit at x 2, y 4-7, z 0-3; any other ED opcode reads as NOP.
    if (x == 2 && z <= 3 && y >= 4) return kBlock[y - 4][z];
    return "NOP"; // no instruction: the chip spends 8 T-states on it
}

} // namespace

Disassembly Disassemble(const ByteReader& read, uint16_t address, const SymbolTable* symbols) {
    Reader r{read, address, symbols};
    Disassembly d;
    d.address = address;
    uint8_t op = r.next();
    if (op == 0xDD || op == 0xFD) {
        // The byte after the prefix is looked at without being consumed.
        const uint8_t after = read(uint16_t(address + 1));
        if (after == 0xDD || after == 0xFD || after == 0xED) {
            d.text = "NOP"; // a prefix the next one replaces
            d.length = 1;
            return d;
        }
        r.index = op == 0xDD ? "IX" : "IY";
        op = r.next();
        if (op == 0xCB) {
            // In DD CB d op the displacement comes before the opcode, so it is read here and memHL
            // only formats it; the instruction is four bytes long.
            r.displacement = int8_t(r.next());
            r.haveDisplacement = true;
            const std::string operand = r.memHL();
            d.text = cbOpcode(r, r.next(), operand);
            d.length = r.length;
            return d;
        }
        // Instructions that use neither HL, H, L nor (HL) run as if unprefixed.
        const unsigned x = op >> 6, y = (op >> 3) & 7, z = op & 7;
        bool usesHL = false;
        switch (x) {
        case 0:
            // Covers LD HL,nn, ADD HL,rp, LD (nn),HL, LD HL,(nn), INC and DEC HL, and INC, DEC and
            // LD n on H, L and (HL).
            usesHL = (z == 1 && (y == 4 || (y & 1))) || (z == 2 && (y == 4 || y == 5)) ||
                     (z == 3 && (y == 4 || y == 5)) || (z >= 4 && z <= 6 && (y >= 4 && y <= 6));
            break;
        case 1:
            usesHL = op != 0x76 && (y == 4 || y == 5 || y == 6 || z == 4 || z == 5 || z == 6);
            break;
        case 2: usesHL = z >= 4 && z <= 6; break;
        // POP HL, PUSH HL, EX (SP),HL, JP (HL) and LD SP,HL; EX DE,HL ($EB) keeps HL.
        default: usesHL = op == 0xE1 || op == 0xE5 || op == 0xE3 || op == 0xE9 || op == 0xF9;
        }
        // Here the prefix only adds a byte: DD 00 reads NOP with length 2.
        if (!usesHL) r.index = nullptr;
    }
    if (op == 0xCB) {
        d.text = cbOpcode(r, r.next(), std::string());
    } else if (op == 0xED) {
        d.text = edOpcode(r, r.next());
    } else {
        d.text = mainOpcode(r, op);
    }
    d.length = r.length;
    return d;
}

uint16_t InstructionBefore(const ByteReader& read, uint16_t address, unsigned count) {
    // Start far enough back, then walk forwards: most starting points fall
    // into step with the real instructions within a few of them.
    for (unsigned back = count * 4 + 8; back > 0; --back) {
        // The walk starts four bytes per instruction plus 8 back and moves one byte closer on each
        // try; count 1 tries starts from 12 bytes back down to 1.
        uint16_t a = uint16_t(address - back);
        std::vector<uint16_t> starts;
        // The 16-bit distance to address stays within 1..back while a lies before it; landing on
        // address makes it 0, and stepping past it wraps it large, both of which end the walk.
        while (uint16_t(address - a) <= back && uint16_t(address - a) != 0) {
            starts.push_back(a);
            a = uint16_t(a + Disassemble(read, a).length);
        }
        // Only a walk that lands exactly on address is in step; the count-th start from its end is
        // then the answer.
        if (a == address && starts.size() >= count) return starts[starts.size() - count];
    }
    // When no start falls into step, the address count bytes back is returned.
    return uint16_t(address - count);
}

} // namespace quib::debug
