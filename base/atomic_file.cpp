/*
 * Writes content to a randomly named temporary file beside the target, opened exclusively, then
 * renames it over the target, removing the temporary file on any failure.
 */
#include "base/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

namespace quib {

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content) {
    std::random_device seed;
    std::filesystem::path temp;
    std::FILE* out = nullptr;
    // Up to 8 names are tried; only a name clash (EEXIST) moves on, and any other open error fails
    // at once.
    for (int attempt = 0; attempt < 8 && !out; ++attempt) {
        char suffix[32];
        // For "save.dat", this gives a name such as "save.dat.tmp-" followed by 8 hex digits.
        std::snprintf(suffix, sizeof suffix, ".tmp-%08x", static_cast<unsigned>(seed()));
        temp = path;
        temp += suffix;
        out = std::fopen(temp.c_str(), "wbx"); // x: never reuse someone else's file
        if (!out && errno != EEXIST) return false;
    }
    if (!out) return false;
    // Results are combined so that fflush and fclose still run after a short write.
    bool ok = std::fwrite(content.data(), 1, content.size(), out) == content.size();
    ok = std::fflush(out) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace quib
