#include "base/padded_bytes.h"

#include <cstring>

namespace quib {

PaddedBytes PaddedBytes::CopyOf(std::span<const uint8_t> data) {
    PaddedBytes copy(data.size());
    if (!data.empty()) std::memcpy(copy.data(), data.data(), data.size());
    return copy;
}

uint8_t* PaddedBytes::grow(size_t count) {
    const size_t at = size_;
    bytes_.resize(size_ + count + kBufferSlack, 0);
    std::memset(bytes_.data() + at, 0, count); // what was slack may have had another fill
    size_ += count;
    return bytes_.data() + at;
}

} // namespace quib
