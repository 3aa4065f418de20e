#pragma once
// The decoder of the run-length scheme of Z80 snapshots and SLT level data:
// ED ED n b stands for n copies of b, every other byte for itself. Here so
// that the snapshot loaders and the tape's level-load trap share it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quib {

// Decodes up to `inLength` input bytes, of which those past the end of `in`
// read as zeros, handing each run to put(byte, count). Stops once `outLimit`
// bytes were produced, so a run is cut at the limit. Returns the bytes produced;
// `consumed`, when given, receives the input bytes used.
template <class Put>
size_t DecodeRuns(std::span<const uint8_t> in, size_t inLength, size_t outLimit, Put&& put,
                  size_t* consumed = nullptr) {
    auto at = [&](size_t k) -> uint8_t { return k < in.size() ? in[k] : 0; };
    size_t i = 0, produced = 0;
    while (i < inLength && produced < outLimit) {
        const uint8_t b = at(i);
        // A lone ED closing the input must not pair with whatever follows it.
        if (b == 0xED && i + 1 < inLength && at(i + 1) == 0xED) {
            const size_t count = std::min<size_t>(at(i + 2), outLimit - produced);
            if (count) put(at(i + 3), count);
            produced += count;
            i += 4;
        } else {
            put(b, size_t(1));
            ++produced;
            ++i;
        }
    }
    if (consumed) *consumed = i;
    return produced;
}

} // namespace quib
