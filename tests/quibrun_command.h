#pragma once
// Runs the quibrun binary the tests were built against (QUIBRUN_PATH) with
// the given arguments, and collects its exit status and all it printed.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace quib::test {

struct QuibrunResult {
    int status; // exit status, or -1 when it did not exit normally
    std::string out;
};

// Runs from `folder` when one is given, behind `prefix` (a command such as
// timeout) when one is given.
inline QuibrunResult RunQuibrun(const std::string& arguments, const std::string& folder = {},
                                const std::string& prefix = {}) {
    const std::string command = (folder.empty() ? "" : "cd '" + folder + "' && ") + prefix +
                                std::string(QUIBRUN_PATH) + " " + arguments + " 2>&1";
    QuibrunResult r{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace quib::test
