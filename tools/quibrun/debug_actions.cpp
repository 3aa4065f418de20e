// quibrun's debugger actions: stop at an address, step, trace, read memory
// and load the labels those take. The machine's debugger is made on first use.
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "debug/register_line.h"
#include "tools/quibrun/actions.h"
#include "tools/quibrun/option_values.h"

namespace quibrun {

namespace {

// The debugger is created on first use for r.m(), and every debugger action then shares that one
// instance, with its breakpoints and symbols.
quib::debug::Debugger& debuggerOf(Runner& r) {
    if (!r.debugger) r.debugger = std::make_unique<quib::debug::Debugger>(r.m());
    return *r.debugger;
}

bool address(Runner& r, const char* option, const char* text, uint16_t& value) {
    // Labels can be resolved only once a debugger exists; peekMemory calls this without creating
    // one, so before any other debugger action only numbers are accepted.
    const quib::debug::SymbolTable* symbols = r.debugger ? &r.debugger->symbols : nullptr;
    if (quib::debug::ParseAddress(text, symbols, value)) return true;
    std::fprintf(stderr,
                 "quibrun: %s: %s is no address (a number such as $8000, 0x8000, "
                 "32768, or a label of --symbols)\n",
                 option, text);
    return false;
}

// Frames until the debugger stops the machine; false after `limit` frames.
bool runToStop(Runner& r, unsigned long long limit) {
    quib::debug::Debugger& d = debuggerOf(r);
    // runUntilStop advances the machine one frame at a time through the lambda and gives up after
    // limit frames.
    return d.runUntilStop(limit, [&r] { r.runFrames(1); });
}

} // namespace

bool addressOrLabel(const char* option, const char* text, uint16_t& value) {
    // Labels are known only once --symbols has run; a word that could be one passes.
    if (quib::debug::ParseNumber(text, value)) return true;
    // Any text that failed as a number but does not start with a digit, $ or # is treated as a
    // possible label; "main" passes, while "12x" and "$zz" are rejected.
    const bool word = text[0] && !std::isdigit(static_cast<unsigned char>(text[0])) &&
                      text[0] != '$' && text[0] != '#';
    if (word) return true;
    std::fprintf(stderr, "quibrun: %s: %s is no address\n", option, text);
    return false;
}

int loadSymbols(Runner& r, const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "quibrun: --symbols: cannot read %s\n", path);
        return 1;
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    if (quib::debug::ReadSymbols(text, debuggerOf(r).symbols) == 0) {
        std::fprintf(stderr, "quibrun: --symbols: %s has no labels in a known form\n", path);
        return 1;
    }
    return 0;
}

int breakAt(Runner& r, const char* text) {
    quib::debug::Debugger& d = debuggerOf(r);
    uint16_t pc;
    if (!address(r, "--break", text, pc)) return 2;
    quib::debug::Breakpoint bp;
    bp.address = pc;
    // The breakpoint is temporary and is removed after the run, whether or not it was hit.
    const int id = d.add(bp);
    d.go();
    const bool hit = runToStop(r, r.untilFrames);
    d.remove(id);
    if (!hit) {
        std::fprintf(stderr, "quibrun: --break: %04X was not reached within %llu frames\n", pc,
                     r.untilFrames);
        return 1;
    }
    std::printf("%s\n", quib::debug::RegisterLine(r.m().cpu).c_str());
    std::fflush(stdout);
    // The machine is stopped at the breakpoint, so it is set running again before the next action.
    d.go(); // the next action goes on from here
    return 0;
}

int watchAddress(Runner& r, const char* text) {
    quib::debug::Debugger& d = debuggerOf(r);
    uint16_t pc;
    if (!address(r, "--watch", text, pc)) return 2;
    quib::debug::Breakpoint bp;
    bp.address = pc;
    bp.logOnly = true;
    // Every --watch installs the same printing callback, which prints the registers each time a
    // log-only breakpoint is passed.
    d.setLog([](const quib::debug::Breakpoint&, const quib::MachineState& m) {
        std::printf("%s\n", quib::debug::RegisterLine(m.cpu).c_str());
    });
    // The id is not kept, so a watch stays in place for all later frames.
    d.add(bp);
    return 0;
}

int stepInstructions(Runner& r, const char* count) {
    unsigned long long n;
    if (!parseCount("--step", count, n)) return 2;
    quib::debug::Debugger& d = debuggerOf(r);
    // The machine is stopped first so that each stepInto runs exactly one instruction; a two-frame
    // limit is enough room for one instruction to stop.
    d.stop();
    for (unsigned long long i = 0; i < n; ++i) {
        d.stepInto();
        if (!runToStop(r, 2)) {
            std::fprintf(stderr, "quibrun: --step: the processor did not stop\n");
            return 1;
        }
        std::printf("%s\n", quib::debug::RegisterLine(r.m().cpu).c_str());
    }
    std::fflush(stdout);
    // Stepping leaves the machine stopped, so it is set running again for later actions.
    d.go();
    return 0;
}

int traceTo(Runner& r, const char* path) {
    std::FILE* f = std::fopen(path, "w");
    if (!f) {
        std::fprintf(stderr, "quibrun: --trace: cannot write %s\n", path);
        return 1;
    }
    // The runner takes ownership of the file, which keeps f open for as long as the trace
    // callback, holding only the raw pointer, writes to it.
    r.trace.reset(f);
    debuggerOf(r).setTrace([f](const quib::MachineState& m) {
        const std::string line = quib::debug::RegisterLine(m.cpu);
        std::fputs(line.c_str(), f);
        std::fputc('\n', f);
    });
    return 0;
}

int peekMemory(Runner& r, const char* at, const char* length) {
    uint16_t a;
    if (!address(r, "--peek", at, a)) return 2;
    unsigned long long n;
    if (!parseCount("--peek", length, n)) return 2;
    // The 16-bit address space holds at most 65536 bytes, and this limit also keeps the unsigned
    // cast below exact.
    if (n > 65536) {
        std::fprintf(stderr, "quibrun: --peek: at most 65536 bytes\n");
        return 2;
    }
    std::fputs(quib::debug::MemoryDump(r.m(), a, unsigned(n)).c_str(), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace quibrun
