#pragma once
// A fresh folder under the system's temporary folder, removed with its
// contents when the test is done.
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace quib::test {

struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        std::random_device seed;
        do {
            path = std::filesystem::temp_directory_path() / ("quib-test-" + std::to_string(seed()));
        } while (!std::filesystem::create_directory(path));
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};

} // namespace quib::test
