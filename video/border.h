#pragma once
// The timed border of the full-screen layout.
#include <cstdint>

#include "host/frame_bitmap.h"
#include "machine/frame_timing.h"
#include "video/video_state.h"

namespace quib {

// An OUT to the ULA port set the border to `colour` (0-7) at `tstate` of the
// frame (the T-state it reached the port). A repeat of the colour in force adds nothing; once the
// list is full, further changes land in its spare last entry and are not shown.
inline void RecordBorderChange(BorderChangeList& list, uint8_t colour, uint32_t tstate) {
    const uint8_t index = uint8_t(colour + 10);
    if (list.colour[list.count - 1] == index) return;
    list.colour[list.count] = index;
    list.tstate[list.count] = tstate;
    if (list.count < BorderChangeList::kCapacity - 1) ++list.count;
}

// The frame is over: the last colour carries into the next one from T-state 0.
void RestartBorderChangeList(BorderChangeList& list);

// After a machine reset: two entries of `colour` (T-states 0 and 1), so that
// the next full-screen frame draws its border whole.
void ResetBorderChangeList(BorderChangeList& list, uint8_t colour);

// The T-state at which the first border chunk (top left) is latched: 24
// lines above and 32 pixels left of the paper's corner.
int32_t FirstBorderUnitT(const FrameTiming& timing);

// Draws the 24 top, 24 bottom and 32 left and right Spectrum pixels of border
// of a full-screen target from the frame's border changes, with rounded
// corners. Each chunk of FrameTiming::borderStepT T-states (8 pixels on the
// ULA machines, 2 on the Pentagon) shows the colour latched at its T-state. Skipped when the
// target's border is known to be current; `indicatorsLit` (disk motor or tape running) means the
// lights drawn over the border may have covered it, so it is always drawn.
void RenderBorder(const FrameBitmap& target, VideoState& video, const FrameTiming& timing,
                  bool indicatorsLit);

// The window with the border (bWindowBorder): the border of a full-screen
// target, as RenderBorder drew it, at single size into the border area of a
// WindowBorder target in its own pixel format. The paper area is left alone.
void CopyBorderToWindow(const FrameBitmap& fullScreen, const FrameBitmap& window);

} // namespace quib
