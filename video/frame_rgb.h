#pragma once
// A rendered frame as the display shows it, in 8-bit red, green, blue.
#include <cstdint>
#include <vector>

#include "host/frame_bitmap.h"

namespace quib {

// width x height x 3 bytes, row by row. The full-screen layout gets what the
// display does to it (ComposeFrame, without overlays): with scan lines, the
// brighter colour set and black odd rows; without, the line fill.
std::vector<uint8_t> FrameToRgb(const FrameBitmap& frame, bool scanLines);

} // namespace quib
