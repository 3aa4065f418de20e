/*
 * Rebuilds a machine's contention table from the dialog's values. ApplyContentionTiming moves the
 * first and last line events by the copy offset. BuildUserContentionTable then marks delays on 192
 * lines, counting from the line the old first line event fell on.
 */
#include "shell/dialogs/contention_timing.h"

namespace quib {

void BuildUserContentionTable(ContentionTable& table, uint32_t firstLine, uint32_t lineLength,
                              const ContentionTimingValues& v) {
    static constexpr uint8_t kDelay[8] = {0, 7, 6, 5, 4, 3, 2, 1};
    table.fill(0);
    for (uint32_t line = firstLine; line < firstLine + 192; ++line) {
        for (uint32_t c = v.startColumn; c < v.stopColumn && c < lineLength; ++c) {
            const uint64_t at = uint64_t(line) * lineLength + c;
            // Writing stops at the table's end.
            if (at >= table.size()) return;
            const uint32_t phase = (c - v.startColumn) % 8;
            // Delays repeat every 8 columns from startColumn as 0,7,6,5,4,3,2,1, with 8 in place
            // of the 0 when enhance is set. With start 10, column 11 gets 7 and column 18 gets 0,
            // or 8 with enhance.
            table[at] = phase == 0 && v.enhance ? 8 : kDelay[phase];
        }
    }
}

void ApplyContentionTiming(MachineState& m, const ContentionTimingValues& v) {
    // Pentagon, or a zero line length, gets an all-zero table and keeps its line events.
    if (m.model == ModelPentagon || m.timing.lineLength == 0) {
        m.contention.fill(0);
        return;
    }
    // Taken from the old event, before the lines below move it.
    const uint32_t firstLine = m.timing.firstLineEvent / m.timing.lineLength;
    if (m.model < Model128) {
        m.timing.firstLineEvent = v.copyOffset + 14336;
        m.timing.lastLineEvent = v.copyOffset + 57344;
    } else {
        m.timing.firstLineEvent = v.copyOffset + 14364;
        m.timing.lastLineEvent = v.copyOffset + 58140;
    }
    BuildUserContentionTable(m.contention, firstLine, m.timing.lineLength, v);
}

} // namespace quib
