/*
 * Copies the displayed screen into the machine's snapshot one fetch at a time, following the beam.
 * BeginPictureFrame resets the beam's position for each frame, or parks it past the last fetch
 * when bHighVideo is set, so that nothing is copied. CatchUpPicture moves the position up to every
 * fetch due by a given T-state. nextFetchT holds the T-state of the next fetch, so callers can
 * skip the work when none is due yet.
 */
#include "video/beam_picture.h"

#include <algorithm>
#include <cstring>

namespace quib {

namespace {

uint32_t NextFetchT(const FrameTiming& ft, uint32_t position) {
    // kNever once all 192 lines have been taken.
    if (position >= kPictureFetches) return PictureBeam::kNever;
    return FetchTime(ft, position / kFetchesPerLine, position % kFetchesPerLine);
}

// How many of a line's fetches are due at or before t.
uint32_t FetchesDue(const FrameTiming& ft, uint32_t line, uint32_t t) {
    const uint32_t start = FetchTime(ft, line, 0);
    if (t < start) return 0;
    const uint32_t d = t - start;
    // From 128 T-states into the line, all 64 fetches are due.
    if (d >= (kFetchesPerLine / 4) * 8) return kFetchesPerLine;
    // Fetches come in groups of 4, one group every 8 T-states; at d = 10, (10/8)*4 + min(2,3) + 1
    // = 7, meaning fetches 0-6 are due.
    return (d / 8) * 4 + std::min(d % 8, 3u) + 1;
}

// Where line `line`'s attributes go in the snapshot: per pixel line with
// per-line colour; otherwise once per character row, from its last line.
uint8_t* AttributeRow(MachineState& m, uint32_t line) {
    if (m.bHighColor) return m.snapshot.attributes.data() + LineOffsetTable[line];
    // Without per-line colour, only a row's last line stores attributes, so the row keeps the
    // attributes fetched on that line.
    if (line % 8 != 7) return nullptr;
    return m.snapshot.attributes.data() + (line / 8) * 32;
}

} // namespace

void BeginPictureFrame(MachineState& m) {
    PictureBeam& beam = m.video.beam;
    beam.position = m.bHighVideo ? 0 : kPictureFetches;
    beam.nextFetchT = NextFetchT(m.timing, beam.position);
}

void CatchUpPicture(MachineState& m, uint32_t t) {
    PictureBeam& beam = m.video.beam;
    const FrameTiming& ft = m.timing;
    const uint8_t* screen = m.displayedScreen();
    while (beam.position < kPictureFetches && beam.nextFetchT <= t) {
        const uint32_t line = beam.position / kFetchesPerLine;
        const uint32_t from = beam.position % kFetchesPerLine;
        const uint32_t to = FetchesDue(ft, line, t);
        const uint8_t* pixels = screen + LineOffsetTable[line];
        const uint8_t* attributes = screen + kScreenPixelBytes + (line / 8) * 32;
        uint8_t* pixelRow = m.snapshot.pixels.data() + LineOffsetTable[line];
        uint8_t* attributeRow = AttributeRow(m, line);
        // A whole line due at once copies both 32-byte rows in one step.
        if (from == 0 && to == kFetchesPerLine) {
            std::memcpy(pixelRow, pixels, 32);
            if (attributeRow) std::memcpy(attributeRow, attributes, 32);
        } else {
            for (uint32_t i = from; i < to; ++i) {
                // Even fetches read bitmap bytes and odd fetches read attribute bytes; fetch 5 is
                // the attribute of column 2, and fetch 6 is the bitmap of column 3.
                const uint32_t column = (i / 4) * 2 + (i % 4) / 2;
                if (i % 2 == 0) {
                    pixelRow[column] = pixels[column];
                } else if (attributeRow) {
                    attributeRow[column] = attributes[column];
                }
            }
        }
        // The loop goes on to the next line only when that line's first fetch is also due by t.
        beam.position = line * kFetchesPerLine + to;
        beam.nextFetchT = NextFetchT(ft, beam.position);
    }
}

} // namespace quib
