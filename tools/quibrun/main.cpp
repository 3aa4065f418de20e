// quibrun: the headless runner. Options are actions, carried out in the order given.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/z80.h"
#include "machine/reset.h"
#include "tools/cpm/cpm_machine.h"
#include "tools/quibrun/screen_text.h"
#include "tools/quibrun/typing.h"

namespace {

using quib::MachineModel;
using quib::MachineState;

// A program's normal speed: one frame every 20 ms.
constexpr double kRealFramesPerSecond = 50.0;

struct Runner {
    std::unique_ptr<MachineState> machine;
    bool contended = true;
    bool bench = false;

    // The machine, started as a 48K when no --model came first.
    MachineState& m() {
        if (!machine) start(quib::Model48K);
        return *machine;
    }
    void start(MachineModel model) {
        if (machine) {
            quib::ChangeModel(*machine, model, true);
            quib::SelectHandlerSet(*machine, machine->bSlowMemory);
            return;
        }
        machine = std::make_unique<MachineState>();
        machine->iZXModel = model;
        machine->bSlowMemory = contended;
        quib::StartMachine(*machine);
        quib::FillStartupScreen(*machine);
    }
};

bool readFile(const char* path, std::vector<uint8_t>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

int runCpm(Runner&, const char* path) {
    std::vector<uint8_t> program;
    if (!readFile(path, program)) {
        std::fprintf(stderr, "quibrun: cannot read %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    auto cpm = quib::MakeCpmMachine(program);
    size_t printed = 0;
    // Print as the program goes: the exercisers take a while.
    while (!cpm->finished) {
        quib::RunCpm(*cpm, 50);
        std::fwrite(cpm->output.data() + printed, 1, cpm->output.size() - printed, stdout);
        std::fflush(stdout);
        printed = cpm->output.size();
    }
    return 0;
}

int setModel(Runner& r, const char* name) {
    static const struct {
        const char* name;
        MachineModel model;
    } kModels[] = {{"48k", quib::Model48K},     {"plus", quib::ModelPlus},
                   {"128", quib::Model128},     {"pentagon", quib::ModelPentagon},
                   {"plus2", quib::ModelPlus2}, {"plus2a", quib::ModelPlus2A},
                   {"plus3", quib::ModelPlus3}};
    for (const auto& entry : kModels) {
        if (!std::strcmp(entry.name, name)) {
            r.start(entry.model);
            return 0;
        }
    }
    std::fprintf(stderr,
                 "quibrun: unknown model %s (48k, plus, 128, pentagon, plus2, plus2a, "
                 "plus3)\n",
                 name);
    return 2;
}

int setContended(Runner& r, const char* value) {
    bool on;
    if (!std::strcmp(value, "on")) {
        on = true;
    } else if (!std::strcmp(value, "off")) {
        on = false;
    } else {
        std::fprintf(stderr, "quibrun: --contended takes on or off, not %s\n", value);
        return 2;
    }
    r.contended = on;
    if (r.machine) {
        r.machine->bSlowMemory = on;
        quib::SelectHandlerSet(*r.machine, on);
    }
    return 0;
}

int runFrames(Runner& r, const char* count) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long frames = std::strtoull(count, &end, 10);
    if (!*count || *end || errno || count[0] == '-') {
        std::fprintf(stderr, "quibrun: --frames takes a number of frames, not %s\n", count);
        return 2;
    }
    MachineState& m = r.m();
    const auto begin = std::chrono::steady_clock::now();
    for (unsigned long long i = 0; i < frames; ++i) quib::RunFrame(m);
    if (r.bench) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        const double fps = seconds > 0 ? double(frames) / seconds : 0;
        std::printf("bench: %s, contention %s, line events %s: %llu frames in %.3f s, "
                    "%.0f frames/s, %.1fx real time\n",
                    quib::ModelName(m.model), m.bSlowMemory ? "on" : "off",
                    m.bHighVideo ? "on" : "off", frames, seconds, fps, fps / kRealFramesPerSecond);
    }
    return 0;
}

int screenText(Runner& r, const char*) {
    for (const std::string& line : quib::ScreenText(r.m())) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return 0;
}

int dumpScreen(Runner& r, const char* path) {
    const MachineState& m = r.m();
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "quibrun: cannot write %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    const bool written =
        std::fwrite(m.displayedScreen(), 1, quib::kScreenBytes, f) == quib::kScreenBytes;
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "quibrun: cannot write %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    return 0;
}

int typeText(Runner& r, const char* text) {
    std::vector<quib::KeyChord> chords;
    std::string error;
    if (!quib::ParseKeys(text, chords, error)) {
        std::fprintf(stderr, "quibrun: --type: %s\n", error.c_str());
        return 2;
    }
    quib::TypeKeys(r.m(), chords);
    return 0;
}

int startBench(Runner& r, const char*) {
    r.bench = true;
    return 0;
}

int help(Runner&, const char*);

struct Option {
    const char* name;
    const char* value; // what the option takes, or null
    const char* help;
    int (*run)(Runner&, const char* value);
};

const Option kOptions[] = {
    {"--model", "M", "switch on model M: 48k plus 128 pentagon plus2 plus2a plus3", setModel},
    {"--contended", "on|off", "memory contention (default on)", setContended},
    {"--frames", "N", "run N frames", runFrames},
    {"--type", "TEXT", "type TEXT on the keyboard (\\n = ENTER, {CS+6} = keys together)", typeText},
    {"--screen-text", nullptr, "print the screen's 24 text lines", screenText},
    {"--dump-scr", "FILE", "write the displayed screen's 6912 bytes to FILE", dumpScreen},
    {"--bench", nullptr, "report the speed of the --frames that follow", startBench},
    {"--cpm", "FILE.com", "run a CP/M program on the bare processor", runCpm},
    {"--help", nullptr, "show this text", help},
};

void usage(FILE* to) {
    std::fprintf(to, "usage: quibrun [actions...]   (carried out in the order given; without\n"
                     "       --model the machine is a 48K)\n");
    for (const Option& o : kOptions) {
        std::string left = std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
        std::fprintf(to, "  %-22s %s\n", left.c_str(), o.help);
    }
}

int help(Runner&, const char*) {
    usage(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    Runner runner;
    for (int i = 1; i < argc; ++i) {
        const Option* option = nullptr;
        for (const Option& o : kOptions)
            if (!std::strcmp(argv[i], o.name)) option = &o;
        if (!option) {
            std::fprintf(stderr, "quibrun: unknown option %s\n", argv[i]);
            usage(stderr);
            return 2;
        }
        const char* value = nullptr;
        if (option->value) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quibrun: %s needs %s\n", option->name, option->value);
                return 2;
            }
            value = argv[++i];
        }
        if (int rc = option->run(runner, value)) return rc;
    }
    return 0;
}
