#include "machine/contention.h"

namespace quib {

void BuildContentionTable(MachineState& m) {
    m.contention.fill(0);
    if (m.model == ModelPentagon) return;
    const FrameTiming& ft = m.timing;
    if (ft.lineLength < 132) return;
    const uint32_t firstLine = ft.firstLineEvent / ft.lineLength;
    for (uint32_t y = firstLine; y < firstLine + 192; ++y) {
        for (uint32_t t = 4; t < 132; ++t) {
            const uint32_t at = y * ft.lineLength + t;
            if (at >= m.contention.size()) return;
            m.contention[at] = uint8_t((8 - ((t - 4) % 8)) % 8);
        }
    }
}

} // namespace quib
