/*
 * Passes frames from the emulation thread to the window through three buffers. publish copies a
 * frame into writing_ and swaps it with newest_ under the mutex, and takeNewest swaps newest_ with
 * reading_. fresh_ marks that newest_ holds a frame not yet taken. A frame identical to the last
 * one published is counted and dropped. wake runs once per batch, until the reader's takeNewest
 * clears wakePending_.
 */
#include "shell/frame_mailbox.h"

#include <cstring>

namespace quib {

namespace {

bool sameFrame(const DisplayFrame& shown, const FrameBitmap& frame,
               const std::array<uint32_t, 256>& colourTable) {
    // A different shape or format, or an empty buffer, counts as a change without comparing any
    // pixels.
    if (shown.empty() || shown.layout != frame.layout || shown.format != frame.format ||
        shown.width != frame.width() || shown.height != frame.height())
        return false;
    if (frame.format == PixelFormat8 && shown.colourTable != colourTable) return false;
    const size_t row = shown.pitch();
    // Each row compares pitch() bytes of the stored copy with the source row found at frame.pitch
    // intervals, so the two strides can differ.
    for (uint32_t y = 0; y < shown.height; ++y)
        if (std::memcmp(shown.bytes.data() + y * row, frame.bits + y * frame.pitch, row))
            return false;
    return true;
}

} // namespace

bool FrameMailbox::publish(const FrameBitmap& frame, const std::array<uint32_t, 256>& colourTable) {
    int last;
    {
        std::lock_guard lock(mutex_);
        // The frame to compare against is the one still waiting if there is one, otherwise the one
        // being read; either way it is the last frame published.
        last = fresh_ ? newest_ : reading_;
    }
    // Only this thread writes the buffers, so the last one can be read
    // unlocked while the window paints from it.
    if (sameFrame(buffers_[last], frame, colourTable)) {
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
        // After the swap, the filled buffer is the newest, and the old newest becomes the next one
        // to write. If that old newest was never taken, its frame is dropped.
        std::swap(writing_, newest_);
        fresh_ = true;
    }
    published_.fetch_add(1, std::memory_order_relaxed);
    // exchange returns the previous flag, so only the first publish after a takeNewest calls wake,
    // and only when a wake is set.
    if (!wakePending_.exchange(true) && wake) wake();
    return true;
}

bool FrameMailbox::takeNewest() {
    // The flag is cleared before the check, so any frame published after this point wakes the
    // reader again.
    wakePending_.store(false);
    std::lock_guard lock(mutex_);
    if (!fresh_) return false;
    std::swap(newest_, reading_);
    fresh_ = false;
    return true;
}

} // namespace quib
