/*
 * Turns a text of PC key names into chords and presses or releases them as host key events.
 * ParsePcKeys splits the text at whitespace and each word at '+', then resolves every name with
 * keyByName. keyByName tries a single letter or digit first, then the name table, then the NUMn
 * and Fn forms. PressPcChord feeds each key to KeyDown or KeyUp and keeps the shared atomic
 * heldModifiers word in step, so the mapping sees a Shift or Ctrl as held during that key's own
 * events.
 */
#include "automation/pc_keys.h"

#include <cctype>

#include "input/key_mapping.h"
#include "input/virtual_keys.h"

namespace quib {

namespace {

// One row of the name table: an upper-case name, its virtual-key code, and the modifier bit it
// holds while down (0 for ordinary keys).
struct NamedKey {
    const char* name;
    uint8_t vk;
    uint32_t modifier;
};

// Names must be upper case, because keyByName upper-cases its input before comparing; SHIFT and
// LSHIFT give the same key.
constexpr NamedKey kNamedKeys[] = {
    {"ENTER", kVkReturn, 0},
    {"RETURN", kVkReturn, 0},
    {"ESC", kVkEscape, 0},
    {"ESCAPE", kVkEscape, 0},
    {"SPACE", kVkSpace, 0},
    {"BACKSPACE", kVkBack, 0},
    {"TAB", kVkTab, 0},
    {"SHIFT", kVkShift, ModLeftShift},
    {"LSHIFT", kVkShift, ModLeftShift},
    {"RSHIFT", kVkShift, ModRightShift},
    {"CTRL", kVkControl, ModCtrl},
    {"LEFT", kVkLeft, 0},
    {"UP", kVkUp, 0},
    {"RIGHT", kVkRight, 0},
    {"DOWN", kVkDown, 0},
    {"INSERT", kVkInsert, 0},
    {"NUMPLUS", kVkAdd, 0},
    {"COMMA", kVkOemComma, 0},
    {"MINUS", kVkOemMinus, 0},
    {"PERIOD", kVkOemPeriod, 0},
};

// Upper-cases a copy of the name so matching ignores case; on false, key is left untouched.
bool keyByName(std::string_view name, PcKey& key) {
    std::string upper;
    for (char c : name) upper += char(std::toupper(static_cast<unsigned char>(c)));
    // A single letter or digit after upper-casing: "a" becomes 'A', code 0x41.
    if (upper.size() == 1 && std::isalnum(static_cast<unsigned char>(upper[0]))) {
        key = {uint8_t(upper[0]), 0}; // the codes of letters and digits are their capitals
        return true;
    }
    for (const NamedKey& k : kNamedKeys)
        if (upper == k.name) return key = {k.vk, k.modifier}, true;
    // Reached only after the table, so NUMPLUS is already taken; "NUM7" gives kVkNumpad0 + 7,
    // while "NUM" or "NUMX" fail.
    if (upper.size() == 4 && upper.starts_with("NUM") && std::isdigit((unsigned char)upper[3]))
        return key = {uint8_t(kVkNumpad0 + (upper[3] - '0')), 0}, true;
    // A lone "F" was already taken as a letter. "F10" gives digits "10", n = 10 and kVkF1 + 9. A
    // leading zero or any non-digit is rejected before stoi, and "F13" fails the range.
    if (upper.size() >= 2 && upper.size() <= 3 && upper[0] == 'F') {
        const std::string digits = upper.substr(1);
        if (digits.find_first_not_of("0123456789") == std::string::npos && digits[0] != '0') {
            const int n = std::stoi(digits);
            if (n >= 1 && n <= 12) return key = {uint8_t(kVkF1 + n - 1), 0}, true;
        }
    }
    return false;
}

} // namespace

// Appends to chords without clearing them, and chords parsed before an error stay appended; empty
// or all-space text returns true and adds nothing.
bool ParsePcKeys(std::string_view text, std::vector<PcChord>& chords, std::string& error) {
    size_t i = 0;
    while (true) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= text.size()) return true;
        size_t end = i;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        std::string_view word = text.substr(i, end - i);
        i = end;
        PcChord chord;
        while (true) {
            // With no '+', substr(0, npos) takes the rest of the word.
            const size_t plus = word.find('+');
            const std::string_view name = word.substr(0, plus);
            PcKey key;
            // An empty name comes from "+A", "A+" or "A++B"; the message quotes the text up to the
            // end of the current word.
            if (name.empty()) {
                error = "empty key name in '" + std::string(text.substr(0, end)) + "'";
                return false;
            }
            if (!keyByName(name, key)) {
                error = "no PC key named '" + std::string(name) + "'";
                return false;
            }
            chord.push_back(key);
            if (plus == std::string_view::npos) break;
            // For "A+", this leaves an empty word, so the next pass reports the empty name.
            word.remove_prefix(plus + 1);
        }
        chords.push_back(std::move(chord));
    }
}

void PressPcChord(PcKeyboard& k, const PcChord& chord, bool pressed) {
    auto event = [&](const PcKey& key) {
        if (pressed) {
            // The bit is set before KeyDown, so the modifiers passed already include this key's
            // own one.
            if (key.modifier) k.heldModifiers.fetch_or(key.modifier);
            KeyDown(k.input, k.machine, k.settings, key.vk, k.heldModifiers.load());
        } else {
            KeyUp(k.input, k.machine, k.settings, key.vk, k.heldModifiers.load());
            // The bit is cleared only after KeyUp, so releasing Shift is still reported with Shift
            // held.
            if (key.modifier) k.heldModifiers.fetch_and(~key.modifier);
        }
    };
    // For Shift+A, the press goes Shift then A, and the release goes A then Shift.
    if (pressed)
        for (const PcKey& key : chord) event(key);
    else
        for (auto it = chord.rbegin(); it != chord.rend(); ++it) event(*it);
}

} // namespace quib
