#pragma once
// Breakpoint conditions: comparisons of registers, memory and numbers, e.g.
//   A == $10 && (HL) != 0      BC > 1000 || IX == sprite_table
// Operands: the registers (A F B C D E H L I R IXH IXL IYH IYL, the pairs
// AF BC DE HL IX IY SP PC, AF' BC' DE' HL'), numbers in any assembler
// spelling, labels, sums and differences of those, and (expr) for the byte
// at an address. Comparisons: == = != <> < <= > >=; joined by && (and) and
// || (or), && binding tighter.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "debug/symbols.h"
#include "machine/machine_state.h"

namespace quib::debug {

class Condition {
  public:
    // Compiles `text`; an empty text is always true. False with `error` set
    // when the text cannot be read.
    bool compile(std::string_view text, const SymbolTable* symbols, std::string& error);
    bool empty() const { return nodes_.empty(); }
    bool holds(const MachineState& m) const;

    struct Node {
        enum Kind : uint8_t { Number, Register, Memory, Add, Sub, Compare, And, Or } kind;
        uint8_t op = 0; // register index or comparison
        uint16_t value = 0;
        int left = -1, right = -1;
    };

  private:
    std::vector<Node> nodes_;
    int root_ = -1;
    uint32_t eval(const MachineState& m, int node) const;
    friend struct ConditionParser;
};

} // namespace quib::debug
