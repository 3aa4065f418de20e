#pragma once
// The 48K keyboard picture that keyboard help shows in place of the screen.
// It is generated at build time (tools/) and embedded; the video tick and
// the redraw of a stopped machine draw it instead of screen memory.
#include <cstdint>

namespace quib {

// The 48K keyboard drawn as a 6912-byte Spectrum screen (pixels, then
// attributes), shown while keyboard help is on. Generated at build time from
// the 48K ROM's character set; null when the build had no 48K ROM.
const uint8_t* BuiltinKeyboardHelpScreen();

// The picture above, or a blank screen when the build had none.
const uint8_t* KeyboardHelpScreen();

} // namespace quib
