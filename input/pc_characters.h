#pragma once
// The PC keyboard as a typewriter: the character a PC key produces (on
// whatever layout the user has) and the PC editing keys, turned into the
// Spectrum key combinations that give them. Pure tables; the typing
// sequencer (pc_typing.h) presses what they return.
#include <array>
#include <cstdint>

#include "input/keyboard_matrix.h"

namespace quib {

// Keys held together; `count` 0 is no key.
struct ZxChord {
    std::array<ZxKey, 2> keys{};
    uint8_t count = 0;

    // The key the Spectrum's key scan remembers: the one besides the shifts.
    ZxKey mainKey() const { return count ? keys[count - 1] : ZxKey{0xFF, 0}; }
    friend bool operator==(const ZxChord&, const ZxChord&) = default;
};

// What one PC key press types: an optional chord tapped first (EXTEND MODE
// for the symbols the Spectrum has only in extended mode), then the chord held
// for as long as the PC key is.
struct ZxStroke {
    ZxChord prefix;
    ZxChord chord;
    bool empty() const { return chord.count == 0; }
};

// The stroke for a key press: `character` is the Unicode character the key
// produced (0 for none), `vk` its virtual-key code, `ctrl` whether Ctrl is held.
// A printable character decides by itself; without one, the editing keys
// (Backspace and Delete, the cursor keys, Enter, Esc as BREAK, Tab as EXTEND
// MODE, Caps Lock) are used, and a letter, digit or Space with Ctrl becomes
// SYMBOL SHIFT + that key, for the keywords and symbols on SYMBOL SHIFT.
// Anything else types nothing.
ZxStroke ZxStrokeFor(unsigned vk, char32_t character, bool ctrl);

} // namespace quib
