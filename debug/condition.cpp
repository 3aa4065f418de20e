/*
 * Compiles a debugger condition into a flat vector of nodes and evaluates it against the machine
 * state. ConditionParser parses by recursive descent from disjunction down to atom. Each level
 * appends its node to the shared vector and returns its index, or -1 after recording the first
 * error, so a child's index is always lower than its parent's. compile runs the parser over the
 * whole text and keeps the root index. holds evaluates from that root, reading registers from the
 * CPU state and bytes through the memory map.
 */
#include "debug/condition.h"

#include <cctype>

namespace quib::debug {

namespace {

// Each name's position is the register number stored in a node and decoded by registerValue, so
// both must keep the same order.
const char* const kRegisterNames[] = {"A",  "F",   "B",   "C",   "D",   "E",   "H",   "L",  "I",
                                      "R",  "IXH", "IXL", "IYH", "IYL", "AF",  "BC",  "DE", "HL",
                                      "IX", "IY",  "SP",  "PC",  "AF'", "BC'", "DE'", "HL'"};
constexpr int kRegisterCount = int(sizeof kRegisterNames / sizeof kRegisterNames[0]);

enum Comparison : uint8_t { Eq, Ne, Lt, Le, Gt, Ge };

// 8-bit registers are cut out of the pairs. AF' is stored with A in its low byte, so it is swapped
// to put A high, as AF is built at case 14.
uint16_t registerValue(const Z80State& c, int r) {
    const uint8_t a = c.A(), f = c.F();
    switch (r) {
    case 0: return a;
    case 1: return f;
    case 2: return c.BC >> 8;
    case 3: return c.BC & 0xFF;
    case 4: return c.DE >> 8;
    case 5: return c.DE & 0xFF;
    case 6: return c.HL >> 8;
    case 7: return c.HL & 0xFF;
    case 8: return c.I;
    case 9: return c.R;
    case 10: return c.IX >> 8;
    case 11: return c.IX & 0xFF;
    case 12: return c.IY >> 8;
    case 13: return c.IY & 0xFF;
    case 14: return uint16_t(a << 8 | f);
    case 15: return c.BC;
    case 16: return c.DE;
    case 17: return c.HL;
    case 18: return c.IX;
    case 19: return c.IY;
    case 20: return c.SP;
    case 21: return c.PC;
    case 22: return uint16_t((c.AF_ & 0xFF) << 8 | c.AF_ >> 8);
    case 23: return c.BC_;
    case 24: return c.DE_;
    // Index 25, HL', is the only one left for the default.
    default: return c.HL_;
    }
}

} // namespace

struct ConditionParser {
    std::string_view s;
    size_t i = 0;
    const SymbolTable* symbols;
    std::vector<Condition::Node>& nodes;
    std::string error;

    void blanks() {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }
    bool take(std::string_view t) {
        blanks();
        // Exact, case-sensitive match with no word boundary.
        if (s.substr(i, t.size()) != t) return false;
        i += t.size();
        return true;
    }
    bool takeWord(std::string_view w) { // "and" / "or", not a label starting with them
        blanks();
        if (s.size() - i < w.size()) return false;
        for (size_t k = 0; k < w.size(); ++k)
            if (std::tolower(static_cast<unsigned char>(s[i + k])) != w[k]) return false;
        // A letter or digit right after the word means a longer word: "orange" is not "or".
        if (i + w.size() < s.size() && std::isalnum(static_cast<unsigned char>(s[i + w.size()])))
            return false;
        i += w.size();
        return true;
    }
    int add(Condition::Node n) {
        nodes.push_back(n);
        return int(nodes.size() - 1);
    }
    int fail(const std::string& why) {
        // Only the first error is kept; callers unwind with -1, and later failures would hide the
        // cause.
        if (error.empty()) error = why;
        return -1;
    }

    int atom() {
        blanks();
        // Parentheses mean a memory read, not grouping: "(HL)" is the byte at HL, "(HL+1)" the
        // byte after it.
        if (take("(")) {
            const int inner = sum();
            if (inner < 0) return -1;
            if (!take(")")) return fail("a ) is missing");
            return add({Condition::Node::Memory, 0, 0, inner});
        }
        size_t j = i;
        // A word runs over letters, digits and _ $ # . ' @, so AF' and prefixed numbers or labels
        // stay in one piece.
        while (j < s.size() &&
               (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' || s[j] == '$' ||
                s[j] == '#' || s[j] == '.' || s[j] == '\'' || s[j] == '@'))
            ++j;
        std::string word(s.substr(i, j - i));
        if (word.empty()) return fail("a value is missing at \"" + std::string(s.substr(i)) + "\"");
        std::string up = word;
        for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
        i = j;
        // Register names are tried first and case-insensitively, so a label spelled like a
        // register reads as the register.
        for (int r = 0; r < kRegisterCount; ++r)
            if (up == kRegisterNames[r]) return add({Condition::Node::Register, uint8_t(r)});
        uint16_t v;
        if (!ParseAddress(word, symbols, v))
            return fail("\"" + word + "\" is no register, number or label");
        return add({Condition::Node::Number, 0, v});
    }
    int sum() {
        int left = atom();
        while (left >= 0) {
            Condition::Node::Kind k;
            if (take("+")) {
                k = Condition::Node::Add;
            } else if (take("-")) {
                k = Condition::Node::Sub;
            } else {
                break;
            }
            const int right = atom();
            if (right < 0) return -1;
            left = add({k, 0, 0, left, right});
        }
        return left;
    }
    int comparison() {
        // Exactly one comparison is required, so a bare value such as "A" fails. Two-character
        // operators are tried before "<", ">" and "=", so "<=" is not read as "<".
        const int left = sum();
        if (left < 0) return -1;
        uint8_t op;
        if (take("=="))
            op = Eq;
        else if (take("!=") || take("<>"))
            op = Ne;
        else if (take("<="))
            op = Le;
        else if (take(">="))
            op = Ge;
        else if (take("<"))
            op = Lt;
        else if (take(">"))
            op = Gt;
        else if (take("="))
            op = Eq;
        else
            return fail("a comparison (== != < <= > >=) is missing");
        const int right = sum();
        if (right < 0) return -1;
        return add({Condition::Node::Compare, op, 0, left, right});
    }
    int conjunction() {
        // && binds tighter than ||: "A==1 || B==2 && C==3" means A==1 or (B==2 and C==3).
        int left = comparison();
        while (left >= 0 && (take("&&") || takeWord("and"))) {
            const int right = comparison();
            if (right < 0) return -1;
            left = add({Condition::Node::And, 0, 0, left, right});
        }
        return left;
    }
    int disjunction() {
        int left = conjunction();
        while (left >= 0 && (take("||") || takeWord("or"))) {
            const int right = conjunction();
            if (right < 0) return -1;
            left = add({Condition::Node::Or, 0, 0, left, right});
        }
        return left;
    }
};

bool Condition::compile(std::string_view text, const SymbolTable* symbols, std::string& error) {
    nodes_.clear();
    root_ = -1;
    ConditionParser p{text, 0, symbols, nodes_, {}};
    p.blanks();
    // Empty or blank text compiles to no condition with root_ at -1, so holds is always true.
    if (p.i == text.size()) return true;
    root_ = p.disjunction();
    p.blanks();
    // Text left after a complete expression, such as a second comparison without and/or, is an
    // error.
    if (root_ >= 0 && p.i != text.size())
        root_ = p.fail("unexpected \"" + std::string(text.substr(p.i)) + "\"");
    if (root_ < 0) {
        error = p.error;
        nodes_.clear();
        return false;
    }
    return true;
}

uint32_t Condition::eval(const MachineState& m, int n) const {
    const Node& node = nodes_[size_t(n)];
    switch (node.kind) {
    case Node::Number: return node.value;
    case Node::Register: return registerValue(m.cpu, node.op);
    case Node::Memory: return m.memory.map.readByte(uint16_t(eval(m, node.left)));
    // Sums and differences wrap to 16 bits: 0 - 1 gives FFFFh, which compares as 65535.
    case Node::Add: return uint16_t(eval(m, node.left) + eval(m, node.right));
    case Node::Sub: return uint16_t(eval(m, node.left) - eval(m, node.right));
    // && and || short-circuit, so the right side, with any memory read in it, is skipped once the
    // left side decides.
    case Node::And: return eval(m, node.left) && eval(m, node.right);
    case Node::Or: return eval(m, node.left) || eval(m, node.right);
    case Node::Compare: {
        const uint32_t a = eval(m, node.left), b = eval(m, node.right);
        // Comparisons are unsigned.
        switch (node.op) {
        case Eq: return a == b;
        case Ne: return a != b;
        case Lt: return a < b;
        case Le: return a <= b;
        case Gt: return a > b;
        default: return a >= b;
        }
    }
    }
    return 0;
}

bool Condition::holds(const MachineState& m) const {
    return root_ < 0 || eval(m, root_) != 0;
}

} // namespace quib::debug
