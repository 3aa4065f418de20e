#pragma once
// A file image in memory: size() bytes of data with kBufferSlack bytes of
// slack behind them, so that a loader that runs past the end of a short file
// reads the slack and never leaves the block. The tape, the TZX deck, drive
// A's disk image, the file state's work buffer and the file door's reads all
// hold their bytes in one of these; an open reads a file into one and moves
// it to where it is kept, so the bytes are copied once.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quib {

// Zero bytes kept behind the data of every loaded buffer.
constexpr size_t kBufferSlack = 32768;

class PaddedBytes {
  public:
    PaddedBytes() : PaddedBytes(0) {}
    // `size` bytes of `fill`, and the slack (also `fill`: a ZIP archive is
    // read with 0xFF behind it, where no signature can then appear).
    explicit PaddedBytes(size_t size, uint8_t fill = 0)
        : bytes_(size + kBufferSlack, fill), size_(size) {}
    // A copy of `data`, zero slack behind.
    static PaddedBytes CopyOf(std::span<const uint8_t> data);

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }
    uint8_t& operator[](size_t i) { return bytes_[i]; }
    uint8_t operator[](size_t i) const { return bytes_[i]; }
    // The data without the slack.
    std::span<uint8_t> span() { return {bytes_.data(), size_}; }
    std::span<const uint8_t> span() const { return {bytes_.data(), size_}; }
    // The data and the slack: as far as a loader may read.
    std::span<const uint8_t> withSlack() const { return bytes_; }
    // Bounds-checked against the data: anything past it reads 0.
    uint8_t at(uint64_t offset) const { return offset < size_ ? bytes_[size_t(offset)] : 0; }

    // `count` more bytes of data, zero until written, the slack moved behind them.
    uint8_t* grow(size_t count);

  private:
    std::vector<uint8_t> bytes_;
    size_t size_;
};

} // namespace quib
