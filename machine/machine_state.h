#pragma once
#include <cstdint>

#include "core/z80_state.h"
#include "machine/frame_timing.h"
#include "machine/page_store.h"

namespace quib {

struct MachineState;
struct HandlerSet;

// How the core reaches the rest of the machine. A missing port reader gives
// the idle bus (0xFF); a missing writer or trap service does nothing.
struct CoreHooks {
    uint8_t (*portRead)(MachineState&, uint16_t port) = nullptr;
    void (*portWrite)(MachineState&, uint16_t port, uint8_t value) = nullptr;
    void (*trapService)(MachineState&, uint8_t code) = nullptr;
    void* user = nullptr; // owner's context (tools and tests)
};

// Event bookkeeping of the current frame.
struct FrameEvents {
    uint8_t lineEventIndex = 0;
    uint8_t attributeCountdown = 8;
    uint8_t intPending = 0; // INT pulse of this frame not yet taken or expired
};

struct MachineState {
    Z80State cpu;
    Memory memory;
    FrameTiming timing;
    FrameEvents events;
    ContentionTable contention{};
    CoreHooks hooks;
    const HandlerSet* DispatchTables = nullptr; // the selected handler set; plain until chosen
};

} // namespace quib
