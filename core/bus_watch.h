#pragma once
// What a debugger asks the processor to watch. While the machine record's
// `busWatch` points at one of these, RunFrame runs the watched handler set
// (core/watched_bus.h), which looks each instruction, memory cycle and port
// cycle up here and calls `check` only when something is armed; otherwise
// the plain and contended sets run untouched. The debugger (debug/) owns the
// record and decides in `check` whether to stop; the core stops at the next
// instruction boundary and can resume in the middle of the frame. A hit the
// debugger would only count is counted here instead, on a countdown, so the
// core calls out only for the hit that matters.
#include <array>
#include <cstdint>

namespace quib {

struct MachineState;

// Bits of BusWatch::address.
enum : uint8_t {
    WatchExecute = 1,
    WatchRead = 2, // every read: opcode fetches, operands and data
    WatchWrite = 4,
    // One breakpoint alone watches the address for that kind and wants only
    // its hits counted for now: the core takes each hit off its countdown
    // (BusWatch::countdowns) and reports only once that has run out.
    CountExecute = 8,
    CountRead = 16,
    CountWrite = 32,
};

struct HitCountdown {
    uint32_t left = 0; // hits still to be counted without reporting them
    int page = -1;     // a hit only while this page is in the address's slot; -1 any
};

enum class WatchEvent : uint8_t {
    Instruction, // before the instruction at PC; the registers are saved
    MemoryRead,
    MemoryWrite,
    PortRead,
    PortWrite,
    Interrupt,  // an interrupt was accepted: PC is the handler's
    FrameStart, // a new frame begins (the T-state watch may be re-armed)
};

struct BusWatch {
    std::array<uint8_t, 65536> address{}; // Watch* and Count* bits per address
    bool ports = false;                   // port cycles are reported
    bool interrupts = false;              // accepted interrupts are reported
    bool everyInstruction = false;        // stepping and tracing
    uint32_t tstate = UINT32_MAX;         // report the first boundary at or after this T-state

    // Set by the core: the frame was left at an instruction boundary and
    // RunFrame continues it rather than starting a new one.
    bool midFrame = false;
    // Set by the core when it stopped between EI and the instruction after it,
    // where no interrupt may be taken: that instruction runs first on resuming.
    bool afterEI = false;
    // Set by the debugger when it lets a stopped machine go: the instruction
    // it stopped on runs without being checked again.
    bool resumed = false;
    static constexpr uint32_t kNoSkip = 0x10000;
    uint32_t resumeSkipPC = kNoSkip; // the PC the core stopped on, when it was checked there
    // Set by `check` (or by whoever owns the record) to stop at the next boundary.
    bool stopPending = false;
    // Set by the debugger while it keeps the machine stopped: every RunFrame
    // returns at once, at the boundary it stopped on.
    bool hold = false;
    // Set by the debugger when nothing is left to watch: RunFrame lets go of
    // the record once the frame has ended.
    bool detach = false;
    // Where and when the instruction now running began.
    uint16_t instructionPC = 0;
    uint32_t instructionT = 0;

    // Returns true to stop. For Instruction the machine record holds the
    // registers; for the others the stop waits for the instruction to end.
    bool (*check)(void* context, MachineState& m, WatchEvent event, uint16_t address,
                  uint8_t value) = nullptr;
    void* context = nullptr;

    // Where a Count* bit is set: the countdown of the address, by kind.
    // (After the fields the core reads on every instruction, which keep
    // their places near the start.)
    std::array<uint8_t, 65536> executeCountdown{}, readCountdown{}, writeCountdown{};
    std::array<HitCountdown, 256> countdowns{};
};

} // namespace quib
