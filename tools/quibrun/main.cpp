// quibrun: the headless runner. Options are actions, carried out in the order given.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/cpm/cpm_machine.h"

namespace {

bool readFile(const char* path, std::vector<uint8_t>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

int runCpm(const char* path) {
    std::vector<uint8_t> program;
    if (!readFile(path, program)) {
        std::fprintf(stderr, "quibrun: cannot read %s\n", path);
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

void usage(FILE* to) {
    std::fprintf(to, "usage: quibrun [actions...]\n"
                     "  --cpm FILE.com   run a CP/M program on the bare processor\n"
                     "  --help           show this text\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quibrun: %s needs a value\n", arg);
                return nullptr;
            }
            return argv[++i];
        };
        if (!std::strcmp(arg, "--help")) {
            usage(stdout);
        } else if (!std::strcmp(arg, "--cpm")) {
            const char* path = value();
            if (!path) return 2;
            if (int rc = runCpm(path)) return rc;
        } else {
            std::fprintf(stderr, "quibrun: unknown option %s\n", arg);
            usage(stderr);
            return 2;
        }
    }
    return 0;
}
