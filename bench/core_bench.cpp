// Processor speed on the zexdoc workload: both handler sets, and the same
// workload on libz80ex in the same process for comparison.
//   core_bench zexdoc.com [T-states per run]
#include <z80ex/z80ex.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/cpm/cpm_machine.h"

namespace {

using Clock = std::chrono::steady_clock;

// One run's wall-clock seconds, its T-states executed, and the text the program printed through
// the BDOS calls.
struct Result {
    double seconds;
    uint64_t tstates;
    std::string output;
};

// The budget becomes whole frames, so the run covers the budget rounded down to a multiple of the
// frame length. Only RunCpm is timed, not the machine setup.
Result runQuib(const std::vector<uint8_t>& program, const quib::HandlerSet& set, uint64_t budget) {
    auto cpm = quib::MakeCpmMachine(program, set);
    const uint64_t frames = budget / cpm->machine->timing.frameLength;
    auto start = Clock::now();
    quib::RunCpm(*cpm, frames);
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    return {s, cpm->tstates, cpm->output};
}

// libz80ex with a flat 64 KB memory and the same CP/M stand-in.
struct Z80exBoard {
    uint8_t mem[65536] = {};
    std::string output;
    static Z80EX_BYTE read(Z80EX_CONTEXT*, Z80EX_WORD a, int, void* u) {
        return static_cast<Z80exBoard*>(u)->mem[a];
    }
    static void write(Z80EX_CONTEXT*, Z80EX_WORD a, Z80EX_BYTE v, void* u) {
        static_cast<Z80exBoard*>(u)->mem[a] = v;
    }
    // Port reads and interrupt-acknowledge reads return 0xFF, and port writes are dropped.
    static Z80EX_BYTE portRead(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }
    static void portWrite(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
    static Z80EX_BYTE intRead(Z80EX_CONTEXT*, void*) { return 0xFF; }
};

Result runZ80ex(const std::vector<uint8_t>& program, uint64_t budget, uint64_t& instructions) {
    auto* board = new Z80exBoard;
    std::copy(program.begin(), program.end(), board->mem + 0x100);
    // Each BDOS call returns straight after being serviced in the loop; bytes 6-7 hold 0xF000
    // little-endian, the same value as the initial stack pointer.
    board->mem[5] = 0xC9; // BDOS: serviced below, then RET
    board->mem[6] = 0x00, board->mem[7] = 0xF0;
    Z80EX_CONTEXT* cpu =
        z80ex_create(Z80exBoard::read, board, Z80exBoard::write, board, Z80exBoard::portRead, board,
                     Z80exBoard::portWrite, board, Z80exBoard::intRead, board);
    z80ex_set_reg(cpu, regPC, 0x100);
    z80ex_set_reg(cpu, regSP, 0xF000);
    uint64_t t = 0;
    instructions = 0;
    auto start = Clock::now();
    while (t < budget) {
        Z80EX_WORD pc = z80ex_get_reg(cpu, regPC);
        // Reaching address 0 ends the run.
        if (pc == 0) break;
        // Serviced only when the last step was not a prefix byte, so each call is handled once, on
        // arrival at 5.
        if (pc == 5 && z80ex_last_op_type(cpu) == 0) {
            // C selects the function: 2 prints E, and 9 prints the text at DE up to '$'.
            uint8_t fn = uint8_t(z80ex_get_reg(cpu, regBC));
            uint16_t de = z80ex_get_reg(cpu, regDE);
            if (fn == 2) board->output += char(de & 0xFF);
            if (fn == 9)
                for (uint16_t a = de; board->mem[a] != '$'; ++a)
                    board->output += char(board->mem[a]);
        }
        t += unsigned(z80ex_step(cpu));
        // Counts whole instructions only, not prefix steps.
        if (z80ex_last_op_type(cpu) == 0) ++instructions;
    }
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    z80ex_destroy(cpu);
    Result r{s, t, board->output};
    delete board;
    return r;
}

// Runs the given number of times and keeps the fastest result, with the output and T-states of
// that run.
template <class F> Result bestOf(int runs, F run) {
    Result best = run();
    for (int i = 1; i < runs; ++i) {
        Result r = run();
        if (r.seconds < best.seconds) best = r;
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: core_bench zexdoc.com [tstates]\n");
        return 2;
    }
    std::ifstream f(argv[1], std::ios::binary);
    std::vector<uint8_t> program{std::istreambuf_iterator<char>(f), {}};
    if (program.empty()) {
        std::fprintf(stderr, "core_bench: cannot read %s\n", argv[1]);
        return 1;
    }
    const uint64_t budget = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 3'000'000'000ull;

    uint64_t instructions = 0;
    // instructions ends as the count of the last z80ex run.
    Result ex = bestOf(3, [&] { return runZ80ex(program, budget, instructions); });
    Result plain = bestOf(3, [&] { return runQuib(program, quib::PlainSet, budget); });
    Result contended = bestOf(3, [&] { return runQuib(program, quib::ContendedSet, budget); });

    // The three runs execute the same instruction stream; z80ex counts it.
    auto line = [&](const char* name, const Result& r) {
        // Scales z80ex's instruction count by the ratio of T-states. With 1e9 instructions over
        // 3.0e9 T-states, a run of 2.9e9 T-states in 10 s gives about 9.67e7 a second, or 96.7
        // MIPS.
        double ips = double(instructions) * (double(r.tstates) / double(ex.tstates)) / r.seconds;
        std::printf(
            "%-22s %8.1f emulated MIPS %9.1f million T-states/s %7.1fx real time (3.5 MHz)\n", name,
            ips / 1e6, r.tstates / r.seconds / 1e6, r.tstates / r.seconds / 3.5e6);
    };
    std::printf("zexdoc workload, %.2f billion T-states, %.2f billion instructions, best of 3\n",
                budget / 1e9, instructions / 1e9);
    line("quib PlainSet", plain);
    line("quib ContendedSet", contended);
    line("libz80ex", ex);
    // A ratio of T-state throughput, not of wall time.
    std::printf("quib PlainSet / z80ex: %.2f\n",
                (plain.tstates / plain.seconds) / (ex.tstates / ex.seconds));
    std::printf("ContendedSet / PlainSet: %.3f (nothing contended)\n",
                (contended.tstates / contended.seconds) / (plain.tstates / plain.seconds));
    // Outputs are compared only over the shortest one's length, since runs stopping at different
    // points may have printed different amounts.
    const size_t common =
        std::min({plain.output.size(), contended.output.size(), ex.output.size()});
    if (plain.output.compare(0, common, ex.output, 0, common) != 0 ||
        contended.output.compare(0, common, ex.output, 0, common) != 0) {
        std::fprintf(stderr, "core_bench: the cores printed different results\n");
        return 1;
    }
    return 0;
}
