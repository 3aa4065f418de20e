#include "input/pc_characters.h"

#include "input/key_mapping.h"

namespace quib {

namespace {

constexpr ZxChord chord(ZxKey key) {
    return ZxChord{{key, ZxKey{}}, 1};
}
constexpr ZxChord chord(ZxKey shift, ZxKey key) {
    return ZxChord{{shift, key}, 2};
}
constexpr ZxChord caps(ZxKey key) {
    return chord(kKeyCapsShift, key);
}
constexpr ZxChord symbol(ZxKey key) {
    return chord(kKeySymbolShift, key);
}
constexpr ZxChord kExtendMode = chord(kKeyCapsShift, kKeySymbolShift);

struct CharacterStroke {
    char32_t c;
    ZxStroke stroke;
};

// The symbols printed in red on the keys (SYMBOL SHIFT), then those the
// Spectrum reaches in extended mode. The Spectrum's character 0x60 is the
// pound sign, so the PC's backquote gives it as well.
constexpr CharacterStroke kSymbols[] = {
    {'!', {{}, symbol(kKey1)}},
    {'@', {{}, symbol(kKey2)}},
    {'#', {{}, symbol(kKey3)}},
    {'$', {{}, symbol(kKey4)}},
    {'%', {{}, symbol(kKey5)}},
    {'&', {{}, symbol(kKey6)}},
    {'\'', {{}, symbol(kKey7)}},
    {'(', {{}, symbol(kKey8)}},
    {')', {{}, symbol(kKey9)}},
    {'_', {{}, symbol(kKey0)}},
    {'<', {{}, symbol(kKeyR)}},
    {'>', {{}, symbol(kKeyT)}},
    {';', {{}, symbol(kKeyO)}},
    {'"', {{}, symbol(kKeyP)}},
    {'^', {{}, symbol(kKeyH)}},
    {'-', {{}, symbol(kKeyJ)}},
    {'+', {{}, symbol(kKeyK)}},
    {'=', {{}, symbol(kKeyL)}},
    {':', {{}, symbol(kKeyZ)}},
    {'?', {{}, symbol(kKeyC)}},
    {'/', {{}, symbol(kKeyV)}},
    {'*', {{}, symbol(kKeyB)}},
    {',', {{}, symbol(kKeyN)}},
    {'.', {{}, symbol(kKeyM)}},
    {U'\u00A3', {{}, symbol(kKeyX)}}, // pound sign
    {'`', {{}, symbol(kKeyX)}},
    {'[', {kExtendMode, symbol(kKeyY)}},
    {']', {kExtendMode, symbol(kKeyU)}},
    {'{', {kExtendMode, symbol(kKeyF)}},
    {'}', {kExtendMode, symbol(kKeyG)}},
    {'\\', {kExtendMode, symbol(kKeyD)}},
    {'|', {kExtendMode, symbol(kKeyS)}},
    {'~', {kExtendMode, symbol(kKeyA)}},
    {U'\u00A9', {kExtendMode, symbol(kKeyP)}}, // copyright sign
};

constexpr uint8_t kVkCapital = 0x14; // Caps Lock
constexpr uint8_t kVkDelete = 0x2E;

ZxChord editingChord(unsigned vk) {
    switch (vk) {
    case kVkBack:
    case kVkDelete: return caps(kKey0); // DELETE
    case kVkLeft: return caps(kKey5);
    case kVkDown: return caps(kKey6);
    case kVkUp: return caps(kKey7);
    case kVkRight: return caps(kKey8);
    case kVkReturn: return chord(kKeyEnter);
    case kVkEscape: return caps(kKeySpace); // BREAK
    case kVkTab: return kExtendMode;
    case kVkCapital: return caps(kKey2); // CAPS LOCK
    default: return {};
    }
}

} // namespace

ZxStroke ZxStrokeFor(unsigned vk, char32_t c, bool ctrl) {
    // Letters and digits are their own key codes.
    if (c >= 'a' && c <= 'z') return {{}, chord(KeyMapTable[c - 'a' + 'A'])};
    if (c >= 'A' && c <= 'Z') return {{}, caps(KeyMapTable[c])};
    if (c >= '0' && c <= '9') return {{}, chord(KeyMapTable[c])};
    if (c == ' ') return {{}, chord(kKeySpace)};
    for (const CharacterStroke& s : kSymbols)
        if (s.c == c) return s.stroke;
    if (c > ' ' && c != 0x7F) return {}; // a character the Spectrum has no key for
    if (const ZxChord editing = editingChord(vk); editing.count) return {{}, editing};
    // Ctrl+key: the key in its Spectrum place with SYMBOL SHIFT.
    const bool placed =
        (vk >= kVkA && vk <= kVkA + 25) || (vk >= kVk0 && vk <= kVk0 + 9) || vk == kVkSpace;
    if (ctrl && placed) return {{}, symbol(KeyMapTable[vk])};
    return {};
}

} // namespace quib
