#include "machine/idle_bus.h"

#include <algorithm>

namespace quib {

namespace {

constexpr uint32_t kFetchLines = 192;
constexpr uint32_t kFetchGroups = 16;

struct Fetch {
    uint32_t time;
    uint32_t screenOffset;
};

// The screen fetch in T-state j (0-3) of group `group` of pixel line `line`.
Fetch fetchAt(const FrameTiming& ft, uint32_t line, uint32_t group, uint32_t j) {
    const uint32_t column = group * 2 + (j >> 1);
    const uint32_t offset =
        (j & 1) ? kScreenPixelBytes + (line / 8) * 32 + column : LineOffsetTable[line] + column;
    return {ft.firstFetchT + line * ft.lineLength + group * 8 + j, offset};
}

// The last screen fetch of the frame at or before `sample`; false before the first.
bool lastFetch(const FrameTiming& ft, uint32_t sample, Fetch& fetch) {
    if (!ft.firstFetchT || sample < ft.firstFetchT) return false;
    const uint32_t d = sample - ft.firstFetchT;
    const uint32_t line = d / ft.lineLength, pos = d % ft.lineLength;
    if (line >= kFetchLines) {
        fetch = fetchAt(ft, kFetchLines - 1, kFetchGroups - 1, 3);
    } else if (pos >= kFetchGroups * 8) {
        fetch = fetchAt(ft, line, kFetchGroups - 1, 3);
    } else {
        fetch = fetchAt(ft, line, pos / 8, std::min(pos % 8, 3u));
    }
    return true;
}

// The bus is read in the last T-state of the I/O cycle that ends at tstate.
uint32_t sampleTime(const MachineState& m) {
    return m.cpu.tstate ? m.cpu.tstate - 1 : 0;
}

} // namespace

uint8_t IdleBus(const MachineState& m) {
    const FrameTiming& ft = m.timing;
    const uint32_t sample = sampleTime(m);
    if (!ft.firstFetchT || sample < ft.firstFetchT) return 0xFF;
    const uint32_t d = sample - ft.firstFetchT;
    const uint32_t line = d / ft.lineLength, pos = d % ft.lineLength;
    if (line >= kFetchLines || pos >= kFetchGroups * 8 || (pos & 4)) return 0xFF;
    return m.displayedScreen()[fetchAt(ft, line, pos / 8, pos & 3).screenOffset];
}

uint8_t GateArrayBusRead(const MachineState& m) {
    if (m.ports.paging128 & 0x20) return 0xFF; // paging locked
    const FrameTiming& ft = m.timing;
    Fetch fetch{};
    int32_t fetchTime = GateArrayLatch::kLongAgo;
    if (lastFetch(ft, sampleTime(m), fetch)) {
        fetchTime = int32_t(fetch.time);
    } else if (lastFetch(ft, UINT32_MAX, fetch)) { // the previous frame's last one
        fetchTime = int32_t(fetch.time) - int32_t(ft.frameLength);
    }
    const GateArrayLatch& latch = m.gateArrayLatch;
    uint8_t v = 0xFF;
    if (latch.time > fetchTime) {
        v = m.memory.store.bytes[latch.offset];
    } else if (fetchTime != GateArrayLatch::kLongAgo) {
        v = m.displayedScreen()[fetch.screenOffset];
    }
    return uint8_t(v | 0x01);
}

void GateArrayLatchFrameEnd(MachineState& m) {
    int32_t& time = m.gateArrayLatch.time;
    const int32_t frame = int32_t(m.timing.frameLength);
    time = std::max(time, GateArrayLatch::kLongAgo + frame) - frame;
}

} // namespace quib
