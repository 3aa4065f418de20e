#pragma once
// The Spectrum keyboard: 8 half-rows of 5 keys, bit set = key held.
#include <array>
#include <cstdint>

#include "input/shared_byte.h"

namespace quib {

// One Spectrum key: its half-row (selected by address line A8 + row) and bit.
struct ZxKey {
    uint8_t row;
    uint8_t bit;
    friend bool operator==(ZxKey, ZxKey) = default;
};

constexpr ZxKey kKeyCapsShift{0, 0}, kKeyZ{0, 1}, kKeyX{0, 2}, kKeyC{0, 3}, kKeyV{0, 4};
constexpr ZxKey kKeyA{1, 0}, kKeyS{1, 1}, kKeyD{1, 2}, kKeyF{1, 3}, kKeyG{1, 4};
constexpr ZxKey kKeyQ{2, 0}, kKeyW{2, 1}, kKeyE{2, 2}, kKeyR{2, 3}, kKeyT{2, 4};
constexpr ZxKey kKey1{3, 0}, kKey2{3, 1}, kKey3{3, 2}, kKey4{3, 3}, kKey5{3, 4};
constexpr ZxKey kKey0{4, 0}, kKey9{4, 1}, kKey8{4, 2}, kKey7{4, 3}, kKey6{4, 4};
constexpr ZxKey kKeyP{5, 0}, kKeyO{5, 1}, kKeyI{5, 2}, kKeyU{5, 3}, kKeyY{5, 4};
constexpr ZxKey kKeyEnter{6, 0}, kKeyL{6, 1}, kKeyK{6, 2}, kKeyJ{6, 3}, kKeyH{6, 4};
constexpr ZxKey kKeySpace{7, 0}, kKeySymbolShift{7, 1}, kKeyM{7, 2}, kKeyN{7, 3}, kKeyB{7, 4};

struct KeyboardMatrix {
    std::array<SharedByte, 8> rows;
};

// Holds or releases one key.
void PressZxKey(KeyboardMatrix& keys, ZxKey key, bool pressed);

void ReleaseAllKeys(KeyboardMatrix& keys);

// The key bits (active high, bits 0-4) the ULA port sees for address high
// byte `high`: every half-row whose address line is 0. With the matrix effect,
// a row that shares a held column with the selected keys joins in as well
// (one pass, as the key switches bridge rows and columns).
uint8_t ReadKeyboard(const KeyboardMatrix& keys, uint8_t high, bool matrixEffect);

} // namespace quib
