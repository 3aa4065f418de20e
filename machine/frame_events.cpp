/*
 * The frame's only scheduled event is its end, which arrives once the processor's T-state reaches
 * the frame length.
 */
#include "machine/frame_events.h"

namespace quib {

void BeginFrameEvents(MachineState& m) {
    m.events.lineEventIndex = 0;
    m.events.attributeCountdown = 8;
    m.cpu.nextEventT = m.timing.frameLength;
}

bool EndOfSliceEvent(MachineState& m) {
    if (m.cpu.tstate >= m.timing.frameLength) return true;
    m.cpu.nextEventT = m.timing.frameLength;
    return false;
}

} // namespace quib
