#pragma once
// Typing on the PC keyboard (bPCKeyboard): each PC key press becomes the
// Spectrum keys of the character it produced (pc_characters.h). Presses are
// queued by the user-interface thread and put into the matrix once a frame by
// the emulation thread, one chord at a time and paced for the ROM's key scan,
// so text typed fast, with keys overlapping and the shifts changing from one
// character to the next, arrives whole and in order.
#include "input/input_state.h"
#include "machine/machine_state.h"

namespace quib {

// Frames a chord stays in the matrix at the least, so the frame interrupt's
// key scan sees it.
constexpr uint8_t kTypedHoldFrames = 2;
// The ROM's key scan takes a key again, or a third key, only after it has
// missed a remembered key this many frames; it remembers two keys.
constexpr uint8_t kKeyScanMemoryFrames = 5;
constexpr uint8_t kKeyScanMemoryKeys = 2;

// A PC key pressed or released (user-interface thread). `character` is the
// Unicode character the key produced, 0 for none; `ctrl` is whether Ctrl is
// held. A PC key that types nothing is ignored, as is the auto-repeat of one
// already down: the Spectrum repeats keys itself.
void PcTypingKeyDown(PcTypingState& typing, unsigned vk, char32_t character, bool ctrl);
void PcTypingKeyUp(PcTypingState& typing, unsigned vk);

// Once a frame on the emulation thread, before the frame runs: takes the
// queued events and changes the matrix as the pacing allows. The newest key
// pressed wins: a held chord is let go when another is waiting.
void PcTypingFrame(PcTypingState& typing, MachineState& m);

} // namespace quib
