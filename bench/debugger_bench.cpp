// The debugger's cost: frames per second of the booted 48K (contention on,
// the ROM waiting for a key) with nothing watched, and with breakpoints of
// each kind set that never stop it. "busy" ranges are hit all the time: the
// core counts the hits of a hit count alone, while a condition has the
// debugger look at every hit; "idle" ones cost only the watch.
//
//   debugger_bench [frames] [rounds] [name]   (default 3000 frames, 5 rounds)
//
// With a name, only the scenarios whose name holds it run, beside the
// unwatched one (handy under callgrind, whose counts are steadier).
//
// The scenarios take turns, round after round, and the best round of each is
// reported: on a shared machine the best is the steadiest figure.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/cpu_seconds.h"
#include "debug/debugger.h"
#include "run/machine_frame.h"
#include "run/start_machine.h"

namespace {

using namespace quib;

struct Scenario {
    const char* name;
    std::vector<debug::Breakpoint> breakpoints;
    double best = 0; // frames per second
};

debug::Breakpoint Never(debug::BreakKind kind, uint16_t first = 0, uint16_t last = 0) {
    debug::Breakpoint bp;
    bp.kind = kind;
    bp.address = first;
    bp.last = last;
    bp.hitCount = UINT32_MAX; // counts its hits, never stops
    return bp;
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::string only = argc > 3 ? argv[3] : "";

    auto m = std::make_unique<MachineState>();
    m->iZXModel = Model48K;
    m->bSlowMemory = true;
    StartMachine(*m);
    for (int i = 0; i < 150; ++i) RunMachineFrame(*m);

    debug::Breakpoint port = Never(debug::BreakKind::PortRead);
    port.mask = 0;
    debug::Breakpoint conditional = Never(debug::BreakKind::Read, 0x0000, 0x3FFF);
    conditional.condition = "HL == $FFFF";
    std::vector<Scenario> scenarios = {
        {"nothing watched", {}},
        {"execute, never reached", {Never(debug::BreakKind::Execute, 0xE000)}},
        {"read range, idle", {Never(debug::BreakKind::Read, 0xE000, 0xEFFF)}},
        {"read range over the ROM, busy", {Never(debug::BreakKind::Read, 0x0000, 0x3FFF)}},
        {"write range over the screen", {Never(debug::BreakKind::Write, 0x4000, 0x5AFF)}},
        {"every port read, busy", {port}},
        {"read range over the ROM, condition", {conditional}},
    };
    std::erase_if(scenarios, [&](const Scenario& s) {
        return !s.breakpoints.empty() && std::string(s.name).find(only) == std::string::npos;
    });
    for (int round = 0; round < rounds; ++round) {
        for (Scenario& s : scenarios) {
            auto dbg = std::make_unique<debug::Debugger>(*m); // its tables are large
            for (const debug::Breakpoint& bp : s.breakpoints) {
                std::string error;
                if (!dbg->add(bp, &error)) {
                    std::fprintf(stderr, "%s: %s\n", s.name, error.c_str());
                    return 1;
                }
            }
            const double begin = CpuSeconds();
            for (int i = 0; i < frames; ++i) RunMachineFrame(*m);
            const double seconds = CpuSeconds() - begin;
            s.best = std::max(s.best, frames / seconds);
            dbg->clear();
            RunMachineFrame(*m); // lets go of the machine
        }
    }
    const double full = scenarios[0].best;
    for (const Scenario& s : scenarios)
        std::printf("%-32s %8.0f frames/s  %5.1f%% of unwatched\n", s.name, s.best,
                    100.0 * s.best / full);
    return 0;
}
