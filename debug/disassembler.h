#pragma once
// The Z80 disassembler: every opcode the processor runs, prefixed or not,
// undocumented ones included, read as the chip reads it. A DD or FD before an
// instruction that uses no HL is part of that instruction (the chip runs it
// so, without an interrupt in between); a DD or FD before another prefix is a
// NOP of its own; ED opcodes with no instruction are two-byte NOPs. Numbers are
// written $hex; addresses take a label when the symbol table has one.
#include <cstdint>
#include <functional>
#include <string>

#include "debug/symbols.h"

namespace quib::debug {

struct Disassembly {
    uint16_t address = 0;
    uint8_t length = 1; // 1..4 bytes
    std::string text;   // "LD A,(IX+$05)"
};

using ByteReader = std::function<uint8_t(uint16_t address)>;

Disassembly Disassemble(const ByteReader& read, uint16_t address,
                        const SymbolTable* symbols = nullptr);

// The address of the instruction that `count` instructions before `address`
// most probably starts at (Z80 code cannot be read backwards for certain).
uint16_t InstructionBefore(const ByteReader& read, uint16_t address, unsigned count);

} // namespace quib::debug
