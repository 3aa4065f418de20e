#pragma once
// The looping byte buffer of a sound stream, as both sound devices keep it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quib {

// Copies `size` bytes (at most the ring's length) in at `offset`, wrapping
// past the end to the start. Returns the offset inside the ring.
inline uint32_t CopyIntoRing(std::vector<uint8_t>& ring, uint32_t offset, const uint8_t* data,
                             uint32_t size) {
    const uint32_t length = uint32_t(ring.size());
    offset %= length;
    const uint32_t first = std::min(size, length - offset);
    std::memcpy(ring.data() + offset, data, first);
    std::memcpy(ring.data(), data + first, size - first);
    return offset;
}

} // namespace quib
