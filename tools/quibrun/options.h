// quibrun's command line: the table of options (name, value, help, action,
// check) and the reading of argv into the actions to carry out, checked as a
// whole before anything runs. A new option is one row here and one action.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/quibrun/runner.h"

namespace quibrun {

struct Option {
    const char* name;
    const char* value; // what the option takes, or null
    const char* help;
    int (*run)(Runner&, const char* value);
    // Instead of `run`, for an option that takes two values.
    int (*runTwo)(Runner&, const char* first, const char* second) = nullptr;
    unsigned names = 0; // which values are file names: bit 0 the first, bit 1 the second
    // Checks the first value before anything runs; false after a message.
    bool (*check)(const char* option, const char* value) = nullptr;
};

// One option of the command line with its values, names made absolute.
struct Action {
    const Option* option;
    std::string first, second;
};

void usage(FILE* to);

// Reads and checks the whole command line. The exit status when it must
// end here (help, version or a fault), else -1.
int parse(int argc, char** argv, std::vector<Action>& actions);

} // namespace quibrun
