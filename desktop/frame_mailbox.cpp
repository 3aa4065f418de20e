/*
 * Passes frames through three buffers whose indices writing_, newest_ and reading_ stay a
 * permutation of 0, 1 and 2. publish fills writing_ and then swaps it with newest_; takeNewest
 * swaps newest_ with reading_. Because of this, the buffer the window paints from is never the one
 * being written. The changed-row span is carried through each swap, and spans are merged when
 * frames go untaken.
 */
#include "desktop/frame_mailbox.h"

#include <algorithm>
#include <cstring>

namespace quib {

namespace {

// The rows in which `frame` differs from `shown`.
RowSpan differingRows(const DisplayFrame& shown, const FrameBitmap& frame,
                      const std::array<uint32_t, 256>& colourTable) {
    // Every row counts as changed when there is no earlier frame, or when the layout, format or
    // size differ, or when an 8-bit frame's palette differs.
    const RowSpan all{0, frame.height()};
    if (shown.empty() || shown.layout != frame.layout || shown.format != frame.format ||
        shown.width != frame.width() || shown.height != frame.height())
        return all;
    if (frame.format == PixelFormat8 && shown.colourTable != colourTable) return all;
    const size_t row = shown.pitch();
    const auto same = [&](uint32_t y) {
        return std::memcmp(shown.bytes.data() + y * row, frame.bits + y * frame.pitch, row) == 0;
    };
    // Unchanged rows are trimmed from the top and bottom only, so if rows 10 and 50 differ the
    // span is {10, 51}. An identical frame trims down to an empty span.
    RowSpan changed{0, shown.height};
    while (changed.top < changed.bottom && same(changed.top)) ++changed.top;
    while (changed.bottom > changed.top && same(changed.bottom - 1)) --changed.bottom;
    return changed;
}

RowSpan joined(RowSpan a, RowSpan b) {
    return {std::min(a.top, b.top), std::max(a.bottom, b.bottom)};
}

} // namespace

bool FrameMailbox::publish(const FrameBitmap& frame, const std::array<uint32_t, 256>& colourTable) {
    int last;
    {
        std::lock_guard lock(mutex_);
        // Whether or not it has been taken yet, this buffer holds the last frame that was
        // published.
        last = fresh_ ? newest_ : reading_;
    }
    // Only this thread writes the buffers, so the last one can be read
    // unlocked while the window paints from it.
    const RowSpan changed = differingRows(buffers_[last], frame, colourTable);
    // An identical frame costs no copy, no swap and no wake-up.
    if (changed.empty()) {
        unchanged_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    DisplayFrame& out = buffers_[writing_];
    out.layout = frame.layout;
    out.format = frame.format;
    out.width = frame.width();
    out.height = frame.height();
    if (frame.format == PixelFormat8) out.colourTable = colourTable;
    const size_t row = out.pitch();
    out.bytes.resize(row * out.height);
    for (uint32_t y = 0; y < out.height; ++y)
        std::memcpy(out.bytes.data() + y * row, frame.bits + y * frame.pitch, row);
    {
        std::lock_guard lock(mutex_);
        std::swap(writing_, newest_);
        // When the previous newest frame was never taken, the window will skip it, so the spans
        // are joined: {10,20} followed by {40,50} gives {10,50}.
        freshChanges_ = fresh_ ? joined(freshChanges_, changed) : changed;
        fresh_ = true;
    }
    published_.fetch_add(1, std::memory_order_relaxed);
    // The exchange lets only the first publish after a take call wake.
    if (!wakePending_.exchange(true) && wake) wake();
    return true;
}

bool FrameMailbox::takeNewest() {
    // Clearing the flag before taking the lock means any publish that comes after this point wakes
    // the window again.
    wakePending_.store(false);
    std::lock_guard lock(mutex_);
    if (!fresh_) return false;
    std::swap(newest_, reading_);
    takenChanges_ = freshChanges_;
    fresh_ = false;
    return true;
}

} // namespace quib
