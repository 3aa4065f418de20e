#pragma once
// The debugger: breakpoints, stepping and the stop they lead to, for one
// machine. While it has something to watch it points the machine record's
// `busWatch` at its own BusWatch, so the core runs the watched handler set;
// with nothing to watch the pointer is null and the machine runs at full
// speed. Whoever runs the frames (the emulation thread, quibrun, tests) runs
// them as always: a stop leaves the frame at an instruction boundary, and the
// frames that follow do nothing until the debugger lets the machine go.
// Called with the machine still (the emulation lock held or paused), except
// `stopped()`, which any thread may read.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus_watch.h"
#include "debug/condition.h"
#include "debug/symbols.h"
#include "machine/machine_state.h"

namespace quib::debug {

// Read sees every read the processor makes in its range: opcode fetches (a
// HALT the processor repeats once), operands and data. Execute is the start
// of an instruction at its address only.
enum class BreakKind : uint8_t { Execute, Read, Write, PortRead, PortWrite, Interrupt, TState };

struct Breakpoint {
    int id = 0;
    BreakKind kind = BreakKind::Execute;
    uint16_t address = 0, last = 0; // memory: the range first..last; execute: address
    int page = -1;                  // execute and memory: the page (RAM bank 0-7, ROM 8-11), -1 any
    uint16_t port = 0, mask = 0xFFFF; // ports: (port & mask) == (this port & mask)
    uint32_t tstate = 0;              // TState: the first boundary at or after it in each frame
    std::string condition;            // text; compiled into `test`
    Condition test;
    uint32_t hitCount = 1; // stops from this hit on (a hit is a match whose condition holds)
    uint32_t hits = 0;
    bool enabled = true;
    bool logOnly = false; // a hit goes to the debugger's log instead of stopping
};

enum class StopCause : uint8_t { None, Breakpoint, Step, Frame, Request };

struct StopInfo {
    StopCause cause = StopCause::None;
    int breakpoint = 0; // its id, for Breakpoint
    BreakKind kind = BreakKind::Execute;
    uint16_t pc = 0;      // the instruction that hit it (for memory and ports, the one that ran)
    uint32_t tstate = 0;  // when: the instruction's start, or the bus cycle's
    uint16_t address = 0; // memory address or port
    uint8_t value = 0;    // byte read or written
};

class Debugger {
  public:
    explicit Debugger(MachineState& m);
    ~Debugger();
    Debugger(const Debugger&) = delete;
    Debugger& operator=(const Debugger&) = delete;

    MachineState& machine() { return m_; }
    SymbolTable symbols;

    // Breakpoints. `add` compiles the condition and returns the new id, or
    // 0 with `error` set.
    int add(Breakpoint bp, std::string* error = nullptr);
    bool remove(int id);
    void clear();
    bool setEnabled(int id, bool on);
    // Their hits are brought up to date first (the core counts some of them).
    const std::vector<Breakpoint>& breakpoints();
    Breakpoint* find(int id);

    // Control. Each one lets a stopped machine go (or arms a running one);
    // the frames run by the caller then run until the next stop.
    void go();       // continue to the next breakpoint
    void stepInto(); // one instruction (or into an interrupt)
    void stepOver(); // past a CALL, RST, DJNZ, block instruction or HALT
    void stepOut();  // to the instruction after the RET that leaves this routine
    void runTo(uint16_t address);
    void runFrame(); // to the start of the next frame
    void stop();     // at the next instruction boundary

    // Changes a register of the still machine (debug/register_edit.h names).
    // A new PC is where going on starts: the instruction there runs first,
    // unchecked, and a HALT in progress ends.
    bool setRegister(std::string_view name, uint16_t value);

    bool stopped() const { return stopped_.load(std::memory_order_acquire); }
    const StopInfo& lastStop() const { return lastStop_; }

    // Called before every instruction while set (tracing); the registers are
    // in the machine record.
    void setTrace(std::function<void(const MachineState&)> trace);

    // Told about every hit of a logOnly breakpoint; the registers are in the
    // machine record (for memory and ports, in the middle of the instruction).
    void setLog(std::function<void(const Breakpoint&, const MachineState&)> log) {
        log_ = std::move(log);
    }

    // Runs frames with `runOneFrame` (RunMachineFrame and whatever goes
    // with it) until the machine stops, at most `maxFrames` of them (a frame
    // left open by the last stop counts as one). True when it stopped.
    bool runUntilStop(unsigned long long maxFrames, const std::function<void()>& runOneFrame);

  private:
    enum class Mode : uint8_t { Run, StepInto, StepOver, StepOverTarget, StepOut, RunTo, Frame };

    static bool checkThunk(void* self, MachineState& m, WatchEvent e, uint16_t a, uint8_t v);
    bool check(WatchEvent e, uint16_t a, uint8_t v);
    bool hit(Breakpoint& bp);
    bool stopFor(StopCause cause, const Breakpoint* bp, uint16_t address, uint8_t value);
    void release(Mode mode);
    bool watching() const; // anything set that needs the watched core
    void rebuild(bool inFrame = false);
    void armTState(uint32_t after);
    bool pageMatches(const Breakpoint& bp, uint16_t address) const;
    void settleCounts();

    // A breakpoint whose hits the core counts down (BusWatch::countdowns).
    struct CountedInCore {
        int id;
        size_t index; // in breakpoints_, checked against the id
        uint8_t countdown;
        uint32_t granted; // what its countdown was last set to
    };

    MachineState& m_;
    BusWatch watch_;
    std::vector<Breakpoint> breakpoints_;
    std::vector<CountedInCore> countedInCore_;
    int nextId_ = 1;
    std::atomic<bool> stopped_{false};
    StopInfo lastStop_;
    std::function<void(const MachineState&)> trace_;
    std::function<void(const Breakpoint&, const MachineState&)> log_;

    Mode mode_ = Mode::Run;
    uint16_t target_ = 0; // StepOverTarget / RunTo
    uint16_t baseSP_ = 0; // StepOverTarget / StepOut
    bool lastWasReturn_ = false;
};

// What the paging puts in each slot, for people: "ROM 0", "bank 5".
std::string PageName(const MachineState& m, unsigned page);
// The page of "ROM n" on the model, or -1.
int RomPage(const MachineState& m, unsigned rom);
// Reads "bank N" / "rom N" / "N" into a page number; false when unknown.
bool ParsePage(const MachineState& m, std::string_view text, int& page);

// True for the instructions that return from a routine: RET, RET cc, RETI, RETN.
bool IsReturn(uint8_t first, uint8_t second);

} // namespace quib::debug
