#pragma once
// The paper-area renderer: turns the Spectrum's pixel and attribute bytes
// into the frame bitmap's pixels. The video tick calls it once a frame, and
// the redraw of a stopped machine when the screen must be drawn anew.
#include <cstdint>

#include "host/frame_bitmap.h"

namespace quib {

// Fills the paper area of `target` from a Spectrum pixel area (6144 bytes in
// the Spectrum's layout) and attribute area. `flashOff` draws FLASH cells as
// their steady twins, otherwise with ink and paper exchanged. `perLine` says
// the attribute area holds one attribute row per pixel line, at that line's
// LineOffsetTable offset (6144 bytes); otherwise it is the standard 768 bytes.
void RenderScreen(const FrameBitmap& target, const uint8_t* pixels, const uint8_t* attributes,
                  bool flashOff, bool perLine);

} // namespace quib
