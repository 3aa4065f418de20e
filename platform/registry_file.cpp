/*
 * Reads and writes the settings text kept in the registry-export style. Parsing splits the text
 * into sections at lines that begin with "[" and keeps every line it cannot read as a raw item,
 * which formatting writes back as it was read. keySections maps each folded key path to section
 * indexes and must be rebuilt whenever sections are added or removed. Lookups walk it from the
 * end, so a later duplicate key or name wins. Loading caps the file size, saving goes through
 * WriteFileAtomically, and SettingsFilePath picks the location from environment variables.
 */
#include "platform/registry_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <type_traits>

namespace quib {

namespace {

constexpr auto npos = std::string_view::npos;

// A line feed is not listed because lines are already split on it before they are trimmed.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Folds ASCII letters only, whatever the locale, so other bytes must match exactly.
char FoldChar(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Fold(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = FoldChar(c);
    return out;
}

// Only `s` is folded, so the prefix must be given in lower case.
bool StartsWithFolded(std::string_view s, std::string_view lowerPrefix) {
    if (s.size() < lowerPrefix.size()) return false;
    for (size_t i = 0; i < lowerPrefix.size(); ++i) {
        if (FoldChar(s[i]) != lowerPrefix[i]) return false;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 1 to 8 hex digits and nothing else.
bool ParseHex32(std::string_view s, uint32_t& out) {
    // At most eight digits, so the shifts can never overflow: "ffffffff" gives 0xffffffff, while
    // "100000000" is refused.
    if (s.empty() || s.size() > 8) return false;
    out = 0;
    for (char c : s) {
        const int d = HexDigit(c);
        if (d < 0) return false;
        out = out << 4 | static_cast<uint32_t>(d);
    }
    return true;
}

// A quoted string at the start of `s`, with \\ and \" as its only escapes;
// `s` is left after the closing quote.
bool ParseQuoted(std::string_view& s, std::string& out) {
    // For the input "a\"b" followed by =1, out becomes a"b and s is left at =1. On failure `s` is
    // untouched, but `out` may already hold part of the text.
    if (s.empty() || s[0] != '"') return false;
    for (size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\') {
            // A backslash at the end, or before any other character, fails the whole string.
            if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) return false;
            ++i;
        }
        out += s[i];
    }
    return false;
}

// Comma-separated bytes of one or two hex digits; empty is no bytes.
bool ParseHexList(std::string_view s, std::vector<uint8_t>& out) {
    // " 0a, ff ,1" gives the bytes 0x0a, 0xff, 0x01. An empty token, as in "0a,,ff" or a trailing
    // comma, fails in ParseHex32, and "100" fails on its length.
    s = Trim(s);
    if (s.empty()) return true;
    for (;;) {
        const size_t comma = s.find(',');
        uint32_t byte = 0;
        const std::string_view token = Trim(s.substr(0, comma));
        if (token.size() > 2 || !ParseHex32(token, byte)) return false;
        out.push_back(static_cast<uint8_t>(byte));
        if (comma == npos) return true;
        s.remove_prefix(comma + 1);
    }
}

// Splits a trimmed value line into its name and the text after "=".
bool SplitValueLine(std::string_view line, std::string& name, std::string_view& data) {
    if (line.empty()) return false;
    // "@" is the default value and leaves the name empty; any other name must be quoted.
    if (line[0] == '@') {
        line.remove_prefix(1);
    } else if (!ParseQuoted(line, name)) {
        return false;
    }
    line = Trim(line);
    if (line.empty() || line[0] != '=') return false;
    data = Trim(line.substr(1));
    return true;
}

// A string is stored with a zero byte added at its end, and nothing but blanks may follow its
// closing quote. "dword:12345678" is stored little-endian, as 78,56,34,12. "hex(7):01" takes its
// type from the digits in the parentheses, here 7.
bool ParseValueData(std::string_view s, RegistryValue& value) {
    if (!s.empty() && s[0] == '"') {
        std::string text;
        if (!ParseQuoted(s, text) || !Trim(s).empty()) return false;
        value.type = RegSz;
        value.data.assign(text.begin(), text.end());
        value.data.push_back(0);
        return true;
    }
    if (StartsWithFolded(s, "dword:")) {
        uint32_t v = 0;
        if (!ParseHex32(Trim(s.substr(6)), v)) return false;
        value.type = RegDword;
        value.data = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                      static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
        return true;
    }
    if (StartsWithFolded(s, "hex:")) {
        value.type = RegBinary;
        return ParseHexList(s.substr(4), value.data);
    }
    if (StartsWithFolded(s, "hex(")) {
        const size_t close = s.find(')');
        // The colon must come directly after the closing parenthesis.
        if (close == npos || close + 1 >= s.size() || s[close + 1] != ':') return false;
        return ParseHex32(s.substr(4, close - 4), value.type) &&
               ParseHexList(s.substr(close + 2), value.data);
    }
    return false;
}

// Writes lower-case bytes on a single line with no backslash continuations, which the parser reads
// back just the same.
void AppendHexList(std::string& out, const std::vector<uint8_t>& data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out.reserve(out.size() + data.size() * 3);
    for (size_t i = 0; i < data.size(); ++i) {
        if (i) out += ',';
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
}

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

void AppendValueLine(std::string& out, const RegistryItem& item) {
    if (item.name.empty()) {
        out += '@';
    } else {
        AppendQuoted(out, item.name);
    }
    out += '=';
    const RegistryValue& v = item.value;
    const std::vector<uint8_t>& d = v.data;
    // The short forms are used only when they read back as the same bytes: dword only for exactly
    // four bytes, and a quoted string only when it ends in a zero byte and has no line feed before
    // it. Anything else falls through to hex(type), which can hold any bytes.
    if (v.type == RegDword && d.size() == 4) {
        char buf[16];
        // The top byte is widened to unsigned first, because shifting a byte of 0x80 or more left
        // by 24 as an int would overflow.
        const uint32_t n = d[0] | d[1] << 8 | d[2] << 16 | uint32_t{d[3]} << 24;
        std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(n));
        out += buf;
    } else if (v.type == RegSz && !d.empty() && d.back() == 0 &&
               std::find(d.begin(), d.end() - 1, uint8_t{'\n'}) == d.end() - 1) {
        AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(d.data()), d.size() - 1));
    } else if (v.type == RegBinary) {
        out += "hex:";
        AppendHexList(out, d);
    } else {
        char buf[24];
        std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(v.type));
        out += buf;
        AppendHexList(out, d);
    }
    out += '\n';
}

// Stores positions in sections, so it must run again after any insert or erase. Invalid sections
// never enter the index, so they are never searched.
void RebuildIndex(RegistryFile& file) {
    file.keySections.clear();
    for (size_t i = 0; i < file.sections.size(); ++i) {
        if (file.sections[i].valid) file.keySections[file.sections[i].foldedPath].push_back(i);
    }
}

// A header is "[path]"; "[-path]" deletes a key when a registry export is
// imported, which this store does not do, so such a section is only kept.
bool HeaderPath(std::string_view trimmed, std::string_view& path) {
    // Needing three characters keeps the path non-empty before path[0] is read, so "[]" is
    // refused.
    if (trimmed.size() < 3 || trimmed.front() != '[' || trimmed.back() != ']') return false;
    path = trimmed.substr(1, trimmed.size() - 2);
    return path[0] != '-';
}

bool StartsWithBlank(std::string_view line) {
    return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

RegistryItem RawItem(std::string_view text) {
    RegistryItem item;
    item.raw = true;
    item.text = std::string(text);
    return item;
}

// A single body serves both const and mutable files. The search runs from the last section and the
// last item backwards, so the value in force is found first. Raw items are skipped even when they
// look like values.
template <class File,
          class Item = std::conditional_t<std::is_const_v<File>, const RegistryItem, RegistryItem>>
Item* FindItem(File& file, std::string_view key, std::string_view name) {
    const auto it = file.keySections.find(Fold(key));
    if (it == file.keySections.end()) return nullptr;
    const std::string folded = Fold(name);
    for (auto s = it->second.rbegin(); s != it->second.rend(); ++s) {
        auto& items = file.sections[*s].items;
        for (auto i = items.rbegin(); i != items.rend(); ++i) {
            if (!i->raw && i->foldedName == folded) return &*i;
        }
    }
    return nullptr;
}

} // namespace

// For "a\nb", pos goes 0, 2, 4: a final line without a line feed is still read, and a final line
// feed adds no empty line.
RegistryFile ParseRegistryFile(std::string_view text) {
    RegistryFile file;
    file.sections.emplace_back(); // lines before the first header
    size_t pos = 0;
    auto peekLine = [&]() {
        const size_t end = std::min(text.find('\n', pos), text.size());
        return text.substr(pos, end - pos);
    };
    while (pos < text.size()) {
        const std::string_view line = peekLine();
        pos += line.size() + 1;
        const std::string_view trimmed = Trim(line);
        RegistrySection* section = &file.sections.back();

        // Any line starting with "[" opens a section. An unreadable header keeps its whole line as
        // the path, so it can be written back.
        if (!trimmed.empty() && trimmed[0] == '[') {
            RegistrySection next;
            std::string_view path;
            next.valid = HeaderPath(trimmed, path);
            next.path = next.valid ? std::string(path) : std::string(line);
            if (next.valid) next.foldedPath = Fold(path);
            file.sections.push_back(std::move(next));
            continue;
        }

        RegistryItem item;
        std::string_view data;
        // In a section with no usable header, every line is kept raw, values included.
        if (!section->valid || !SplitValueLine(trimmed, item.name, data)) {
            section->items.push_back(RawItem(line));
            continue;
        }
        // Long binary values continue on indented lines after a trailing backslash.
        std::string joined;
        std::string rawText(line);
        // Only hex forms may go on. Each continuation loses its trailing backslash and its
        // indentation. An unindented line, a blank line or a header ends the run and is left for
        // the main loop. rawText keeps all the physical lines, so a joined value that fails to
        // parse is written back as it was read.
        if (StartsWithFolded(data, "hex") && trimmed.back() == '\\') {
            joined.assign(data.substr(0, data.size() - 1));
            while (pos < text.size()) {
                const std::string_view next = peekLine();
                const std::string_view nextTrimmed = Trim(next);
                if (!StartsWithBlank(next) || nextTrimmed.empty() || nextTrimmed[0] == '[') break;
                pos += next.size() + 1;
                rawText += '\n';
                rawText += next;
                const bool more = nextTrimmed.back() == '\\';
                joined += more ? nextTrimmed.substr(0, nextTrimmed.size() - 1) : nextTrimmed;
                if (!more) break;
            }
            data = joined;
        }
        if (!ParseValueData(data, item.value)) {
            section->items.push_back(RawItem(rawText));
            continue;
        }
        item.foldedName = Fold(item.name);
        section->items.push_back(std::move(item));
    }
    // The section before any header is dropped only when it is empty and others exist, so empty
    // text still leaves one section.
    if (file.sections.front().items.empty() && file.sections.size() > 1) {
        file.sections.erase(file.sections.begin());
    }
    RebuildIndex(file);
    return file;
}

// A blank line goes before each header unless the previous line written was blank or nothing has
// been written yet. Parsing "[a]\n[b]" and formatting it therefore gives a blank line between the
// two. The section before any header has an empty path and writes no header line.
std::string FormatRegistryFile(const RegistryFile& file) {
    std::string out;
    bool afterBlank = true; // nothing written yet needs no separating blank line
    for (const RegistrySection& section : file.sections) {
        if (section.valid || !section.path.empty()) {
            if (!afterBlank) out += '\n';
            if (section.valid) {
                out += '[';
                out += section.path;
                out += "]\n";
            } else {
                out += section.path;
                out += '\n';
            }
            afterBlank = false;
        }
        for (const RegistryItem& item : section.items) {
            if (item.raw) {
                out += item.text;
                out += '\n';
                afterBlank = Trim(item.text).empty();
            } else {
                AppendValueLine(out, item);
                afterBlank = false;
            }
        }
    }
    return out;
}

const RegistryValue* FindRegistryValue(const RegistryFile& file, std::string_view key,
                                       std::string_view name) {
    const RegistryItem* item = FindItem(file, key, name);
    return item ? &item->value : nullptr;
}

bool SetRegistryValue(RegistryFile& file, std::string_view key, std::string_view name,
                      const RegistryValue& value) {
    // Anything that would read back differently is refused.
    std::string_view path;
    // The key is checked by building the header it would be written as and reading it back. An
    // empty key or one starting with "-" is refused, and so is a line feed in either string, since
    // it would split the line.
    const std::string header = "[" + std::string(key) + "]";
    if (key.find('\n') != npos || name.find('\n') != npos || !HeaderPath(header, path)) {
        return false;
    }
    // Overwriting in place keeps the item's position and the spelling of its name as first
    // written.
    if (RegistryItem* item = FindItem(file, key, name)) {
        item->value = value;
        return true;
    }
    const std::string foldedKey = Fold(key);
    // The new section goes before the first one whose path starts with the key and a backslash, or
    // at the end if there is none. Adding "A" to a file that holds "[a\b]" puts "[A]" just before
    // it.
    if (!file.keySections.count(foldedKey)) {
        // A new key goes before its first subkey, as an export would list it.
        RegistrySection section;
        section.valid = true;
        section.path = std::string(key);
        section.foldedPath = foldedKey;
        const std::string prefix = foldedKey + "\\";
        const auto at = std::find_if(file.sections.begin(), file.sections.end(), [&](auto& s) {
            return s.valid && s.foldedPath.compare(0, prefix.size(), prefix) == 0;
        });
        file.sections.insert(at, std::move(section));
        RebuildIndex(file);
    }
    // Values are added to the last section holding the key, where a later lookup finds them first.
    RegistrySection& section = file.sections[file.keySections[foldedKey].back()];
    RegistryItem item;
    item.name = std::string(name);
    item.foldedName = Fold(name);
    item.value = value;
    // Before the blank lines that end the section, so they keep separating it.
    auto at = section.items.end();
    while (at != section.items.begin() && std::prev(at)->raw && Trim(std::prev(at)->text).empty()) {
        --at;
    }
    section.items.insert(at, std::move(item));
    return true;
}

// Only Missing resets `file`; every other failure leaves it as it was. The not_found test runs
// before the error check, so a missing file counts as Missing and not as Unreadable.
RegistryFileStatus LoadRegistryFile(const std::filesystem::path& path, RegistryFile& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        file = RegistryFile{};
        return RegistryFileStatus::Missing;
    }
    if (ec || !std::filesystem::is_regular_file(status)) return RegistryFileStatus::Unreadable;
    std::ifstream in(path, std::ios::binary);
    if (!in) return RegistryFileStatus::Unreadable;
    std::string content;
    char buffer[65536];
    // The gcount test still takes the final partial chunk, which makes read report failure.
    // Reading stops as soon as the limit is passed, without reading the rest.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        content.append(buffer, static_cast<size_t>(in.gcount()));
        if (content.size() > kRegistryFileLimit) return RegistryFileStatus::Unreadable;
    }
    if (in.bad()) return RegistryFileStatus::Unreadable;
    file = ParseRegistryFile(content);
    return RegistryFileStatus::Loaded;
}

bool SaveRegistryFile(const std::filesystem::path& path, const RegistryFile& file) {
    std::error_code ec;
    // A failure to create the folders is ignored here; the write that follows reports it.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    return WriteFileAtomically(path, FormatRegistryFile(file));
}

std::filesystem::path SettingsFilePath() {
    // An unset variable reads as empty, so unset and empty are treated alike.
    auto env = [](const char* name) -> std::string_view {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    if (!env("QUIB_CONFIG_DIR").empty()) {
        return std::filesystem::path(env("QUIB_CONFIG_DIR")) / "settings.reg";
    }
    std::filesystem::path base;
    // A relative XDG_CONFIG_HOME falls through to HOME.
    if (std::filesystem::path xdg(env("XDG_CONFIG_HOME")); xdg.is_absolute()) {
        base = xdg; // a relative one is to be ignored
    } else if (!env("HOME").empty()) {
        base = std::filesystem::path(env("HOME")) / ".config";
    } else {
        return {};
    }
    return base / "quib" / "settings.reg";
}

} // namespace quib
