/*
 * Turns text into Spectrum key chords and presses them on the emulated keyboard frame by frame.
 * ParseKeys maps each character, each \n escape, each UTF-8 pound sign and each {NAME+NAME} escape
 * to a chord of keys held together. TypeKeys then, for each chord, waits for the ROM to take the
 * previous key, holds the chord for a set number of frames, releases it and leaves a gap. Frames
 * run through the caller's function when one is given, otherwise through RunFrame.
 */
#include "tools/quibrun/typing.h"

#include <cctype>

#include "core/z80.h"

namespace quib {

namespace {

constexpr ZxKey kLetters[26] = {kKeyA, kKeyB, kKeyC, kKeyD, kKeyE, kKeyF, kKeyG, kKeyH, kKeyI,
                                kKeyJ, kKeyK, kKeyL, kKeyM, kKeyN, kKeyO, kKeyP, kKeyQ, kKeyR,
                                kKeyS, kKeyT, kKeyU, kKeyV, kKeyW, kKeyX, kKeyY, kKeyZ};
constexpr ZxKey kDigits[10] = {kKey0, kKey1, kKey2, kKey3, kKey4,
                               kKey5, kKey6, kKey7, kKey8, kKey9};

// The red symbols on the keys, reached with SYMBOL SHIFT.
struct Symbol {
    char c;
    ZxKey key;
};
constexpr Symbol kSymbols[] = {
    {'!', kKey1},  {'@', kKey2}, {'#', kKey3}, {'$', kKey4}, {'%', kKey5}, {'&', kKey6},
    {'\'', kKey7}, {'(', kKey8}, {')', kKey9}, {'_', kKey0}, {'<', kKeyR}, {'>', kKeyT},
    {';', kKeyO},  {'"', kKeyP}, {'^', kKeyH}, {'-', kKeyJ}, {'+', kKeyK}, {'=', kKeyL},
    {':', kKeyZ},  {'?', kKeyC}, {'/', kKeyV}, {'*', kKeyB}, {',', kKeyN}, {'.', kKeyM},
};

// One key by its name inside an escape: CS, SS, ENTER, SPACE, a letter or a digit.
bool keyByName(std::string_view name, ZxKey& key) {
    std::string upper;
    // Names match regardless of case, so "enter", "Cs" and "a" are all accepted.
    for (char c : name) upper += char(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "CS") return key = kKeyCapsShift, true;
    if (upper == "SS") return key = kKeySymbolShift, true;
    if (upper == "ENTER") return key = kKeyEnter, true;
    if (upper == "SPACE") return key = kKeySpace, true;
    // An empty name, as in "{}" or "{A+}", fails here.
    if (upper.size() != 1) return false;
    if (upper[0] >= 'A' && upper[0] <= 'Z') return key = kLetters[upper[0] - 'A'], true;
    if (upper[0] >= '0' && upper[0] <= '9') return key = kDigits[upper[0] - '0'], true;
    return false;
}

bool chordForCharacter(char c, KeyChord& chord) {
    if (c >= 'a' && c <= 'z') return chord = {kLetters[c - 'a']}, true;
    // Capitals are CAPS SHIFT with the letter; for example, 'G' gives {CS, G}.
    if (c >= 'A' && c <= 'Z') return chord = {kKeyCapsShift, kLetters[c - 'A']}, true;
    if (c >= '0' && c <= '9') return chord = {kDigits[c - '0']}, true;
    if (c == ' ') return chord = {kKeySpace}, true;
    if (c == '\n') return chord = {kKeyEnter}, true;
    for (const Symbol& s : kSymbols)
        if (s.c == c) return chord = {kKeySymbolShift, s.key}, true;
    return false;
}

void runFrames(MachineState& m, int frames, const std::function<void(MachineState&)>& runFrame) {
    // An empty function falls back to RunFrame.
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
            // The escape ends at the first '}' after the '{'; escapes do not nest.
            const size_t end = text.find('}', i);
            if (end == std::string_view::npos) {
                error = "unclosed '{' in the text to type";
                return false;
            }
            std::string_view inside = text.substr(i + 1, end - i - 1);
            while (true) {
                const size_t plus = inside.find('+');
                ZxKey key;
                // When there is no '+', substr with npos takes the rest of the escape as the last
                // key name.
                if (!keyByName(inside.substr(0, plus), key)) {
                    error = "no Spectrum key named '" + std::string(inside.substr(0, plus)) +
                            "' (use CS, SS, ENTER, SPACE, a letter or a digit)";
                    return false;
                }
                chord.push_back(key);
                if (plus == std::string_view::npos) break;
                inside.remove_prefix(plus + 1);
            }
            // The loop's ++i then steps past the '}'.
            i = end;
        } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            chord = {kKeyEnter};
            ++i;
        } else if (text.substr(i, 2) == "\u00A3") { // the pound sign, in UTF-8
            chord = {kKeySymbolShift, kKeyX};
            ++i;
        } else if (!chordForCharacter(c, chord)) {
            error = "cannot type '" + std::string(1, c) +
                    "': no key gives it directly (use a {CS+SS}-style escape)";
            return false;
        }
        chords.push_back(std::move(chord));
    }
    return true;
}

void TypeKeys(MachineState& m, const std::vector<KeyChord>& chords, TypingPace pace,
              const std::function<void(MachineState&)>& runFrame) {
    bool romTakesKeys = true; // until one wait shows it does not
    for (const KeyChord& chord : chords) {
        // Waits while the ROM has not yet taken the previous key. The limit is checked before each
        // frame, so with takeFrames 3 at most 4 frames run; once a wait times out, no later chord
        // waits at all.
        for (int i = 0; romTakesKeys && keyWaiting(m); ++i) {
            if (i == pace.takeFrames) romTakesKeys = false;
            runFrames(m, 1, runFrame);
        }
        // Every key of the chord goes down together, stays down for holdFrames frames and then
        // comes up together.
        for (ZxKey key : chord) PressZxKey(m.keyboard, key, true);
        runFrames(m, pace.holdFrames, runFrame);
        for (ZxKey key : chord) PressZxKey(m.keyboard, key, false);
        runFrames(m, pace.gapFrames, runFrame);
    }
}

} // namespace quib
