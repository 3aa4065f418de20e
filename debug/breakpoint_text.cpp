/*
 * Turns one line of breakpoint text into a Breakpoint. The condition after "if" is cut off first,
 * and the rest is split into whitespace-separated words. The first word picks the kind, and each
 * kind consumes its operands through the shared index i and the page, address and fail helpers,
 * which set the error text. Every word must be used. The condition is compiled into a throwaway
 * Condition only to check its form.
 */
#include "debug/breakpoint_text.h"

#include <cctype>
#include <vector>

namespace quib::debug {

namespace {

std::string lower(std::string_view s) {
    std::string l(s);
    for (char& c : l) c = char(std::tolower(static_cast<unsigned char>(c)));
    return l;
}

std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> w;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        size_t j = i;
        while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
        if (j > i) w.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return w;
}

} // namespace

bool ParseBreakpoint(const MachineState& m, const SymbolTable& symbols, std::string_view text,
                     Breakpoint& bp, std::string& error) {
    bp = Breakpoint{};
    // The condition is everything after " if ".
    const std::string low = lower(text);
    // Searched in a lowercased copy, so "IF" matches too; lower keeps the length, so the index
    // fits the original text, whose case the condition keeps.
    size_t ifAt = low.find(" if ");
    // Text that starts with "if " is all condition: "if A==0" leaves no words and fails as empty.
    if (low.rfind("if ", 0) == 0) ifAt = 0;
    if (ifAt != std::string::npos) {
        bp.condition = std::string(text.substr(ifAt + (ifAt ? 4 : 3)));
        text = text.substr(0, ifAt);
    }
    std::vector<std::string> w = words(text);
    size_t i = 0;
    auto fail = [&](const std::string& why) {
        error = why;
        return false;
    };
    auto address = [&](const std::string& text, uint16_t& v) {
        if (ParseAddress(text, &symbols, v)) return true;
        error = "\"" + text + "\" is no address or label";
        return false;
    };
    auto page = [&]() {
        // Takes an optional "bank N" or "rom N" pair, checked against the model by ParsePage;
        // without one, i does not move.
        if (i + 1 < w.size() && (lower(w[i]) == "bank" || lower(w[i]) == "rom")) {
            if (!ParsePage(m, w[i] + " " + w[i + 1], bp.page))
                return fail("no " + w[i] + " " + w[i + 1] + " on this model");
            i += 2;
        }
        return true;
    };
    if (w.empty()) return fail("the breakpoint is empty");
    const std::string kind = lower(w[0]);
    if (kind == "read" || kind == "write") {
        bp.kind = kind == "read" ? BreakKind::Read : BreakKind::Write;
        i = 1;
        if (!page()) return false;
        if (i >= w.size()) return fail("an address is missing");
        const std::string range = w[i++];
        // The dash is searched from position 1: "4000-40FF" gives the range 4000 to 40FF, and a
        // word without a dash gives a one-address range.
        const size_t dash = range.find('-', 1);
        if (!address(range.substr(0, dash), bp.address)) return false;
        bp.last = bp.address;
        if (dash != std::string::npos && !address(range.substr(dash + 1), bp.last)) return false;
        // The page may also follow the range.
        if (!page()) return false;
    } else if (kind == "in" || kind == "out") {
        bp.kind = kind == "in" ? BreakKind::PortRead : BreakKind::PortWrite;
        if (w.size() < 2 || !ParseNumber(w[1], bp.port)) return fail("a port number is missing");
        i = 2;
        if (i + 1 < w.size() && lower(w[i]) == "mask") {
            if (!ParseNumber(w[i + 1], bp.mask)) return fail("the mask is no number");
            i += 2;
        }
    } else if (kind == "int") {
        bp.kind = BreakKind::Interrupt;
        i = 1;
    } else if (kind == "t") {
        bp.kind = BreakKind::TState;
        if (w.size() < 2) return fail("a T-state is missing");
        unsigned long v = 0;
        // Only decimal digits are taken; the check before each step keeps v at most 10000009, so
        // the uint32_t store cannot wrap.
        for (char c : w[1]) {
            if (!std::isdigit(static_cast<unsigned char>(c)) || v > 1000000)
                return fail("the T-state is no number");
            v = v * 10 + unsigned(c - '0');
        }
        bp.tstate = uint32_t(v);
        i = 2;
    } else {
        bp.kind = BreakKind::Execute;
        // Without "exec", the first word itself is the address.
        i = kind == "exec" ? 1 : 0;
        if (!page()) return false;
        if (i >= w.size()) return fail("an address is missing");
        if (!address(w[i++], bp.address)) return false;
        bp.last = bp.address;
    }
    if (i + 1 < w.size() && lower(w[i]) == "count") {
        uint16_t n;
        // A count of 0 is refused.
        if (!ParseNumber(w[i + 1], n) || n == 0) return fail("the count is no number");
        bp.hitCount = n;
        i += 2;
    }
    // Any word left over, such as a second address, is an error.
    if (i != w.size()) return fail("\"" + w[i] + "\" is not understood");
    Condition test;
    if (!test.compile(bp.condition, &symbols, error)) return false;
    return true;
}

} // namespace quib::debug
