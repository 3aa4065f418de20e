#pragma once
// Bytes of tape files for the tests and benchmarks: little-endian fields and
// TAP blocks as the ROM writes them.
#include <cstdint>
#include <string>
#include <vector>

namespace quib::test {

using Bytes = std::vector<uint8_t>;

inline void putWord(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
}
inline void putTriple(Bytes& b, uint32_t v) {
    putWord(b, v), b.push_back(uint8_t(v >> 16));
}
inline void putDword(Bytes& b, uint32_t v) {
    putWord(b, v), putWord(b, v >> 16);
}
inline void append(Bytes& b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}

// One TAP block: length, flag, payload, checksum.
inline Bytes tapBlock(uint8_t flag, const Bytes& payload) {
    Bytes b;
    putWord(b, uint32_t(payload.size() + 2));
    b.push_back(flag);
    uint8_t sum = flag;
    for (uint8_t v : payload) b.push_back(v), sum ^= v;
    b.push_back(sum);
    return b;
}

// A standard header block (type 0 program ... 3 code) and its name padded to ten.
inline Bytes tapHeader(uint8_t type, const std::string& name, uint16_t length, uint16_t param1,
                       uint16_t param2) {
    Bytes payload = {type};
    for (size_t i = 0; i < 10; ++i) payload.push_back(uint8_t(i < name.size() ? name[i] : ' '));
    putWord(payload, length), putWord(payload, param1), putWord(payload, param2);
    return tapBlock(0x00, payload);
}

} // namespace quib::test
