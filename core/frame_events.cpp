/*
 * Starts and ends the frame's events. The only event time set is the frame's end, and only once
 * cpu.tstate reaches it are the picture, the gate-array latch and the disk's frame-end hook
 * finished.
 */
#include "core/frame_events.h"

#include "machine/idle_bus.h"
#include "video/beam_picture.h"

namespace quib {

void BeginFrameEvents(MachineState& m) {
    m.cpu.nextEventT = m.timing.frameLength;
    BeginPictureFrame(m);
}

bool EndOfSliceEvent(MachineState& m) {
    const FrameTiming& ft = m.timing;
    if (m.cpu.tstate < ft.frameLength) {
        m.cpu.nextEventT = ft.frameLength;
        return false;
    }
    FinishPictureFrame(m);
    GateArrayLatchFrameEnd(m);
    if (m.disk.frameEnd) m.disk.frameEnd(m);
    return true;
}

} // namespace quib
