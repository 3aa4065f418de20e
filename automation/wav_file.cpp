/*
 * Writes and reads 8-bit mono PCM WAV files. WavWriter creates a temporary file beside the target
 * with mkstemp and writes a 44-byte header with zero sizes. After every append it rewrites the two
 * sizes, flushes and renames the temporary file onto the target name. The target therefore changes
 * only once samples exist, and it is a complete file after each append. close finishes the same
 * way, and abandon, which the destructor calls, removes a file that never took its name. ReadWav
 * walks the RIFF chunks, keeps the fmt fields and returns the first data chunk that follows fmt.
 */
#include "automation/wav_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace quib {

namespace {

// A 12-byte RIFF header, a 24-byte fmt chunk (8 + 16) and an 8-byte data chunk header.
constexpr uint32_t kHeaderBytes = 44;

void putLE(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = uint8_t(value >> (8 * i));
}

uint32_t getLE(const uint8_t* at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t(at[i]) << (8 * i);
    return v;
}

// The RIFF size counts everything after its first 8 bytes: 1000 samples give 36 + 1000 = 1036. At
// one byte per sample, the byte rate equals the sample rate.
void header(uint8_t* h, uint32_t rate, uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    putLE(h + 4, 36 + dataBytes, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putLE(h + 16, 16, 4);   // fmt chunk size
    putLE(h + 20, 1, 2);    // PCM
    putLE(h + 22, 1, 2);    // mono
    putLE(h + 24, rate, 4); // samples a second
    putLE(h + 28, rate, 4); // bytes a second
    putLE(h + 32, 1, 2);    // block alignment
    putLE(h + 34, 8, 2);    // bits per sample
    std::memcpy(h + 36, "data", 4);
    putLE(h + 40, dataBytes, 4);
}

// The permissions a new file gets; mkstemp makes its file private.
mode_t currentUmask() {
    // umask returns the old mask only when it sets a new one, so it is set to 0 and restored at
    // once.
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

} // namespace

void MixSoundBlocks(const uint8_t* beeper, const uint8_t* ay, uint32_t count, uint8_t* out) {
    for (uint32_t i = 0; i < count; ++i) {
        // Both streams are centred on 128: 200 and 100 give 172, while 250 and 250 give 372, which
        // is clipped to 255.
        const int v = int(beeper[i]) + int(ay[i]) - 128;
        out[i] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

WavWriter::~WavWriter() {
    abandon();
}

void WavWriter::abandon() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    // Once renamed, written_ equals path_, and the file at the name is kept.
    if (written_ != path_) std::remove(written_.c_str());
}

bool WavWriter::open(const std::filesystem::path& path, uint32_t sampleRate, std::string& error) {
    // Any file already open is finished first, and a failure is reported against the previous
    // path_.
    if (!close()) {
        error = "the WAV file " + path_.string() + " could not be written in full";
        return false;
    }
    std::string temporary = path.string() + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    // If mkstemp succeeds but fdopen fails, the descriptor is closed and the empty temporary file
    // removed.
    if (fd < 0 || !(file_ = fdopen(fd, "w+b"))) {
        error = "cannot write " + path.string() + ": " + std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
            std::remove(temporary.c_str());
        }
        return false;
    }
    // The mode is 0666 masked by the umask: umask 022 gives 0644.
    fchmod(fd, 0666 & ~currentUmask());
    path_ = path;
    written_ = temporary;
    rate_ = sampleRate;
    dataBytes_ = 0;
    uint8_t h[kHeaderBytes];
    header(h, rate_, 0);
    // A failed header write does not fail open; it sets failed_, so every append returns false,
    // and close fails and removes the file.
    failed_ = std::fwrite(h, 1, kHeaderBytes, file_) != kHeaderBytes;
    return true;
}

// The two sizes of the header, for the samples written so far; the file is
// then complete up to its last sample.
bool WavWriter::writeSizes() {
    uint8_t h[kHeaderBytes];
    header(h, rate_, dataBytes_);
    // Only bytes 4-7 and 40-43 change. The seek back to the end keeps the next append after the
    // last sample, and the flush comes before the rename.
    return std::fseek(file_, 4, SEEK_SET) == 0 && std::fwrite(h + 4, 1, 4, file_) == 4 &&
           std::fseek(file_, 40, SEEK_SET) == 0 && std::fwrite(h + 40, 1, 4, file_) == 4 &&
           std::fseek(file_, 0, SEEK_END) == 0 && std::fflush(file_) == 0;
}

bool WavWriter::putInPlace() {
    // After the first successful rename, later calls do nothing.
    if (written_ == path_) return true;
    std::error_code ec;
    std::filesystem::rename(written_, path_, ec);
    if (ec) return false;
    written_ = path_;
    return true;
}

bool WavWriter::append(const uint8_t* samples, uint32_t count) {
    if (!file_ || failed_) return false;
    // !(failed_ = true) sets the flag and yields false.
    if (std::fwrite(samples, 1, count, file_) != count) return !(failed_ = true);
    dataBytes_ += count;
    if (!writeSizes() || !putInPlace()) return !(failed_ = true);
    return true;
}

bool WavWriter::close() {
    if (!file_) return true;
    // fclose runs whether or not the sizes could be written.
    bool ok = !failed_ && writeSizes();
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    ok = ok && putInPlace();
    // Only a temporary file is removed; a file already in its place stays.
    if (!ok && written_ != path_) std::remove(written_.c_str());
    return ok;
}

bool ReadWav(const std::filesystem::path& path, WavSound& sound, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read " + path.string();
        return false;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f),
                                     std::istreambuf_iterator<char>()};
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) ||
        std::memcmp(bytes.data() + 8, "WAVE", 4)) {
        error = "not a WAV file";
        return false;
    }
    bool haveFormat = false;
    size_t at = 12;
    // Each chunk is a 4-byte id, a 4-byte size and a body; an odd-sized body is padded by one
    // byte, which the step below skips.
    while (at + 8 <= bytes.size()) {
        const uint32_t size = getLE(&bytes[at + 4], 4);
        const size_t body = at + 8;
        const size_t available = bytes.size() - body;
        if (!std::memcmp(&bytes[at], "fmt ", 4)) {
            // Format tag 1 is PCM. Channels sit at body + 2, the rate at + 4 and bits per sample
            // at + 14, all inside the 16 bytes checked.
            if (size < 16 || available < 16 || getLE(&bytes[body], 2) != 1) {
                error = "not PCM";
                return false;
            }
            sound.channels = uint16_t(getLE(&bytes[body + 2], 2));
            sound.sampleRate = getLE(&bytes[body + 4], 4);
            sound.bitsPerSample = uint16_t(getLE(&bytes[body + 14], 2));
            haveFormat = true;
        } else if (!std::memcmp(&bytes[at], "data", 4)) {
            // A data chunk before any fmt chunk ends the walk with the error.
            if (!haveFormat) break;
            // A data chunk cut short in the file is read as far as it goes.
            const size_t n = size < available ? size : available;
            sound.samples.assign(bytes.begin() + body, bytes.begin() + body + n);
            return true;
        }
        // A chunk that claims more bytes than remain stops the walk.
        if (size > available) break;
        at = body + size + (size & 1);
    }
    error = "no format and data chunks";
    return false;
}

} // namespace quib
