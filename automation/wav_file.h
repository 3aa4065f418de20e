#pragma once
// 8-bit mono PCM WAV files: the runner's sound recording, read back by tests.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace quib {

// The device's mix of the beeper and AY streams: their deviations from
// silence added, clipped to the 8-bit range.
void MixSoundBlocks(const uint8_t* beeper, const uint8_t* ay, uint32_t count, uint8_t* out);

// Writes samples as they come, into a file that is a whole WAV file at every
// moment: the header's sizes follow each append. The file is written beside
// its name and takes the name's place with the first samples (or at close),
// so a file of that name stays as it was until the new one has something.
class WavWriter {
  public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False with a message when the file cannot be created.
    bool open(const std::filesystem::path& path, uint32_t sampleRate, std::string& error);
    bool append(const uint8_t* samples, uint32_t count);
    // Puts the file in its place; false when it could not be written in full.
    bool close();
    // Stops writing. A file that never took its name's place is removed.
    void abandon();
    bool isOpen() const { return file_ != nullptr; }
    uint32_t sampleRate() const { return rate_; }

  private:
    bool writeSizes();
    bool putInPlace();

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;    // the name asked for
    std::filesystem::path written_; // the file being written, beside it until it takes its place
    uint32_t rate_ = 0;
    uint32_t dataBytes_ = 0;
    bool failed_ = false;
};

struct WavSound {
    uint32_t sampleRate = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    std::vector<uint8_t> samples;
};

// Reads a PCM WAV file; false with a message when it is not one.
bool ReadWav(const std::filesystem::path& path, WavSound& sound, std::string& error);

} // namespace quib
