/*
 * Builds the per-T-state contention delays from the live model's timing, once at reset or model
 * change.
 */
#include "machine/contention.h"

namespace quib {

void BuildContentionTable(MachineState& m) {
    m.contention.fill(0);
    const FrameTiming& ft = m.timing;
    if (!ft.contendedBanks) return;
    for (uint32_t line = 0; line < 192; ++line) {
        for (uint32_t pos = 0; pos < 128; ++pos) {
            const uint32_t at = ft.firstContendedT + line * ft.lineLength + pos;
            // Rows that would run past the table's end are left at zero.
            if (at >= m.contention.size()) return;
            m.contention[at] = ft.groupDelays[pos % 8];
        }
    }
}

} // namespace quib
