#include "core/frame_events.h"

#include <cstring>

#include "machine/idle_bus.h"

namespace quib {

void BeginFrameEvents(MachineState& m) {
    m.events.lineEventIndex = 0;
    m.events.attributeCountdown = 8;
    m.cpu.nextEventT = m.bHighVideo ? m.timing.firstLineEvent : m.timing.frameLength;
}

bool EndOfSliceEvent(MachineState& m) {
    const FrameTiming& ft = m.timing;
    const uint32_t t = m.cpu.tstate;
    if (t >= ft.frameLength) {
        GateArrayLatchFrameEnd(m);
        if (m.disk.frameEnd) m.disk.frameEnd(m);
        return true;
    }
    const unsigned n = m.events.lineEventIndex;
    // The index bound keeps a line-event window moved by hand inside the screen.
    if (t >= ft.lastLineEvent || n >= 192) {
        m.cpu.nextEventT = ft.frameLength;
        return false;
    }

    const uint8_t* screen = m.displayedScreen();
    const uint32_t lineOffset = LineOffsetTable[n];
    const uint32_t rowAttributes = kScreenPixelBytes + (n / 8) * 32;
    std::memcpy(m.snapshot.pixels.data() + lineOffset, screen + lineOffset, 32);
    if (m.bHighColor) {
        std::memcpy(m.snapshot.attributes.data() + lineOffset, screen + rowAttributes, 32);
    } else if (--m.events.attributeCountdown == 0) {
        // A row's colours are taken once, when the beam reaches its last line.
        m.events.attributeCountdown = 8;
        std::memcpy(m.snapshot.attributes.data() + (n / 8) * 32, screen + rowAttributes, 32);
    }
    m.cpu.nextEventT += ft.lineLength;
    m.events.lineEventIndex = uint8_t(n + 1);
    return false;
}

} // namespace quib
