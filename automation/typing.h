#pragma once
// Types text on the Spectrum keyboard the way a person would.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine_state.h"

namespace quib {

// Keys pressed together for one character.
using KeyChord = std::vector<ZxKey>;

// Turns text into key presses: letters (capitals with CAPS SHIFT), digits,
// space, the symbols printed on the keys in red (with SYMBOL SHIFT), "\n" or a
// newline for ENTER, and escapes such as {CS+6}, {SS+P}, {ENTER}, {CS+SS}
// for keys held together. Keywords are not spelled out: in 48 BASIC "p" is the
// P key, which gives PRINT. Returns false with a message for anything that has
// no key.
bool ParseKeys(std::string_view text, std::vector<KeyChord>& chords, std::string& error);

// How long keys are held and how long the keyboard rests between them, in
// frames: long enough for the ROM's once-a-frame scan and its debounce, short
// of its auto-repeat. Before each key the typist also waits, up to
// `takeFrames`, for the ROM to have taken the key before: its keyboard scan
// keeps one new key, and a second one would replace it.
struct TypingPace {
    int holdFrames = 4;
    int gapFrames = 8;
    int takeFrames = 100;
};

// Presses and releases each chord in turn, running frames in between: through
// `runFrame` when given (a runner that does more each frame), else RunFrame.
// A program that reads the keys itself never takes them the ROM's way: once a
// wait has ended at takeFrames, the rest are typed at the plain pace.
void TypeKeys(MachineState& m, const std::vector<KeyChord>& chords, TypingPace pace = {},
              const std::function<void(MachineState&)>& runFrame = {});

} // namespace quib
