#pragma once
// A byte one thread changes while another reads it without the emulation
// lock: key half-rows and the joystick byte. Relaxed ordering is enough, each
// byte stands alone. Copying (snapshots, tests) copies the current value.
#include <atomic>
#include <cstdint>

namespace quib {

class SharedByte {
  public:
    SharedByte() = default;
    SharedByte(const SharedByte& other) : value_(other.load()) {}
    SharedByte& operator=(const SharedByte& other) {
        store(other.load());
        return *this;
    }

    uint8_t load() const { return value_.load(std::memory_order_relaxed); }
    void store(uint8_t v) { value_.store(v, std::memory_order_relaxed); }
    void setBits(uint8_t bits) { value_.fetch_or(bits, std::memory_order_relaxed); }
    void clearBits(uint8_t bits) { value_.fetch_and(uint8_t(~bits), std::memory_order_relaxed); }

  private:
    std::atomic<uint8_t> value_{0};
};

} // namespace quib
