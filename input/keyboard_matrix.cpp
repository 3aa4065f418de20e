/*
 * Stores held Spectrum keys as eight atomic half-row bytes and reads them back as the ULA port
 * does.
 */
#include "input/keyboard_matrix.h"

namespace quib {

void PressZxKey(KeyboardMatrix& keys, ZxKey key, bool pressed) {
    if (key.row > 7 || key.bit > 4) return;
    const uint8_t mask = uint8_t(1u << key.bit);
    if (pressed)
        keys.rows[key.row].setBits(mask);
    else
        keys.rows[key.row].clearBits(mask);
}

void ReleaseAllKeys(KeyboardMatrix& keys) {
    for (SharedByte& row : keys.rows) row.store(0);
}

uint8_t ReadKeyboard(const KeyboardMatrix& keys, uint8_t high, bool matrixEffect) {
    uint8_t rows[8];
    uint8_t v = 0;
    for (unsigned k = 0; k < 8; ++k) {
        rows[k] = keys.rows[k].load() & 0x1F;
        if (!(high & (1u << k))) v |= rows[k];
    }
    if (!matrixEffect || !v) return v;
    uint8_t result = v;
    // Example: high 0xFE selects row 0; Z (bit 1) held there and S, D (bits 1, 2) in row 1 give
    // bits 1 and 2.
    for (unsigned k = 0; k < 8; ++k)
        if (rows[k] & v) result |= rows[k];
    return result;
}

} // namespace quib
