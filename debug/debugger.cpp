/*
 * Turns breakpoints and stepping requests into the tables of the BusWatch that the core consults,
 * and decides at each reported event whether the machine stops. Every change (add, remove, enable,
 * trace, each control call) goes through rebuild, which first settles the hits the core counted on
 * its own and then lays out the address bits, core countdowns, armed T-state and attachment again.
 * The core calls back through checkThunk into check, which tests the matching breakpoints with hit
 * and ends in stopFor. stopFor records the stop, sets hold and publishes stopped_, and release
 * undoes that when a control call lets the machine go.
 */
#include "debug/debugger.h"

#include <algorithm>
#include <cctype>

#include "debug/disassembler.h"
#include "debug/register_edit.h"

namespace quib::debug {

namespace {

// Little-endian word at a; the high byte comes from a+1, which wraps to 0 past $FFFF.
uint16_t readWord(const MachineState& m, uint16_t a) {
    return uint16_t(m.memory.map.readByte(a) | m.memory.map.readByte(uint16_t(a + 1)) << 8);
}

// The lambda holds the machine record by reference, so the reader must not outlive m.
ByteReader readerOf(const MachineState& m) {
    return [&m](uint16_t a) { return m.memory.map.readByte(a); };
}

// The instructions step over runs to completion rather than into.
bool stepsOver(const MachineState& m, uint16_t pc) {
    const uint8_t op = m.memory.map.readByte(pc);
    const uint8_t next = m.memory.map.readByte(uint16_t(pc + 1));
    // CALL nn is $CD; the $C7 mask keeps the top two and bottom three bits, so $C4 matches every
    // CALL cc and $C7 every RST, e.g. $FF & $C7 = $C7.
    if (op == 0xCD || (op & 0xC7) == 0xC4 || (op & 0xC7) == 0xC7) return true; // CALL, RST
    if (op == 0x10 || op == 0x76) return true;                                 // DJNZ, HALT
    // After $ED only the repeating block instructions qualify: $B0 (LDIR) & $E4 = $A0 with bit 4
    // set, while $A0 (LDI) lacks bit 4 and is stepped normally.
    if (op == 0xED) return (next & 0xE4) == 0xA0 && (next & 0x10);             // LDIR ... OTDR
    // An index prefix is judged by the opcode after it, so DD CD counts as a CALL; a prefix
    // followed by another prefix or ED is stepped normally.
    if ((op == 0xDD || op == 0xFD) && next != 0xDD && next != 0xFD && next != 0xED)
        return stepsOver(m, uint16_t(pc + 1)) && next != 0xCB;
    return false;
}

// Hits that can be counted without a look before the one that stops.
uint32_t hitsToCount(const Breakpoint& bp) {
    // One less than the hits still missing, so the stopping hit reaches the debugger: hitCount 5
    // with hits 0 gives 4, while hitCount 1 gives 0 and leaves nothing to the core.
    return bp.hits < bp.hitCount ? bp.hitCount - bp.hits - 1 : 0;
}

} // namespace

bool IsReturn(uint8_t first, uint8_t second) {
    // RET is $C9 and RET cc matches $C0 under the $C7 mask; after $ED, RETN and RETI (ED 45, ED 4D
    // and the like) match $45 under the same mask.
    return first == 0xC9 || (first & 0xC7) == 0xC0 || (first == 0xED && (second & 0xC7) == 0x45);
}

int RomPage(const MachineState& m, unsigned rom) {
    // Models below Model128 have one ROM, the BASIC page; from ModelPlus2A on, ROMs 0-3 are
    // consecutive pages from kFirstRomPage; in between, ROM 0 is kFirstRomPage and ROM 1 the BASIC
    // page. Any other number gives -1.
    if (m.model < Model128) return rom == 0 ? kBasicRomPage : -1;
    if (m.model >= ModelPlus2A) return rom < 4 ? kFirstRomPage + int(rom) : -1;
    return rom == 0 ? kFirstRomPage : rom == 1 ? kBasicRomPage : -1;
}

std::string PageName(const MachineState& m, unsigned page) {
    // Pages below kFirstRomPage are RAM banks; the others are named by finding the ROM number that
    // maps to them on this model.
    if (page < unsigned(kFirstRomPage)) return "bank " + std::to_string(page);
    for (unsigned rom = 0; rom < 4; ++rom)
        if (RomPage(m, rom) == int(page))
            return m.model < Model128 ? std::string("ROM") : "ROM " + std::to_string(rom);
    // A page that no ROM of this model maps to.
    return "page " + std::to_string(page);
}

bool ParsePage(const MachineState& m, std::string_view text, int& page) {
    // Spaces are dropped and letters lowered, so " Bank 5", "bank5" and "5" all read as page 5.
    std::string t;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            t += char(std::tolower(static_cast<unsigned char>(c)));
    // Accepts one or two decimal digits below limit; empty, longer or non-digit text fails.
    auto number = [&](std::string_view digits, unsigned limit, unsigned& n) {
        if (digits.empty() || digits.size() > 2) return false;
        n = 0;
        for (char c : digits) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            n = n * 10 + unsigned(c - '0');
        }
        return n < limit;
    };
    unsigned n;
    if (t.rfind("rom", 0) == 0) {
        // A bare "rom" means ROM 0, and "rom2" fails on a model where RomPage gives -1 for it.
        if (t == "rom")
            n = 0;
        else if (!number(std::string_view(t).substr(3), 4, n))
            return false;
        page = RomPage(m, n);
        return page >= 0;
    }
    // The "bank" word is optional; RAM banks run from 0 to 7.
    if (t.rfind("bank", 0) == 0) t = t.substr(4);
    if (!number(t, 8, n)) return false;
    page = int(n);
    return true;
}

Debugger::Debugger(MachineState& m) : m_(m) {
    // The core reaches the debugger only through this function pointer and its context, from which
    // checkThunk recovers the object.
    watch_.check = &Debugger::checkThunk;
    watch_.context = this;
}

Debugger::~Debugger() {
    // The machine's pointer is cleared only while it still points at this watch, so it is never
    // left pointing at a destroyed object.
    if (m_.busWatch == &watch_) m_.busWatch = nullptr;
}

int Debugger::add(Breakpoint bp, std::string* error) {
    std::string why;
    // A condition that fails to compile adds nothing and gives 0, which no id takes, since ids
    // start at 1.
    if (!bp.test.compile(bp.condition, &symbols, why)) {
        if (error) *error = why;
        return 0;
    }
    // An execute breakpoint covers one address, a range given backwards is turned round, and a
    // hitCount of 0 is taken as 1, so the first hit stops.
    if (bp.kind == BreakKind::Execute) bp.last = bp.address;
    if (bp.last < bp.address) std::swap(bp.last, bp.address);
    if (bp.hitCount == 0) bp.hitCount = 1;
    bp.id = nextId_++;
    bp.hits = 0;
    breakpoints_.push_back(std::move(bp));
    // The tables include the new breakpoint before its id is returned.
    rebuild();
    return breakpoints_.back().id;
}

Breakpoint* Debugger::find(int id) {
    // The core may have counted hits since the last settle. The pointer stays valid only until
    // breakpoints_ is next grown or shrunk.
    settleCounts();
    for (Breakpoint& bp : breakpoints_)
        if (bp.id == id) return &bp;
    return nullptr;
}

const std::vector<Breakpoint>& Debugger::breakpoints() {
    settleCounts();
    return breakpoints_;
}

bool Debugger::remove(int id) {
    auto it = std::find_if(breakpoints_.begin(), breakpoints_.end(),
                           [id](const Breakpoint& bp) { return bp.id == id; });
    if (it == breakpoints_.end()) return false;
    // Erasing shifts the later breakpoints, so counted entries hold stale indexes; settleCounts in
    // rebuild finds them again by id.
    breakpoints_.erase(it);
    rebuild();
    return true;
}

void Debugger::clear() {
    breakpoints_.clear();
    rebuild();
}

bool Debugger::setEnabled(int id, bool on) {
    // Going through find settles the hits before the tables are rebuilt.
    Breakpoint* bp = find(id);
    if (!bp) return false;
    bp->enabled = on;
    rebuild();
    return true;
}

void Debugger::setTrace(std::function<void(const MachineState&)> trace) {
    trace_ = std::move(trace);
    // A trace forces every instruction to be watched and keeps the machine attached.
    rebuild();
}

void Debugger::armTState(uint32_t from) {
    // With no enabled T-state breakpoint at or after from, the armed value stays UINT32_MAX;
    // otherwise the earliest one is armed.
    watch_.tstate = UINT32_MAX;
    for (const Breakpoint& bp : breakpoints_)
        if (bp.enabled && bp.kind == BreakKind::TState && bp.tstate >= from)
            watch_.tstate = std::min(watch_.tstate, bp.tstate);
}

bool Debugger::watching() const {
    // A stopped machine stays watched so that hold keeps the frames from running, and any mode but
    // Run needs per-instruction checks.
    if (trace_ || mode_ != Mode::Run || stopped()) return true;
    return std::any_of(breakpoints_.begin(), breakpoints_.end(),
                       [](const Breakpoint& bp) { return bp.enabled; });
}

// The watch tables from the breakpoints and the stepping mode; the machine
// runs watched only while any of it is needed.
void Debugger::rebuild(bool inFrame) {
    settleCounts(); // the hits so far, before the countdowns are laid out again
    countedInCore_.clear();
    // Every address starts unwatched; the bits are set again from the enabled breakpoints below.
    watch_.address.fill(0);
    watch_.ports = watch_.interrupts = false;
    watch_.everyInstruction = bool(trace_);
    const bool any = watching();
    for (size_t i = 0; i < breakpoints_.size(); ++i) {
        const Breakpoint& bp = breakpoints_[i];
        if (!bp.enabled) continue;
        switch (bp.kind) {
        case BreakKind::Execute:
        case BreakKind::Read:
        case BreakKind::Write: {
            // An address watched by this breakpoint alone (of its kind) is
            // counted by the core while its hits need no look: no condition,
            // and the hit that stops still to come.
            const bool exec = bp.kind == BreakKind::Execute, read = bp.kind == BreakKind::Read;
            const uint8_t bit = exec ? WatchExecute : read ? WatchRead : WatchWrite;
            const uint8_t countBit = exec ? CountExecute : read ? CountRead : CountWrite;
            auto& countdownOf = exec   ? watch_.executeCountdown
                                : read ? watch_.readCountdown
                                       : watch_.writeCountdown;
            // The core may count this breakpoint only when it has no condition, has at least one
            // hit to spare and a free slot remains in watch_.countdowns; otherwise the debugger
            // checks each hit itself.
            const uint32_t left = hitsToCount(bp);
            const bool counts =
                bp.test.empty() && left > 0 && countedInCore_.size() < watch_.countdowns.size();
            // The next free slot; it is taken only when counts is true.
            const uint8_t countdown = uint8_t(countedInCore_.size());
            if (counts) {
                countedInCore_.push_back({bp.id, i, countdown, left});
                watch_.countdowns[countdown] = HitCountdown{left, bp.page};
            }
            // A 32-bit index lets a range that ends at $FFFF finish instead of wrapping round
            // forever.
            for (uint32_t a = bp.address; a <= bp.last; ++a) {
                uint8_t& bits = watch_.address[a];
                if (bits & bit) { // shared: the debugger looks at every hit
                    bits &= uint8_t(~countBit);
                    continue;
                }
                bits |= bit;
                // A counted address records which countdown slot the core decrements for it.
                if (counts) bits |= countBit, countdownOf[a] = countdown;
            }
            break;
        }
        case BreakKind::PortRead:
        case BreakKind::PortWrite: watch_.ports = true; break;
        case BreakKind::Interrupt: watch_.interrupts = true; break;
        case BreakKind::TState: break;
        }
    }
    switch (mode_) {
    case Mode::StepInto:
    // Step into and step out look at every instruction boundary.
    case Mode::StepOut: watch_.everyInstruction = true; break;
    case Mode::StepOver:
        // Interrupts are watched too, so one taken during the step turns into running its handler
        // through (see check).
        watch_.everyInstruction = true;
        watch_.interrupts = true;
        break;
    case Mode::StepOverTarget:
    case Mode::RunTo:
        // The target is always checked by the debugger and never counted by the core, so every
        // arrival there is seen.
        watch_.address[target_] = uint8_t((watch_.address[target_] | WatchExecute) & ~CountExecute);
        break;
    default: break;
    }
    // A resumed machine has passed the T-state it stopped at.
    armTState(stopped() ? m_.cpu.tstate + 1 : m_.cpu.tstate);
    // Cleared first, so a rebuild that needs watching again cancels an earlier request to let go
    // at the frame's end.
    watch_.detach = false;
    if (any) {
        m_.busWatch = &watch_;
    } else if (m_.busWatch == &watch_) {
        // Inside a frame (or in the middle of one) the core lets go at its end.
        if (inFrame || watch_.midFrame) {
            watch_.detach = true;
        } else {
            m_.busWatch = nullptr;
        }
    }
}

void Debugger::release(Mode mode) {
    // Only when the machine was held is resumed set, and the T-state counted from one past the
    // stop.
    const bool was = stopped();
    mode_ = mode;
    // The release store pairs with the acquire in stopped() for threads that poll it.
    stopped_.store(false, std::memory_order_release);
    watch_.hold = false;
    watch_.resumed = was;
    rebuild();
    // rebuild armed from the current T-state because stopped() is already false. Re-arming from
    // one past it keeps a T-state breakpoint at the stop from firing again at once.
    armTState(was ? m_.cpu.tstate + 1 : m_.cpu.tstate);
}

void Debugger::go() {
    release(Mode::Run);
}
void Debugger::stepInto() {
    release(Mode::StepInto);
}

void Debugger::stepOver() {
    const uint16_t pc = m_.cpu.PC;
    // The step ends at the address after the instruction (pc+1 while halted). The saved SP keeps a
    // deeper recursion that reaches the same address from ending it.
    if (m_.cpu.halted || stepsOver(m_, pc)) {
        target_ = uint16_t(pc + (m_.cpu.halted ? 1 : Disassemble(readerOf(m_), pc).length));
        baseSP_ = m_.cpu.SP;
        release(Mode::StepOverTarget);
    } else {
        // A single step, except that an interrupt taken meanwhile is run through (see check).
        release(Mode::StepOver);
    }
}

void Debugger::stepOut() {
    // StepOut stops after a return that leaves SP above this value: with SP $FF00 here, a nested
    // CALL and RET come back to $FF00 and go on, while this routine's own RET leaves $FF02 and
    // stops.
    baseSP_ = m_.cpu.SP;
    const uint16_t pc = m_.cpu.PC;
    lastWasReturn_ = IsReturn(m_.memory.map.readByte(pc), m_.memory.map.readByte(uint16_t(pc + 1)));
    release(Mode::StepOut);
}

void Debugger::runTo(uint16_t address) {
    target_ = address;
    release(Mode::RunTo);
}

void Debugger::runFrame() {
    release(Mode::Frame);
}

bool Debugger::setRegister(std::string_view name, uint16_t value) {
    const uint16_t pc = m_.cpu.PC;
    if (!SetRegister(m_.cpu, name, value)) return false;
    // A changed PC ends a HALT, and on resume the instruction at the new PC runs unchecked, so a
    // breakpoint there does not stop it at once.
    if (m_.cpu.PC != pc) {
        m_.cpu.halted = 0;
        if (stopped()) watch_.resumeSkipPC = m_.cpu.PC;
    }
    return true;
}

void Debugger::stop() {
    // A second request leaves the record of the first stop untouched.
    if (stopped()) return;
    watch_.instructionPC = m_.cpu.PC;
    watch_.resumeSkipPC = m_.cpu.PC; // going on from here starts with this instruction
    stopFor(StopCause::Request, nullptr, m_.cpu.PC, 0);
    // watching() is now true, so the rebuild attaches the machine and hold can take effect.
    rebuild();
}

bool Debugger::checkThunk(void* self, MachineState&, WatchEvent e, uint16_t a, uint8_t v) {
    Debugger& d = *static_cast<Debugger*>(self);
    // The hits the core counted go in before this one, and the countdowns
    // take in whatever this one changed.
    if (d.countedInCore_.empty()) return d.check(e, a, v);
    // Settling first adds the core's count ahead of this hit. Settling afterwards resets the
    // countdowns from any hits this check added, for example on an address shared with another
    // breakpoint.
    d.settleCounts();
    const bool stop = d.check(e, a, v);
    d.settleCounts();
    return stop;
}

// Moves the hits the core counted into the breakpoints and sets each
// countdown again from them, to run out just before the hit that stops.
void Debugger::settleCounts() {
    for (CountedInCore& c : countedInCore_) {
        HitCountdown& countdown = watch_.countdowns[c.countdown];
        Breakpoint* bp = nullptr;
        // The stored index is tried first; when a removal has moved the breakpoint, it is searched
        // for by id and the index is updated.
        if (c.index < breakpoints_.size() && breakpoints_[c.index].id == c.id) {
            bp = &breakpoints_[c.index];
        } else { // removed, or moved by a removal before the tables were rebuilt
            for (size_t i = 0; i < breakpoints_.size() && !bp; ++i)
                if (breakpoints_[i].id == c.id) bp = &breakpoints_[i], c.index = i;
        }
        if (!bp) {
            // A breakpoint that is gone gets a zero countdown, so the core counts nothing more for
            // it.
            countdown.left = c.granted = 0;
            continue;
        }
        // Adds the hits the core counted since the countdown was set: granted 4 and left 1 add 3.
        bp->hits += c.granted - countdown.left;
        // Both are set from the new total: with hitCount 5 and hits 3 the core may count 1 more,
        // and at hits 4 it counts none.
        countdown.left = c.granted = hitsToCount(*bp);
    }
}

bool Debugger::pageMatches(const Breakpoint& bp, uint16_t address) const {
    // A page of -1 matches any page; otherwise the page mapped into the 16K slot holding the
    // address (address >> 14, 0 to 3) must equal it.
    return bp.page < 0 || m_.memory.map.page[address >> 14] == bp.page;
}

bool Debugger::hit(Breakpoint& bp) {
    // A false condition is no hit and leaves hits unchanged.
    if (!bp.test.holds(m_)) return false;
    ++bp.hits;
    // Hits below hitCount are counted but do not stop.
    if (bp.hits < bp.hitCount) return false;
    // A logOnly breakpoint never stops; from hitCount on, each hit is passed to the log when one
    // is set.
    if (!bp.logOnly) return true;
    if (log_) log_(bp, m_);
    return false;
}

bool Debugger::stopFor(StopCause cause, const Breakpoint* bp, uint16_t address, uint8_t value) {
    lastStop_ = StopInfo{};
    lastStop_.cause = cause;
    if (bp) lastStop_.breakpoint = bp->id, lastStop_.kind = bp->kind;
    // The instruction in progress, set by check before the event, so a memory or port stop names
    // the instruction that made the access.
    lastStop_.pc = watch_.instructionPC;
    lastStop_.tstate = m_.cpu.tstate;
    lastStop_.address = address;
    lastStop_.value = value;
    // Stepping ends, so a later control call starts from Run. Hold makes the following frames do
    // nothing, and stopped_ is stored last, so a thread that reads it as true also sees lastStop_.
    mode_ = Mode::Run;
    watch_.hold = true;
    stopped_.store(true, std::memory_order_release);
    // Returns true so that callers can hand it straight back to the core as a stop.
    return true;
}

bool Debugger::check(WatchEvent e, uint16_t a, uint8_t v) {
    const Z80State& cpu = m_.cpu;
    // The first stop of an instruction is the one reported.
    if (stopped() && e != WatchEvent::FrameStart) return false;
    switch (e) {
    case WatchEvent::FrameStart: {
        // T-state breakpoints apply in each frame, so each frame arms from T-state 0 again.
        armTState(0);
        if (mode_ == Mode::Frame) {
            watch_.instructionPC = cpu.PC;
            return stopFor(StopCause::Frame, nullptr, cpu.PC, 0);
        }
        // Lets go of the machine when nothing is watched any more.
        if (m_.busWatch == &watch_ && !watching()) rebuild(true);
        return false;
    }
    case WatchEvent::Instruction: {
        const uint16_t pc = cpu.PC;
        watch_.instructionPC = pc;
        // The trace sees each instruction before any breakpoint or step can stop it.
        if (trace_) trace_(m_);
        // Every T-state breakpoint from the armed value up to this instruction's start is tested,
        // because one instruction may pass several: armed at 1000 with the instruction at 1003,
        // breakpoints at 1000 and 1002 both qualify, and the first whose hit stops wins.
        if (cpu.tstate >= watch_.tstate) {
            const uint32_t from = watch_.tstate;
            // Re-armed past this instruction before the loop, so the next arming skips the ones
            // tested here.
            armTState(cpu.tstate + 1);
            for (Breakpoint& bp : breakpoints_)
                if (bp.enabled && bp.kind == BreakKind::TState && bp.tstate >= from &&
                    bp.tstate <= cpu.tstate && hit(bp))
                    return stopFor(StopCause::Breakpoint, &bp, pc, 0);
        }
        // A HALT that the processor repeats is one instruction, hit once.
        if ((watch_.address[pc] & WatchExecute) && !cpu.halted) {
            // The address bit may come from another breakpoint or from the step target, so only
            // execute breakpoints exactly at pc are tested.
            for (Breakpoint& bp : breakpoints_)
                if (bp.enabled && bp.kind == BreakKind::Execute && bp.address == pc &&
                    pageMatches(bp, pc) && hit(bp))
                    return stopFor(StopCause::Breakpoint, &bp, pc, 0);
        }
        switch (mode_) {
        case Mode::StepInto:
        // These modes stop at the first instruction reported after the release.
        case Mode::StepOver: return stopFor(StopCause::Step, nullptr, pc, 0);
        case Mode::StepOverTarget:
            // The SP test skips a deeper recursion that reaches the same address.
            if (pc == target_ && cpu.SP >= baseSP_) return stopFor(StopCause::Step, nullptr, pc, 0);
            break;
        case Mode::RunTo:
            if (pc == target_) return stopFor(StopCause::Step, nullptr, pc, 0);
            break;
        case Mode::StepOut:
            // The flag records whether the previous instruction was a return; it is then set from
            // this instruction for the next one.
            if (lastWasReturn_ && cpu.SP > baseSP_) return stopFor(StopCause::Step, nullptr, pc, 0);
            lastWasReturn_ =
                IsReturn(m_.memory.map.readByte(pc), m_.memory.map.readByte(uint16_t(pc + 1)));
            break;
        default: break;
        }
        return false;
    }
    case WatchEvent::MemoryRead:
    case WatchEvent::MemoryWrite: {
        // A stop reports the accessed address and the byte read or written.
        const BreakKind kind = e == WatchEvent::MemoryRead ? BreakKind::Read : BreakKind::Write;
        for (Breakpoint& bp : breakpoints_)
            if (bp.enabled && bp.kind == kind && a >= bp.address && a <= bp.last &&
                pageMatches(bp, a) && hit(bp))
                return stopFor(StopCause::Breakpoint, &bp, a, v);
        return false;
    }
    case WatchEvent::PortRead:
    case WatchEvent::PortWrite: {
        const BreakKind kind =
            e == WatchEvent::PortRead ? BreakKind::PortRead : BreakKind::PortWrite;
        // Only the bits set in mask are compared: mask $00FF with port $FE matches every port
        // whose low byte is $FE.
        for (Breakpoint& bp : breakpoints_)
            if (bp.enabled && bp.kind == kind && (a & bp.mask) == (bp.port & bp.mask) && hit(bp))
                return stopFor(StopCause::Breakpoint, &bp, a, v);
        return false;
    }
    case WatchEvent::Interrupt: {
        if (mode_ == Mode::StepOver) { // run the handler, back to where it struck
            // The word at SP is taken as the return address and SP+2 as the stack after the
            // handler, so the step runs the handler and stops back there; rebuild(true) drops the
            // per-instruction watch.
            target_ = readWord(m_, cpu.SP);
            baseSP_ = uint16_t(cpu.SP + 2);
            mode_ = Mode::StepOverTarget;
            rebuild(true);
        }
        for (Breakpoint& bp : breakpoints_)
            if (bp.enabled && bp.kind == BreakKind::Interrupt && hit(bp)) {
                // The stop reports the PC at the moment the interrupt is taken.
                watch_.instructionPC = cpu.PC;
                return stopFor(StopCause::Breakpoint, &bp, cpu.PC, 0);
            }
        return false;
    }
    }
    return false;
}

bool Debugger::runUntilStop(unsigned long long maxFrames,
                            const std::function<void()>& runOneFrame) {
    // A stop ends the loop before the next frame; with maxFrames 0 nothing runs and only the
    // current state is reported.
    for (unsigned long long i = 0; i < maxFrames && !stopped(); ++i) runOneFrame();
    return stopped();
}

} // namespace quib::debug
