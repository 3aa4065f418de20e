#pragma once
// Read access to a file image held in memory. Every offset a file names is
// hostile: reads past the end give zero bytes, as a short file is meant to
// read, and never leave the buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace quib {

class FileBytes {
  public:
    explicit FileBytes(std::span<const uint8_t> data) : data_(data) {}

    size_t size() const { return data_.size(); }
    uint8_t at(size_t i) const { return i < data_.size() ? data_[i] : 0; }
    uint16_t word(size_t i) const { return uint16_t(at(i) | at(i + 1) << 8); }
    uint32_t dword(size_t i) const { return uint32_t(word(i)) | uint32_t(word(i + 2)) << 16; }

    // The bytes from `offset` on, at most `count` of them, cut at the end of the data.
    std::span<const uint8_t> slice(size_t offset, size_t count) const {
        if (offset >= data_.size()) return {};
        return data_.subspan(offset, std::min(count, data_.size() - offset));
    }
    // Copies `count` bytes from `offset`; what lies past the end arrives as zeros.
    void copy(size_t offset, uint8_t* to, size_t count) const {
        const std::span<const uint8_t> part = slice(offset, count);
        if (!part.empty()) std::memcpy(to, part.data(), part.size());
        std::memset(to + part.size(), 0, count - part.size());
    }

  private:
    std::span<const uint8_t> data_;
};

// Little-endian stores for the savers.
inline void PutWord(uint8_t* at, uint16_t v) {
    at[0] = uint8_t(v), at[1] = uint8_t(v >> 8);
}

} // namespace quib
