#pragma once
// ZIP archives as Spectrum software is shipped in them: the first entry of the
// archive is found from its local header alone, extracted into memory and
// checked. The same inflate step expands the RIFF container's compression
// records. Every failure is reported through ShowNotice.
#include <cstdint>
#include <span>
#include <string>

#include "host/host.h"
#include "host/settings.h"

namespace quib {

// Where the first local header may start: the signature must lie within the
// first 4096 bytes of the archive.
constexpr size_t kZipSearchLimit = 4096;
constexpr size_t kZipNameLimit = 259;

// The most a raw deflate stream of `streamBytes` bytes can unpack to (zlib
// never expands a byte into more than 1032). A size field beyond it is a lie
// the checks below report, not a size worth allocating.
constexpr uint64_t InflateLimit(uint64_t streamBytes) {
    return streamBytes * 1032 + 1024;
}

struct ZipEntryInfo {
    bool found = false;
    std::string name; // UTF-8, at most 259 bytes of the stored name
    uint32_t uncompressedSize = 0;
    size_t offset = 0; // of its local header in the archive
};

// The first entry's name and size, or not found after "ERROR: Invalid ZIP
// file." when the archive has no complete local header in its first 4096 bytes.
ZipEntryInfo ZipProbe(const Host& host, std::span<const uint8_t> archive);

// The entry whose local header follows the data of `entry` (and its data
// descriptor); not found at the end of the entries. Silent.
ZipEntryInfo ZipNextEntry(std::span<const uint8_t> archive, const ZipEntryInfo& entry);

// Extracts `entry` into `destination`, writing at most its size (the caller
// sizes it from the entry), and checks CRC and length. Warns when the archive
// holds another entry, governed by bWarnOnMultiFileZIPs.
bool ZipExtract(const Host& host, Settings& settings, std::span<const uint8_t> archive,
                const ZipEntryInfo& entry, std::span<uint8_t> destination);
// The same for the first entry.
bool ZipExtract(const Host& host, Settings& settings, std::span<const uint8_t> archive,
                std::span<uint8_t> destination);

// Expands a compression record (stream offset, CRC-32, length, stream) into
// `destination`, writing at most its size, and checks CRC and length.
bool InflateRecord(const Host& host, std::span<const uint8_t> record,
                   std::span<uint8_t> destination);

} // namespace quib
