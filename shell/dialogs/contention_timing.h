#pragma once
// "Fun with ULA": the memory contention table rebuilt from three numbers the
// user picks (the T-state columns of a scan line between which the ULA holds
// the CPU, and where the screen copy happens) instead of the model's own.
// The next reset or model change restores the model's table.
#include "machine/machine_state.h"
#include "shell/dialogs/dialog_memory.h"

namespace quib {

inline constexpr uint32_t kMaxContentionColumn = 200;
inline constexpr uint32_t kMaxCopyOffset = 220;

// Fills `table` with the user's rule: for 192 lines from `firstLine`, each
// T-state column c with start <= c < stop waits by its phase (c - start) mod 8:
// phase 0 waits 8 with `enhance`, else 0; phases 1-7 wait 7 down to 1.
// Everything else is 0.
void BuildUserContentionTable(ContentionTable& table, uint32_t firstLine, uint32_t lineLength,
                              const ContentionTimingValues& v);

// Applies the values to the live machine: the table, and the line events
// moved to the copy offset. The Pentagon keeps no contention and its events.
void ApplyContentionTiming(MachineState& m, const ContentionTimingValues& v);

} // namespace quib
