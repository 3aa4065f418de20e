// --cpm: a CP/M program on the bare processor, for the instruction exercisers.
#include "tools/quibrun/actions.h"

#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/z80.h"
#include "tools/cpm/cpm_machine.h"
#include "tools/quibrun/option_values.h"

namespace quibrun {

// The CP/M program space: from 0x0100 to the stack at 0xF000.
constexpr size_t kCpmProgramLimit = 0xF000 - 0x0100;

int runCpm(Runner& r, const char* path) {
    const std::string problem = readProblem(path);
    if (!problem.empty()) {
        std::fprintf(stderr, "quibrun: cannot read %s: %s\n", path, problem.c_str());
        return 1;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> program{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
    if (program.empty() || program.size() > kCpmProgramLimit) {
        std::fprintf(stderr, "quibrun: %s is no CP/M program: %s\n", path,
                     program.empty() ? "it is empty" : "it does not fit below 0xF000");
        return 1;
    }
    auto cpm = quib::MakeCpmMachine(program);
    constexpr unsigned long long kMillion = 1000000;
    const unsigned long long limit =
        r.cpmLimitMillions > ULLONG_MAX / kMillion ? ULLONG_MAX : r.cpmLimitMillions * kMillion;
    size_t printed = 0;
    // Print as the program goes: the exercisers take a while.
    while (!cpm->finished) {
        quib::RunCpm(*cpm, 50);
        std::fwrite(cpm->output.data() + printed, 1, cpm->output.size() - printed, stdout);
        std::fflush(stdout);
        printed = cpm->output.size();
        const quib::Z80State& s = cpm->machine->cpu;
        if (cpm->finished) break;
        // Nothing raises an interrupt here: a HALT with them off is the end.
        if (s.halted && !s.IFF1) {
            std::fprintf(stderr,
                         "quibrun: %s stopped at a HALT at 0x%04X without ending as a "
                         "CP/M program ends (a jump to 0x0000)\n",
                         path, unsigned(s.PC));
            return 1;
        }
        if (cpm->tstates >= limit) {
            std::fprintf(stderr,
                         "quibrun: %s was stopped after %llu million T-states without "
                         "ending (--cpm-limit)\n",
                         path, r.cpmLimitMillions);
            return 1;
        }
    }
    return 0;
}

int setCpmLimit(Runner& r, const char* millions) {
    return parseCount("--cpm-limit", millions, r.cpmLimitMillions) ? 0 : 2;
}

} // namespace quibrun
