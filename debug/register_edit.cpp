/*
 * Reads and writes Z80State registers by name, with the name compared in upper case so "hl" and
 * "HL" match. RegisterValue walks a chain of name comparisons and returns the value widened to 16
 * bits. SetRegister first finds the name in kRegisters to learn its width, rejects values that do
 * not fit, and only then stores, so a refused call changes nothing. AF and AF' are byte-swapped on
 * the way in and out because the record keeps F in the high byte.
 */
#include "debug/register_edit.h"

#include <cctype>
#include <string>

namespace quib::debug {

namespace {

// A register's width sets the largest value SetRegister accepts: Bits1 up to 1, Bits2 up to 2,
// Byte up to 0xFF and Word up to 0xFFFF.
enum class Width : uint8_t { Bits1, Bits2, Byte, Word };

struct Register {
    const char* name;
    Width width;
};

// The names SetRegister accepts, compared with the upper-cased input, so each entry must be
// written in upper case.
constexpr Register kRegisters[] = {
    {"A", Width::Byte},   {"F", Width::Byte},     {"AF", Width::Word},    {"BC", Width::Word},
    {"DE", Width::Word},  {"HL", Width::Word},    {"AF'", Width::Word},   {"BC'", Width::Word},
    {"DE'", Width::Word}, {"HL'", Width::Word},   {"IX", Width::Word},    {"IY", Width::Word},
    {"SP", Width::Word},  {"PC", Width::Word},    {"I", Width::Byte},     {"R", Width::Byte},
    {"IM", Width::Bits2}, {"IFF1", Width::Bits1}, {"IFF2", Width::Bits1}, {"MEMPTR", Width::Word},
    {"Q", Width::Byte},
};

// The record keeps AF with F in the high byte.
uint16_t swapped(uint16_t v) {
    // Swapping the two bytes converts between the record's order and the chip's order, and the
    // same call works in both directions. For example, F=0x44 and A=0x12 are stored as 0x4412 and
    // read back as 0x1244.
    return uint16_t(v << 8 | v >> 8);
}

std::string upper(std::string_view name) {
    std::string s;
    // The cast to unsigned char keeps toupper defined for characters above 0x7F.
    for (char c : name) s += char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::optional<uint16_t> RegisterValue(const Z80State& c, std::string_view name) {
    const std::string n = upper(name);
    if (n == "A") return c.A();
    if (n == "F") return c.F();
    if (n == "AF") return swapped(c.AF);
    if (n == "AF'") return swapped(c.AF_);
    if (n == "BC") return c.BC;
    if (n == "DE") return c.DE;
    if (n == "HL") return c.HL;
    if (n == "BC'") return c.BC_;
    if (n == "DE'") return c.DE_;
    if (n == "HL'") return c.HL_;
    if (n == "IX") return c.IX;
    if (n == "IY") return c.IY;
    if (n == "SP") return c.SP;
    if (n == "PC") return c.PC;
    if (n == "I") return c.I;
    if (n == "R") return c.R;
    if (n == "IM") return c.IM;
    if (n == "IFF1") return c.IFF1;
    if (n == "IFF2") return c.IFF2;
    if (n == "MEMPTR") return c.WZ;
    if (n == "Q") return c.Q;
    return std::nullopt;
}

bool SetRegister(Z80State& c, std::string_view name, uint16_t v) {
    const std::string n = upper(name);
    const Register* r = nullptr;
    // The names are distinct, so at most one entry matches.
    for (const Register& known : kRegisters)
        if (n == known.name) r = &known;
    if (!r) return false;
    const unsigned limit = r->width == Width::Bits1   ? 1
                           : r->width == Width::Bits2 ? 2
                           : r->width == Width::Byte  ? 0xFF
                                                      : 0xFFFF;
    // The range check comes before any store, so a value like 3 for IM, or 0x100 for A, returns
    // false and leaves the state untouched.
    if (v > limit) return false;
    // Truncating to a byte loses nothing, because every register stored from b has a limit of 0xFF
    // or less.
    const uint8_t b = uint8_t(v);
    if (n == "A") c.setA(b);
    if (n == "F") c.setF(b);
    if (n == "AF") c.AF = swapped(v);
    if (n == "AF'") c.AF_ = swapped(v);
    if (n == "BC") c.BC = v;
    if (n == "DE") c.DE = v;
    if (n == "HL") c.HL = v;
    if (n == "BC'") c.BC_ = v;
    if (n == "DE'") c.DE_ = v;
    if (n == "HL'") c.HL_ = v;
    if (n == "IX") c.IX = v;
    if (n == "IY") c.IY = v;
    if (n == "SP") c.SP = v;
    if (n == "PC") c.PC = v;
    if (n == "I") c.I = b;
    if (n == "R") c.R = b;
    if (n == "IM") c.IM = b;
    if (n == "IFF1") c.IFF1 = b;
    if (n == "IFF2") c.IFF2 = b;
    if (n == "MEMPTR") c.WZ = v;
    if (n == "Q") c.Q = b;
    return true;
}

} // namespace quib::debug
