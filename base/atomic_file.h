#pragma once
// Saving without ever destroying the previous file.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace quib {

// Writes a temporary file beside `path`, then renames it over `path`; on any
// failure the previous file is left as it was and the temporary file removed.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content);

inline bool WriteFileAtomically(const std::filesystem::path& path,
                                std::span<const uint8_t> content) {
    return WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

} // namespace quib
