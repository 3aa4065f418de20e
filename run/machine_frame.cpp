#include "run/machine_frame.h"

#include "core/z80.h"
#include "files/rzx_player.h"
#include "files/rzx_recorder.h"
#include "tape/tzx_player.h"

namespace quib {

void RunMachineFrame(MachineState& m) {
    if (m.rzxPlayer) [[unlikely]] {
        PlayRzxFrame(m);
    } else if (m.rzxRecorder) [[unlikely]] {
        RecordRzxFrame(m);
    } else {
        RunFrame(m);
    }
    if (FrameLeftOpen(m)) return; // stopped by the debugger; the tape's clock waits for the end
    TzxPlayerFrameEnd(m);
}

} // namespace quib
