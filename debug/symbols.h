#pragma once
// Symbol tables: label names and their 16-bit values, read from the listings
// assemblers and compilers write, so the disassembly, breakpoints and address
// fields can speak in the program's own names. Formats read (one label a line):
//   name: EQU value    name EQU value     (pasmo --equ/--alocal, sjasmplus --exp)
//   name = $value ; ...                   (z88dk .map and .sym, "= $8000 ; addr")
//   name: equ $value / #value / 0xvalue / valueh / decimal
//   $value name   or   value name          (plain "address label" lists, e.g. -s)
// Lines that match none of them (comments, headers) are skipped.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quib::debug {

class SymbolTable {
  public:
    void add(const std::string& name, uint16_t value);
    void clear();
    bool empty() const { return byName_.empty(); }
    size_t size() const { return byName_.size(); }

    // The first name given to `value` (case kept), or null.
    const std::string* nameOf(uint16_t value) const;
    // The value of `name`, compared without regard to case.
    std::optional<uint16_t> valueOf(std::string_view name) const;
    const std::map<std::string, uint16_t>& all() const { return byName_; }

  private:
    std::map<std::string, uint16_t> byName_; // keys in upper case
    std::map<std::string, std::string> spelling_;
    std::map<uint16_t, std::string> byValue_;
};

// Reads the symbol text `text` into `table`; returns how many labels it
// found. Hostile input is only skipped, never trusted for sizes.
size_t ReadSymbols(std::string_view text, SymbolTable& table);

// Reads a number in any of the spellings the assemblers use: $C000, #C000,
// 0xC000, C000h, &C000 (hex) or 49152 (decimal). False when it is none, or
// does not fit 16 bits.
bool ParseNumber(std::string_view text, uint16_t& value);

// A number or, when `symbols` has it, a label.
bool ParseAddress(std::string_view text, const SymbolTable* symbols, uint16_t& value);

} // namespace quib::debug
