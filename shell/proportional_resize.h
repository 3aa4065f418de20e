#pragma once
// Keeping the picture's proportions while the user drags the window's
// bottom-right corner. Pure arithmetic on rectangles.
#include "host/settings.h" // Rect

namespace quib {

// Taken when the drag begins.
struct SizeDragRecord {
    int extraWidth = 0;  // window width - picture width
    int extraHeight = 0; // window height - picture height
    int videoWidth = 1;
    int videoHeight = 1;
};

// The proposed window rectangle corrected so that the picture keeps the
// proportions it had when the drag began: the side that moved less follows
// the other one.
Rect KeepProportions(Rect proposed, const SizeDragRecord& drag);

} // namespace quib
