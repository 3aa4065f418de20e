// Every kind of breakpoint stops at the right instruction and T-state on the
// contended 48K; bank-aware breakpoints on the 128; conditions, hit counts
// and switching off.
#include <algorithm>
#include <optional>
#include <vector>

#include "tests/debug/debug_rig.h"

namespace quib::test {
namespace {

using debug::BreakKind;
using debug::Breakpoint;

// The 48K ULA's documented contention: during the 128 T-states of each of
// the 192 screen lines (from T-state 14335, 224 a line), a cycle that starts
// at phase 0-7 of an 8-T-state group waits 6 5 4 3 2 1 0 0.
uint32_t UlaDelay(uint32_t t) {
    if (t < 14335) return 0;
    const uint32_t d = t - 14335;
    if (d / 224 >= 192 || d % 224 >= 128) return 0;
    static const uint32_t kDelays[8] = {6, 5, 4, 3, 2, 1, 0, 0};
    return kDelays[d % 8];
}

Breakpoint Bp(BreakKind kind, uint16_t first = 0, uint16_t last = 0) {
    Breakpoint bp;
    bp.kind = kind;
    bp.address = first;
    bp.last = last ? last : first;
    return bp;
}

TEST(Breakpoints, EveryKindStopsAtItsInstructionAndTState) {
    // The program: LD HL,$5800 / LD A,(HL) / LD (HL),A / OUT ($FE),A / IN A,($FE),
    // all fetched from uncontended memory; (HL) and the ULA's port are contended.
    for (uint32_t phase = 0; phase < 8; ++phase) {
        SCOPED_TRACE(phase);
        DebugRig rig(Model48K, true);
        debug::Debugger& dbg = *rig.dbg;
        MachineState& m = *rig.m;
        const uint32_t start = 14335 + 20 * 224 + phase;
        rig.startAt(rig.label("kinds"), start);

        // The T-states by the model: instruction starts, and each bus cycle.
        const uint32_t readStart = start + 10;
        const uint32_t readAt = readStart + 4 + UlaDelay(readStart + 4);
        const uint32_t writeStart = readAt + 3;
        const uint32_t writeAt = writeStart + 4 + UlaDelay(writeStart + 4);
        const uint32_t outStart = writeAt + 3;
        const uint32_t outAt = outStart + 8 + UlaDelay(outStart + 8) + 3; // N:1 C:3, port $00FE
        const uint32_t inStart = outAt;
        const uint32_t inAt = inStart + 8 + UlaDelay(inStart + 8) + 3;

        Breakpoint port = Bp(BreakKind::PortWrite);
        port.port = 0x00FE, port.mask = 0x0001; // any even port
        Breakpoint portIn = port;
        portIn.kind = BreakKind::PortRead;
        ASSERT_TRUE(dbg.add(Bp(BreakKind::Read, 0x5800)));
        ASSERT_TRUE(dbg.add(Bp(BreakKind::Execute, rig.label("k_write"))));
        ASSERT_TRUE(dbg.add(Bp(BreakKind::Write, 0x57F0, 0x580F)));
        ASSERT_TRUE(dbg.add(port));
        ASSERT_TRUE(dbg.add(portIn));

        const struct {
            BreakKind kind;
            const char* instruction; // where it stopped
            uint32_t tstate;
            uint16_t address;
        } expected[] = {
            {BreakKind::Read, "k_read", readAt, 0x5800},
            {BreakKind::Execute, "k_write", writeStart, rig.label("k_write")},
            {BreakKind::Write, "k_write", writeAt, 0x5800},
            {BreakKind::PortWrite, "k_out", outAt, 0x00FE},
            {BreakKind::PortRead, "k_in", inAt, 0x00FE},
        };
        for (const auto& e : expected) {
            ASSERT_TRUE(rig.run(1)) << e.instruction;
            const debug::StopInfo& s = dbg.lastStop();
            EXPECT_EQ(s.cause, debug::StopCause::Breakpoint);
            EXPECT_EQ(s.kind, e.kind) << e.instruction;
            EXPECT_EQ(s.pc, rig.label(e.instruction));
            EXPECT_EQ(s.tstate, e.tstate) << e.instruction;
            EXPECT_EQ(s.address, e.address) << e.instruction;
            dbg.go();
        }
        // The machine itself went on at the model's pace.
        dbg.clear();
        dbg.runTo(rig.label("k_end"));
        ASSERT_TRUE(rig.run(1));
        EXPECT_EQ(m.cpu.tstate, inAt);
    }
}

TEST(Breakpoints, ReadsSeeEveryFetchOfTheirRangeOnceAnInstruction) {
    // In contended memory: NOP / LD A,(f_data) / HALT / f_data. Every cycle
    // waits for the ULA first; the opcode fetch takes 4 T-states, a read 3.
    const struct {
        const char* name;
        uint16_t first, last; // offsets from f_code
    } ranges[] = {{"opcode", 1, 1}, {"operand", 2, 3}, {"data", 5, 5}, {"all", 0, 5}};
    for (uint32_t phase = 0; phase < 8; ++phase) {
        for (const auto& range : ranges) {
            SCOPED_TRACE(std::string(range.name) + " phase " + std::to_string(phase));
            DebugRig rig(Model48K, true);
            debug::Debugger& dbg = *rig.dbg;
            const uint16_t code = rig.label("f_code"), data = rig.label("f_data");
            const uint32_t start = 14335 + 30 * 224 + phase;
            rig.startAt(code, start);

            // Each bus cycle: where it begins after the wait, and what it reads.
            struct Cycle {
                const char* instruction;
                uint16_t address;
                uint8_t value;
                uint32_t at;
            };
            std::vector<Cycle> cycles = {
                {"f_code", code, 0x00, 0},
                {"f_load", uint16_t(code + 1), 0x3A, 0},
                {"f_load", uint16_t(code + 2), uint8_t(data), 0},
                {"f_load", uint16_t(code + 3), uint8_t(data >> 8), 0},
                {"f_load", data, 0x5A, 0},
                {"f_halt", uint16_t(code + 4), 0x76, 0},
            };
            uint32_t t = start;
            for (Cycle& c : cycles) {
                c.at = t + UlaDelay(t);
                t = c.at + (c.address == code || c.value == 0x3A || c.value == 0x76 ? 4 : 3);
            }
            // The first read of the range in each instruction stops it.
            std::vector<Cycle> stops;
            for (const Cycle& c : cycles)
                if (c.address >= code + range.first && c.address <= code + range.last &&
                    (stops.empty() || std::string(stops.back().instruction) != c.instruction))
                    stops.push_back(c);

            ASSERT_TRUE(dbg.add(
                Bp(BreakKind::Read, uint16_t(code + range.first), uint16_t(code + range.last))));
            for (const Cycle& c : stops) {
                ASSERT_TRUE(rig.run(1)) << c.instruction;
                const debug::StopInfo& s = dbg.lastStop();
                EXPECT_EQ(s.kind, BreakKind::Read);
                EXPECT_EQ(s.pc, rig.label(c.instruction));
                EXPECT_EQ(s.tstate, c.at) << c.instruction;
                EXPECT_EQ(s.address, c.address) << c.instruction;
                EXPECT_EQ(s.value, c.value) << c.instruction;
                dbg.go();
            }
            // The HALT the processor repeats is read once.
            EXPECT_FALSE(rig.run(1));
            EXPECT_TRUE(rig.m->cpu.halted);
        }
    }
}

TEST(Breakpoints, TheInstructionAfterEIIsCheckedBeforeThePendingInterrupt) {
    // No interrupt is accepted right after EI: with one waiting, the next
    // instruction (LD A,$55, 7 T-states) runs first, then the interrupt
    // (13 T-states to the handler's first instruction in IM 1). All of it
    // runs in uncontended memory.
    const uint32_t frame = ResetOnly(Model48K)->timing.frameLength;
    const struct {
        const char* name;
        const char* from;
        uint32_t start;  // T-state the program starts at, interrupts off
        uint32_t eiEnds; // T-state EI ends at (in the frame it ends in)
    } cases[] = {
        {"EI inside the INT pulse", "ei_frame", frame - 8, 4}, // NOP, NOP, the frame ends
        {"EI ends the frame", "ei_here", frame - 4, frame},
    };
    for (const auto& c : cases) {
        for (bool stepping : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (stepping ? ", stepped" : ", breakpoint"));
            DebugRig rig(Model48K, true);
            debug::Debugger& dbg = *rig.dbg;
            MachineState& m = *rig.m;
            rig.startAt(rig.label(c.from), c.start);
            m.cpu.IM = 1;
            m.cpu.setA(0);
            if (stepping) {
                dbg.runTo(rig.label("ei_here"));
                ASSERT_TRUE(rig.run(2));
                dbg.stepInto();
            } else {
                ASSERT_TRUE(dbg.add(Bp(BreakKind::Execute, rig.label("ei_next"))));
            }
            ASSERT_TRUE(rig.run(2));
            EXPECT_EQ(m.cpu.PC, rig.label("ei_next"));
            EXPECT_EQ(m.cpu.tstate, c.eiEnds);
            EXPECT_EQ(m.cpu.A(), 0); // not yet run
            EXPECT_EQ(m.cpu.IFF1, 1);

            // Then the instruction, then the interrupt.
            if (stepping) {
                dbg.stepInto();
            } else {
                ASSERT_TRUE(dbg.add(Bp(BreakKind::Interrupt)));
                dbg.go();
            }
            ASSERT_TRUE(rig.run(2));
            EXPECT_EQ(m.cpu.PC, 0x0038);
            EXPECT_EQ(m.cpu.A(), 0x55);
            EXPECT_EQ(rig.peek(m.cpu.SP) | rig.peek(uint16_t(m.cpu.SP + 1)) << 8,
                      rig.label("ei_end"));
            EXPECT_EQ(m.cpu.tstate, (c.eiEnds + 7) % frame + 13);
        }
    }
}

TEST(Breakpoints, TStateStopsAtTheFirstBoundaryAtOrAfterIt) {
    DebugRig rig(Model48K, true);
    // Zeroed uncontended memory is a run of 4-T-state NOPs.
    rig.startAt(0xA000, 29001);
    Breakpoint bp = Bp(BreakKind::TState);
    bp.tstate = 30000;
    ASSERT_TRUE(rig.dbg->add(bp));
    ASSERT_TRUE(rig.run(1));
    EXPECT_EQ(rig.m->cpu.tstate, 30001u);
    EXPECT_EQ(rig.m->cpu.PC, 0xA000 + 250);
    // Once a frame: the next stop is a frame later, at the same place in it.
    rig.dbg->go();
    ASSERT_TRUE(rig.run(2));
    EXPECT_GE(rig.m->cpu.tstate, 30000u);
    EXPECT_LT(rig.m->cpu.tstate, 30023u); // within the longest instruction
}

TEST(Breakpoints, InterruptStopsWhereTheHandlerBegins) {
    DebugRig rig(Model48K, true);
    ASSERT_TRUE(rig.dbg->add(Bp(BreakKind::Interrupt)));
    ASSERT_TRUE(rig.run(3));
    const MachineState& m = *rig.m;
    EXPECT_EQ(m.cpu.PC, 0x0038);
    EXPECT_EQ(m.cpu.IFF1, 0);
    EXPECT_EQ(rig.peek(rig.label("intcount")), 0); // not yet run
    // Taken at the frame's start: acknowledge (7) and the push (3 + 3) after
    // the boundary at which INT was seen, inside the 32-T-state pulse.
    EXPECT_GE(m.cpu.tstate, 13u);
    EXPECT_LT(m.cpu.tstate, 13u + 32u);
}

TEST(Breakpoints, ConditionsAndHitCountsChooseTheStop) {
    DebugRig rig(Model48K);
    debug::Debugger& dbg = *rig.dbg;
    Breakpoint counted = Bp(BreakKind::Execute, rig.label("l_loop"));
    counted.hitCount = 100;
    const int id = dbg.add(counted);
    ASSERT_TRUE(rig.run());
    EXPECT_EQ(rig.m->cpu.BC, 3000 - 99);
    EXPECT_EQ(dbg.find(id)->hits, 100u);

    ASSERT_TRUE(dbg.remove(id));
    Breakpoint conditional = Bp(BreakKind::Execute, rig.label("l_loop"));
    conditional.condition = "BC == 1000 && (intcount) == 0 || IX == $1234";
    std::string error;
    ASSERT_TRUE(dbg.add(conditional, &error)) << error;
    dbg.go();
    ASSERT_TRUE(rig.run());
    EXPECT_EQ(rig.m->cpu.BC, 1000);

    Breakpoint broken = Bp(BreakKind::Execute, 0);
    broken.condition = "BC == ";
    EXPECT_EQ(dbg.add(broken, &error), 0);
    EXPECT_FALSE(error.empty());
}

// The copy loop (copy in stepping.asm) as the processor runs it from
// uncontended memory: one pass's bus cycles in order, 53 T-states a pass
// (INC BC 6, LD A,(HL) 7, LD (DE),A 7, LD A,L 4, INC A 4, AND n 7, LD L,A 4,
// LD E,A 4, JP nn 10; fetches 4, reads and writes 3).
struct CopyCycle {
    enum Where : uint8_t { Code, Source, Copy } where;
    uint16_t offset;      // Code: from c_loop
    uint32_t at;          // T-states from the pass's start
    uint16_t instruction; // its first byte, from c_loop
};
constexpr uint32_t kPassT = 53;
constexpr CopyCycle kPass[] = {
    {CopyCycle::Code, 0, 0, 0},   {CopyCycle::Code, 1, 6, 1},   {CopyCycle::Source, 0, 10, 1},
    {CopyCycle::Code, 2, 13, 2},  {CopyCycle::Copy, 0, 17, 2},  {CopyCycle::Code, 3, 20, 3},
    {CopyCycle::Code, 4, 24, 4},  {CopyCycle::Code, 5, 28, 5},  {CopyCycle::Code, 6, 32, 5},
    {CopyCycle::Code, 7, 35, 7},  {CopyCycle::Code, 8, 39, 8},  {CopyCycle::Code, 9, 43, 9},
    {CopyCycle::Code, 10, 47, 9}, {CopyCycle::Code, 11, 50, 9},
};

// The debugger's rule run over the copy loop: each cycle counts a hit for
// every breakpoint it matches, in their order, until one whose count is
// reached stops; nothing more is counted in that instruction.
struct CopyModel {
    uint16_t loop, src, dst;
    uint32_t start; // absolute T-state of the first pass
    uint32_t frame; // T-states a frame
    std::vector<Breakpoint> bps;
    uint64_t pass = 0;
    size_t cycle = 0;

    struct Stop {
        size_t bp;
        uint64_t pass;
        CopyCycle c;
        uint16_t address;
    };

    uint16_t addressOf(const CopyCycle& c, uint64_t p) const {
        if (c.where == CopyCycle::Code) return uint16_t(loop + c.offset);
        return uint16_t((c.where == CopyCycle::Source ? src : dst) + p % 16);
    }
    static bool matches(const Breakpoint& bp, const CopyCycle& c, uint16_t a) {
        if (bp.page == -2) return false; // stands for "another page"
        const bool inRange = a >= bp.address && a <= bp.last;
        switch (bp.kind) {
        case BreakKind::Execute:
            return c.where == CopyCycle::Code && c.offset == c.instruction && inRange;
        case BreakKind::Read: return c.where != CopyCycle::Copy && inRange;
        case BreakKind::Write: return c.where == CopyCycle::Copy && inRange;
        default: return false;
        }
    }
    std::optional<Stop> next(uint64_t passLimit) {
        for (; pass < passLimit; ++pass, cycle = 0) {
            for (; cycle < std::size(kPass); ++cycle) {
                const CopyCycle& c = kPass[cycle];
                const uint16_t a = addressOf(c, pass);
                for (size_t i = 0; i < bps.size(); ++i) {
                    if (!matches(bps[i], c, a) || ++bps[i].hits < bps[i].hitCount) continue;
                    const Stop stop{i, pass, c, a};
                    while (cycle < std::size(kPass) && kPass[cycle].instruction == c.instruction)
                        ++cycle;
                    return stop;
                }
            }
        }
        return std::nullopt;
    }
    // Where a stop falls: the frame it is in, counted from the start's, and
    // the T-state in that frame. An instruction belongs to the frame it
    // starts in; its cycles may run past that frame's end.
    uint64_t frameOf(const Stop& s) const {
        uint32_t begins = 0;
        for (const CopyCycle& c : kPass)
            if (c.where == CopyCycle::Code && c.offset == s.c.instruction) begins = c.at;
        return (start + s.pass * kPassT + begins) / frame;
    }
    uint32_t tstateOf(const Stop& s) const {
        return uint32_t(start + s.pass * kPassT + s.c.at - frameOf(s) * frame);
    }
};

struct CopyRig : DebugRig {
    CopyModel model;
    CopyRig() : DebugRig(Model48K, true) {
        startAt(label("copy"), 100);
        model = CopyModel{label("c_loop"), label("copy_src"), label("copy_dst"),
                          100 + 30, // LD BC,nn / LD HL,nn / LD DE,nn
                          m->timing.frameLength};
    }
    // The stop the debugger made against the model's.
    void expectStop(const CopyModel::Stop& e, int id) {
        const debug::StopInfo& s = dbg->lastStop();
        EXPECT_EQ(s.cause, debug::StopCause::Breakpoint);
        EXPECT_EQ(s.breakpoint, id);
        EXPECT_EQ(s.pc, model.loop + e.c.instruction) << "pass " << e.pass;
        EXPECT_EQ(s.tstate, model.tstateOf(e)) << "pass " << e.pass;
        EXPECT_EQ(s.address, e.address) << "pass " << e.pass;
        // Reads see the byte there; the copy writes the table's byte.
        const uint8_t value = e.c.where == CopyCycle::Copy ? uint8_t(e.pass % 16 + 1)
                              : model.bps[e.bp].kind == BreakKind::Execute ? 0
                                                                           : peek(e.address);
        EXPECT_EQ(s.value, value);
        EXPECT_EQ(m->cpu.BC, uint16_t(e.pass + 1)) << "the passes run";
    }
};

TEST(Breakpoints, AHitCountStopsAtExactlyThatHit) {
    const struct {
        const char* name;
        BreakKind kind;
        const char* label;
        uint16_t first, last; // from the label
        int page;             // -1 any, 1 the page there, -2 another
    } cases[] = {
        {"the table read", BreakKind::Read, "copy_src", 0, 15, -1},
        {"one byte of the table read", BreakKind::Read, "copy_src", 5, 5, -1},
        {"the loop's code read", BreakKind::Read, "c_loop", 0, 11, -1},
        {"the copy written", BreakKind::Write, "copy_dst", 0, 15, -1},
        {"an instruction run", BreakKind::Execute, "c_write", 0, 0, -1},
        {"the table read in its page", BreakKind::Read, "copy_src", 0, 15, 1},
        {"the table read in another page", BreakKind::Read, "copy_src", 0, 15, -2},
    };
    for (const auto& c : cases) {
        uint64_t lastFrame = 0;
        for (uint32_t count : {1u, 2u, 17u, 1500u, 20000u}) {
            SCOPED_TRACE(std::string(c.name) + ", hit " + std::to_string(count));
            CopyRig rig;
            MachineState& m = *rig.m;
            Breakpoint bp = Bp(c.kind, uint16_t(rig.label(c.label) + c.first),
                               uint16_t(rig.label(c.label) + c.last));
            const int here = m.memory.map.page[bp.address >> 14];
            bp.page = c.page == 1 ? here : c.page == -2 ? (here + 1) % 8 : -1;
            bp.hitCount = count;
            const int id = rig.dbg->add(bp);
            ASSERT_TRUE(id);
            bp.page = c.page == -2 ? -2 : bp.page;
            rig.model.bps = {bp};

            unsigned long long frames = 0;
            auto runFrames = [&](unsigned long long most) {
                frames = 0;
                return rig.dbg->runUntilStop(most, [&] { ++frames, RunMachineFrame(m); });
            };
            const auto stop = rig.model.next(400000);
            if (!stop) {
                EXPECT_FALSE(runFrames(3));
                EXPECT_EQ(rig.dbg->find(id)->hits, 0u);
                continue;
            }
            const uint64_t frame = rig.model.frameOf(*stop);
            lastFrame = std::max(lastFrame, frame);
            ASSERT_TRUE(runFrames(frame + 2));
            EXPECT_EQ(frames, frame + 1) << "stopped in another frame";
            rig.expectStop(*stop, id);
            EXPECT_EQ(rig.dbg->find(id)->hits, count);

            // From then on every hit stops.
            rig.dbg->go();
            const auto after = rig.model.next(stop->pass + 20);
            ASSERT_TRUE(after);
            ASSERT_TRUE(runFrames(2));
            rig.expectStop(*after, id);
            EXPECT_EQ(rig.dbg->find(id)->hits, count + 1);
        }
        if (c.page != -2) {
            EXPECT_GT(lastFrame, 0u) << c.name << ": no count ran past a frame";
        }
    }
}

TEST(Breakpoints, OverlappingHitCountsEachCountTheirOwnHits) {
    // The loop's code, its AND n within it, and the table it reads. Once the
    // code's count is reached it stops at every instruction, and the hits of
    // the others in those instructions go uncounted; then it goes.
    CopyRig rig;
    debug::Debugger& dbg = *rig.dbg;
    const uint16_t loop = rig.label("c_loop"), src = rig.label("copy_src");
    Breakpoint code = Bp(BreakKind::Read, loop, uint16_t(loop + 11));
    code.hitCount = 26;
    Breakpoint andN = Bp(BreakKind::Read, uint16_t(loop + 5), uint16_t(loop + 6));
    andN.hitCount = 5;
    Breakpoint table = Bp(BreakKind::Read, src, uint16_t(src + 15));
    table.hitCount = 4;
    std::vector<int> ids;
    for (const Breakpoint& bp : {code, andN, table}) ids.push_back(dbg.add(bp));
    rig.model.bps = {code, andN, table};

    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        if (i == 8) { // the code's breakpoint goes
            ASSERT_TRUE(dbg.remove(ids[0]));
            ids.erase(ids.begin());
            rig.model.bps.erase(rig.model.bps.begin());
        }
        const auto stop = rig.model.next(1000);
        ASSERT_TRUE(stop);
        ASSERT_TRUE(rig.run(2));
        rig.expectStop(*stop, ids[stop->bp]);
        for (size_t b = 0; b < ids.size(); ++b)
            EXPECT_EQ(dbg.find(ids[b])->hits, rig.model.bps[b].hits) << "breakpoint " << b;
        dbg.go();
    }
}

TEST(Breakpoints, ASwitchedOffBreakpointDoesNotStop) {
    DebugRig rig(Model48K);
    const int id = rig.dbg->add(Bp(BreakKind::Execute, rig.label("s_call")));
    rig.dbg->setEnabled(id, false);
    EXPECT_EQ(rig.m->busWatch, nullptr); // nothing on: full speed
    EXPECT_FALSE(rig.run(2));
    rig.dbg->setEnabled(id, true);
    rig.startAt(0);
    ASSERT_TRUE(rig.run(2));
    EXPECT_EQ(rig.m->cpu.PC, rig.label("s_call"));
}

TEST(Breakpoints, BankAwareOnThe128) {
    DebugRig rig(Model128);
    MachineState& m = *rig.m;
    for (unsigned bank : {0u, 1u, 5u}) m.memory.store.page(int(bank))[0] = 0xC9; // RET
    debug::Debugger& dbg = *rig.dbg;
    int page = -1;
    ASSERT_TRUE(debug::ParsePage(m, "bank 5", page));
    const int any = dbg.add(Bp(BreakKind::Execute, 0xC000)); // checked first
    Breakpoint inBank5 = Bp(BreakKind::Execute, 0xC000);
    inBank5.page = page;
    ASSERT_TRUE(dbg.add(inBank5));

    rig.startAt(rig.label("banks"));
    for (unsigned bank : {0u, 1u, 5u}) { // the breakpoint without a bank stops in each
        ASSERT_TRUE(rig.run(1));
        EXPECT_EQ(m.memory.map.page[3], bank);
        EXPECT_EQ(dbg.lastStop().breakpoint, any);
        dbg.go();
        if (bank == 5) break;
    }
    // The bank 5 one stops in bank 5 only.
    dbg.remove(any);
    rig.startAt(rig.label("banks"));
    ASSERT_TRUE(rig.run(1));
    EXPECT_EQ(m.memory.map.page[3], 5);
    EXPECT_EQ(m.cpu.A(), 5);

    // Writes into one bank only.
    dbg.clear();
    Breakpoint write = Bp(BreakKind::Write, 0xFEF0, 0xFEFF); // the stack, bank 0 at the top
    write.page = 0;
    ASSERT_TRUE(dbg.add(write));
    dbg.go();
    rig.startAt(rig.label("banks"));
    ASSERT_TRUE(rig.run(1));
    EXPECT_EQ(m.memory.map.page[3], 0);
    EXPECT_EQ(dbg.lastStop().address, 0xFEFF); // CALL pushes the high byte first
    dbg.go();
    EXPECT_FALSE(rig.run(1)); // the later calls push into banks 1 and 5
}

TEST(Breakpoints, PagesAreNamedAsTheModelNamesThem) {
    auto m128 = ResetOnly(Model128), m3 = ResetOnly(ModelPlus3), m48 = ResetOnly(Model48K);
    int page;
    EXPECT_TRUE(debug::ParsePage(*m128, "ROM 1", page));
    EXPECT_EQ(debug::PageName(*m128, unsigned(page)), "ROM 1");
    EXPECT_TRUE(debug::ParsePage(*m3, "rom3", page));
    EXPECT_EQ(debug::PageName(*m3, unsigned(page)), "ROM 3");
    EXPECT_FALSE(debug::ParsePage(*m128, "ROM 2", page));
    EXPECT_FALSE(debug::ParsePage(*m128, "bank 8", page));
    EXPECT_EQ(debug::PageName(*m48, m48->memory.map.page[0]), "ROM");
    EXPECT_EQ(debug::PageName(*m48, 5), "bank 5");
}

} // namespace
} // namespace quib::test
