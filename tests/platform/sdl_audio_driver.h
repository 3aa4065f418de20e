#pragma once
// Chooses SDL's audio driver for the next device a test opens, and reads what
// the disk driver wrote.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace quib::test {

// "disk" writes the callback's bytes to `file`; "dummy" only keeps time. An
// override, since the environment would beat a plain hint.
inline void UseAudioDriver(const char* driver, const std::filesystem::path& file = {}) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    if (!file.empty()) setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
}

// Signed 16-bit samples as the device was opened: mono, or left and right
// interleaved.
inline std::vector<int16_t> ReadRawSamples(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
    return samples;
}

} // namespace quib::test
