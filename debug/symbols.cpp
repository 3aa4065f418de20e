/*
 * Reads symbol listings into a SymbolTable and parses numbers and addresses. ReadSymbols cuts the
 * text into lines, and words() splits each line into tokens. Two line shapes are accepted: a
 * label, then "=", EQU or DEFL, then a number; or a number followed by a label. SymbolTable keeps
 * the values under upper-cased names for lookup that ignores case, and it keeps a value-to-name
 * map for disassembly. ParseAddress tries a label before a number.
 */
#include "debug/symbols.h"

#include <cctype>
#include <vector>

namespace quib::debug {

namespace {

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// A label must start with a letter, '_', '.' or '@'. This is why a line that starts with a number
// is never read as a label.
bool isLabelStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '@';
}
bool isLabelChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '@' ||
           c == '$' || c == '?' || c == '!';
}

bool isLabel(std::string_view s) {
    if (s.empty() || !isLabelStart(s[0])) return false;
    for (char c : s)
        if (!isLabelChar(c)) return false;
    return true;
}

// The words of a line, up to a comment.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ';') break;
        if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
            ++i;
            continue;
        }
        // '=' and ':' always become words of their own, even with no space around them, while
        // spaces and commas only separate words. For example, "start:EQU $8000" gives start, :,
        // EQU, $8000.
        if (c == '=' || c == ':') {
            out.push_back(line.substr(i, 1));
            ++i;
            continue;
        }
        size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])) &&
               line[j] != ';' && line[j] != '=' && line[j] != ',' && !(line[j] == ':' && j > i))
            ++j;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// Allowing at most 8 digits keeps v within 32 bits. The callers then reject anything above 16
// bits.
bool hexDigits(std::string_view s, uint32_t& v) {
    if (s.empty() || s.size() > 8) return false;
    v = 0;
    for (char c : s) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        v = v * 16 + uint32_t(std::isdigit(static_cast<unsigned char>(c))
                                  ? c - '0'
                                  : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
    }
    return true;
}

} // namespace

void SymbolTable::add(const std::string& name, uint16_t value) {
    const std::string key = upper(name);
    // A repeated name in any case replaces both the value and the kept spelling.
    byName_[key] = value;
    spelling_[key] = name;
    // try_emplace keeps the first name given to a value, so a later label at the same address does
    // not change what nameOf returns.
    byValue_.try_emplace(value, name);
}

void SymbolTable::clear() {
    byName_.clear();
    spelling_.clear();
    byValue_.clear();
}

const std::string* SymbolTable::nameOf(uint16_t value) const {
    auto it = byValue_.find(value);
    return it == byValue_.end() ? nullptr : &it->second;
}

std::optional<uint16_t> SymbolTable::valueOf(std::string_view name) const {
    auto it = byName_.find(upper(name));
    if (it == byName_.end()) return std::nullopt;
    return it->second;
}

bool ParseNumber(std::string_view s, uint16_t& value) {
    uint32_t v = 0;
    bool ok = false;
    if (s.empty()) return false;
    if (s[0] == '$' || s[0] == '#' || s[0] == '&') {
        ok = hexDigits(s.substr(1), v);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        ok = hexDigits(s.substr(2), v);
    } else if (s.size() > 1 && (s.back() == 'h' || s.back() == 'H') &&
               std::isdigit(static_cast<unsigned char>(s[0]))) {
        ok = hexDigits(s.substr(0, s.size() - 1), v);
    } else {
        // Six decimal digits at most keeps v within 32 bits. For example, "65536" still fails, at
        // the 16-bit check below.
        ok = s.size() <= 6;
        for (char c : s) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            v = v * 10 + uint32_t(c - '0');
        }
    }
    if (!ok || v > 0xFFFF) return false;
    value = uint16_t(v);
    return true;
}

bool ParseAddress(std::string_view text, const SymbolTable* symbols, uint16_t& value) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    if (symbols) {
        // A label is tried before a number, so a label that is also a valid number takes the
        // label's value.
        if (auto v = symbols->valueOf(text)) {
            value = *v;
            return true;
        }
    }
    return ParseNumber(text, value);
}

size_t ReadSymbols(std::string_view text, SymbolTable& table) {
    size_t found = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may have no newline. In that case find returns npos, the whole remainder
        // becomes the line and text becomes empty, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Dropping a trailing '\r' lets CRLF listings parse the same as LF ones.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<std::string_view> w = words(line);
        // The colon is dropped so that "start: equ $8000" takes the same three-word shape as
        // "start equ $8000".
        if (w.size() >= 2 && w[1] == ":") w.erase(w.begin() + 1); // "name: EQU value"
        uint16_t value;
        if (w.size() >= 3 && isLabel(w[0]) &&
            (w[1] == "=" || upper(w[1]) == "EQU" || upper(w[1]) == "DEFL") &&
            ParseNumber(w[2], value)) {
            table.add(std::string(w[0]), value);
            ++found;
        } else if (w.size() == 2 && ParseNumber(w[0], value) && isLabel(w[1])) {
            table.add(std::string(w[1]), value);
            ++found;
        }
    }
    return found;
}

} // namespace quib::debug
