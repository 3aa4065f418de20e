/*
 * Corrects a dragged window rectangle so the picture keeps the proportions it had when the drag
 * began.
 */
#include "shell/proportional_resize.h"

namespace quib {

Rect KeepProportions(Rect r, const SizeDragRecord& d) {
    if (d.videoWidth <= 0 || d.videoHeight <= 0) return r;
    const int wH = (r.bottom - d.extraHeight - r.top) * d.videoWidth / d.videoHeight;
    const int hW = (r.right - d.extraWidth - r.left) * d.videoHeight / d.videoWidth;
    // For a 320x240 picture and a proposed 400x240 rectangle: wH is 320 and hW is 300; 0 > -60, so
    // bottom becomes top + 300.
    if (d.videoWidth - wH > d.videoHeight - hW)
        r.bottom = r.top + d.extraHeight + hW;
    else
        r.right = r.left + d.extraWidth + wH;
    return r;
}

} // namespace quib
