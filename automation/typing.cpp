/*
 * Converts text into Spectrum key chords and types them into a running machine. ParseKeys makes
 * one pass over the text. {..} escapes become chords of named keys, and a newline or the two
 * characters "\n" become ENTER. Every other character goes through ZxStrokeFor, whose prefix chord
 * and main chord are appended in that order. TypeKeys presses each chord for holdFrames and rests
 * for gapFrames. Before each chord it waits for the ROM to clear the FLAGS new-key bit, and it
 * stops waiting for the rest of the text once one wait reaches takeFrames.
 */
#include "automation/typing.h"

#include <cctype>

#include "core/z80.h"
#include "input/key_mapping.h"
#include "input/pc_characters.h"

namespace quib {

namespace {

// One key by its name inside an escape: CS, SS, ENTER, SPACE, a letter or a digit.
bool keyByName(std::string_view name, ZxKey& key) {
    // Upper-cased so escapes match in any case: "cs" is CS.
    std::string upper;
    for (char c : name) upper += char(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "CS") return key = kKeyCapsShift, true;
    if (upper == "SS") return key = kKeySymbolShift, true;
    if (upper == "ENTER") return key = kKeyEnter, true;
    if (upper == "SPACE") return key = kKeySpace, true;
    if (upper.size() != 1 || !std::isalnum(static_cast<unsigned char>(upper[0]))) return false;
    // KeyMapTable is indexed by the capital's ASCII code: "p" becomes 'P', 0x50.
    key = KeyMapTable[uint8_t(upper[0])]; // letters and digits are their own key codes
    return true;
}

// Copies only the first count keys; a stroke part with count 0 adds no chord.
void append(std::vector<KeyChord>& chords, const ZxChord& chord) {
    if (chord.count) chords.emplace_back(chord.keys.begin(), chord.keys.begin() + chord.count);
}

// The character at text[i] (ASCII or a two-byte UTF-8 sequence); i moves to its last byte.
char32_t characterAt(std::string_view text, size_t& i) {
    // Only two-byte sequences are decoded: C2 A9 gives (0x02 << 6) | 0x29 = 0xA9. Any other byte,
    // including the first byte of a longer sequence, is returned alone.
    const auto lead = static_cast<unsigned char>(text[i]);
    if ((lead & 0xE0) == 0xC0 && i + 1 < text.size()) {
        const auto trail = static_cast<unsigned char>(text[i + 1]);
        if ((trail & 0xC0) == 0x80) return ++i, char32_t(((lead & 0x1F) << 6) | (trail & 0x3F));
    }
    return lead;
}

void runFrames(MachineState& m, int frames, const std::function<void(MachineState&)>& runFrame) {
    // Uses the caller's runner when one is set, else the plain RunFrame.
    for (int i = 0; i < frames; ++i) runFrame ? runFrame(m) : RunFrame(m);
}

// FLAGS bit 5: the ROM's keyboard scan has put a new key in LAST_K that has
// not been taken yet.
constexpr uint16_t kFlags = 0x5C3B;
constexpr uint8_t kNewKey = 0x20;

bool keyWaiting(const MachineState& m) {
    return (m.memory.map.readByte(kFlags) & kNewKey) != 0;
}

} // namespace

bool ParseKeys(std::string_view text, std::vector<KeyChord>& chords, std::string& error) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        KeyChord chord;
        if (c == '{') {
            // The escape ends at the first '}' after '{', so escapes cannot nest, and "{}" gives
            // an empty name that keyByName rejects.
            const size_t end = text.find('}', i);
            if (end == std::string_view::npos) {
                error = "unclosed '{' in the text to type";
                return false;
            }
            std::string_view inside = text.substr(i + 1, end - i - 1);
            while (true) {
                const size_t plus = inside.find('+');
                ZxKey key;
                if (!keyByName(inside.substr(0, plus), key)) {
                    error = "no Spectrum key named '" + std::string(inside.substr(0, plus)) +
                            "' (use CS, SS, ENTER, SPACE, a letter or a digit)";
                    return false;
                }
                chord.push_back(key);
                if (plus == std::string_view::npos) break;
                inside.remove_prefix(plus + 1);
            }
            i = end;
            chords.push_back(std::move(chord));
        } else if (c == '\n' || (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n')) {
            chords.push_back({kKeyEnter});
            i += c != '\n';
        } else {
            const size_t first = i;
            // characterAt may move i onto the second byte of a UTF-8 pair, so the error text
            // covers both bytes and the loop's ++i steps past them.
            const ZxStroke stroke = ZxStrokeFor(0, characterAt(text, i), false);
            if (stroke.empty()) {
                error = "cannot type '" + std::string(text.substr(first, i + 1 - first)) +
                        "': no key gives it (use a {CS+SS}-style escape)";
                return false;
            }
            append(chords, stroke.prefix);
            append(chords, stroke.chord);
        }
    }
    return true;
}

void TypeKeys(MachineState& m, const std::vector<KeyChord>& chords, TypingPace pace,
              const std::function<void(MachineState&)>& runFrame) {
    // Once false, this stays false for every remaining chord.
    bool romTakesKeys = true; // until one wait shows it does not
    for (const KeyChord& chord : chords) {
        // The flag is cleared at i == takeFrames but that frame still runs, so a wait lasts at
        // most takeFrames + 1 frames.
        for (int i = 0; romTakesKeys && keyWaiting(m); ++i) {
            if (i == pace.takeFrames) romTakesKeys = false;
            runFrames(m, 1, runFrame);
        }
        // All keys of the chord go down together and come up together after holdFrames.
        for (ZxKey key : chord) PressZxKey(m.keyboard, key, true);
        runFrames(m, pace.holdFrames, runFrame);
        for (ZxKey key : chord) PressZxKey(m.keyboard, key, false);
        runFrames(m, pace.gapFrames, runFrame);
    }
}

} // namespace quib
