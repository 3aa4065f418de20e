/*
 * Reads option values and explains why a file cannot be used. Each parser prints a message naming
 * the option and returns false on bad input. The two problem functions probe a path with the
 * system, so a caller can append the reason to its own message.
 */
#include "tools/quibrun/option_values.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace quibrun {

bool parseOnOff(const char* option, const char* value, bool& on) {
    if (!std::strcmp(value, "on") || !std::strcmp(value, "off")) {
        // Of the two accepted words, only "on" has 'n' as its second character.
        on = value[1] == 'n';
        return true;
    }
    std::fprintf(stderr, "quibrun: %s takes on or off, not %s\n", option, value);
    return false;
}

bool parseCount(const char* option, const char* count, unsigned long long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(count, &end, 10);
    // strtoull accepts a leading minus and wraps the value around, so "-1" is refused by its first
    // character. An empty value, trailing text such as "12x", and an out-of-range number (errno
    // set) all fail too.
    if (!*count || *end || errno || count[0] == '-') {
        std::fprintf(stderr, "quibrun: %s takes a number, not %s\n", option, count);
        return false;
    }
    return true;
}

std::string readProblem(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return std::strerror(EISDIR);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::strerror(errno);
    std::fclose(f);
    return "";
}

std::string writeProblem(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return std::strerror(EISDIR);
    const fs::path folder = fs::path(path).parent_path();
    if (!fs::exists(folder, ec)) return std::strerror(ENOENT);
    if (!fs::is_directory(folder, ec)) return std::strerror(ENOTDIR);
    if (access(folder.c_str(), W_OK) != 0) return std::strerror(errno);
    if (fs::exists(path, ec) && access(path.c_str(), W_OK) != 0) return std::strerror(errno);
    return "";
}

} // namespace quibrun
