/*
 * Helpers for host-side tests. TempDir is another name for ScratchDir. WriteText and ReadText move
 * a whole file's bytes in binary mode. ScopedEnv replaces one environment variable for a scope
 * and, on destruction, puts back its earlier value, or unsets it if it had none.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "tests/scratch_dir.h"

namespace quib::test {

using TempDir = ScratchDir;

inline void WriteText(const std::filesystem::path& file, std::string_view text) {
    // The temporary stream flushes and closes at the end of this statement, so the file is
    // complete when the function returns.
    std::ofstream(file, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    // Streaming the rdbuf copies the whole file; a file that cannot be opened yields an empty
    // string.
    out << in.rdbuf();
    return out.str();
}

// Sets an environment variable for the life of the object, then restores it.
struct ScopedEnv {
    std::string name;
    bool had = false;
    std::string old;

    ScopedEnv(const char* n, const char* value) : name(n) {
        if (const char* v = std::getenv(n)) {
            had = true;
            old = v;
        }
        // A null value unsets the variable instead of setting it.
        if (value) {
            setenv(n, value, 1);
        } else {
            unsetenv(n);
        }
    }
    ~ScopedEnv() {
        if (had) {
            setenv(name.c_str(), old.c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    // Copies are deleted so each variable is restored exactly once.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
};

} // namespace quib::test
