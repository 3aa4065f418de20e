#pragma once
// CSW recordings (versions 1.01 and 2.00): the signal of a cassette as the
// number of samples between its edges, run-length coded and, in version 2,
// optionally deflated (Z-RLE). An open unpacks the runs once; the player
// reads them with a cursor.
#include <cstdint>
#include <optional>
#include <span>

#include "base/padded_bytes.h"
#include "tape/signal_segment.h"

namespace quib {

struct CswRecording {
    PaddedBytes runs; // the RLE pulse data, unpacked
    uint32_t sampleRate = 0;
    uint8_t firstLevel = 0; // the level of the first pulse
    uint64_t samples = 0;   // the whole recording
};

// The recording in a CSW file, or nothing when the file is no CSW this
// program plays: an unknown version or compression, a rate of 0, data that
// does not inflate, or no pulse at all.
std::optional<CswRecording> ReadCswFile(std::span<const uint8_t> file);

struct CswCursor {
    uint32_t at = 0;        // next byte of the runs
    uint8_t level = 0;      // of the next pulse
    uint64_t remainder = 0; // carried from pulse to pulse so that lengths never drift
};

void CswSeekStart(CswCursor& c, const CswRecording& csw);
SignalStep NextCswSegment(const CswRecording& csw, CswCursor& c, SignalSegment& out);

} // namespace quib
