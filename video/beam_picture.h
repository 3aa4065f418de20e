#pragma once
// The picture as the beam fetches it. The ULA (or gate array) reads each
// pair of screen columns at its own T-state (FrameTiming::pictureFetchT);
// the snapshot holds what each of those reads found. Nothing is done per
// T-state: before anything changes the displayed screen (a processor write,
// a switch to the other screen bank, a trap) the fetches due by then are
// taken from memory, and the frame's end takes the rest. The renderer then
// draws the snapshot as usual.
#include <cstdint>

#include "machine/machine_state.h"

namespace quib {

constexpr uint32_t kFetchesPerLine = 64; // 32 columns: bitmap and attribute each
constexpr uint32_t kPictureFetches = 192 * kFetchesPerLine;

// The T-state of fetch `index` (0-63) of pixel line `line`: pair of columns
// index / 4, then bitmap, attribute, next bitmap, next attribute.
constexpr uint32_t FetchTime(const FrameTiming& ft, uint32_t line, uint32_t index) {
    return ft.pictureFetchT + line * ft.lineLength + (index / 4) * 8 + index % 4;
}

// A new frame: nothing fetched yet. With the beam off (bHighVideo) the
// snapshot is left alone and the display takes the live screen.
void BeginPictureFrame(MachineState& m);

// Takes every fetch due at or before T-state t from the displayed screen.
void CatchUpPicture(MachineState& m, uint32_t t);

// Takes the frame's remaining fetches.
inline void FinishPictureFrame(MachineState& m) {
    if (m.video.beam.nextFetchT != PictureBeam::kNever) CatchUpPicture(m, UINT32_MAX - 1);
}

// A processor write to `address` lands at T-state t: when it is a byte of
// the displayed screen, the fetches made before it keep the old value.
inline void BeforeScreenWrite(MachineState& m, uint16_t address, uint32_t t) {
    const PageMap& map = m.memory.map;
    const uint32_t at = (uint32_t(map.page[address >> 14]) * kPageSize | (address & 0x3FFFu));
    if (at - m.screenOffset < kScreenBytes && t >= m.video.beam.nextFetchT) CatchUpPicture(m, t);
}

} // namespace quib
