/*
 * Reads ZIP archives by their local headers alone, with no central directory. findLocalHeader
 * finds the first signature, entryAt decodes a header's name and size, and ZipNextEntry steps to
 * the next header by skipping the entry's data. When a deflated entry leaves its sizes to the
 * trailing descriptor, it inflates the stream to find where it ends. ZipExtract stores or inflates
 * one entry into a caller's buffer and checks its CRC and length against the header, or against
 * the descriptor when there is one. InflateRecord does the same for a record that gives its own
 * stream offset, CRC and length. Each failure shows a notice and returns false.
 */
#include "files/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/cp437.h"
#include "host/notice.h"

namespace quib {

namespace {

constexpr uint8_t kLocalHeaderSignature[4] = {'P', 'K', 3, 4};
constexpr size_t kLocalHeaderSize = 30; // signature included
constexpr size_t kDataDescriptorSize = 16;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagDataDescriptor = 0x0008;
constexpr uint16_t kFlagUtf8Name = 0x0800;

constexpr std::string_view kInvalidZip = "ERROR: Invalid ZIP file.";
constexpr std::string_view kUnsupportedMethod = "ERROR: Unsupported compression method.";
constexpr std::string_view kEncrypted = "ERROR: Encryption is not supported.";
constexpr std::string_view kOutOfMemory = "ERROR: Out of memory.";
constexpr std::string_view kFormatViolated = "ERROR: Invalid compressed data--Format violated.";
constexpr std::string_view kLengthMismatch = "ERROR: Invalid compressed data--Length mismatch.";
constexpr std::string_view kEndedPrematurely = "ERROR: ZIP file ended prematurely.";
constexpr std::string_view kCrcError = "ERROR: Invalid compressed data--CRC error.";
constexpr std::string_view kLengthError = "ERROR: Invalid compressed data--Length error.";
constexpr std::string_view kMoreThanOneEntry = "WARNING: ZIP file contains more than one entry.";

// Every field read is bounded by the archive; bytes past its end read as 0.
struct Reader {
    std::span<const uint8_t> data;
    uint8_t at(size_t i) const { return i < data.size() ? data[i] : 0; }
    // Little-endian: bytes 34 12 give 0x1234, and a field cut off by the end reads its missing
    // bytes as 0.
    uint16_t word(size_t i) const { return uint16_t(at(i) | at(i + 1) << 8); }
    uint32_t dword(size_t i) const { return uint32_t(word(i)) | uint32_t(word(i + 2)) << 16; }
    // Gives 0 for any start at or past the end, so the subtraction never wraps.
    size_t remaining(size_t from) const { return from < data.size() ? data.size() - from : 0; }
};

// Offset of the first local header signature within the search limit, or npos.
size_t findLocalHeader(std::span<const uint8_t> archive) {
    const size_t limit = std::min(archive.size(), kZipSearchLimit);
    // The test i + 4 <= limit keeps the compare inside the archive, so a signature straddling the
    // limit is not found.
    for (size_t i = 0; i + 4 <= limit; ++i) {
        if (std::memcmp(archive.data() + i, kLocalHeaderSignature, 4) == 0) return i;
    }
    return std::string::npos;
}

bool isLocalHeader(const Reader& r, size_t at) {
    return r.remaining(at) >= 4 && std::memcmp(r.data.data() + at, kLocalHeaderSignature, 4) == 0;
}

// A whole local header (its fixed part) starts at `at`.
bool hasLocalHeader(const Reader& r, size_t at) {
    // The signature alone is not enough; the fixed 30 bytes must follow, so the reads at offsets 6
    // to 28 and the name pointer in entryAt stay on real bytes.
    return isLocalHeader(r, at) && r.remaining(at) >= kLocalHeaderSize;
}

// Where the entry's data starts: behind its name and extra field, never past
// the end of the archive.
size_t dataStartOf(const Reader& r, size_t sig) {
    // The name length sits at offset 26 and the extra field length at 28. Clamping keeps
    // subspan(dataStart) valid for lengths that point past the end.
    return std::min(r.data.size(),
                    sig + kLocalHeaderSize + r.word(sig + 26) + size_t(r.word(sig + 28)));
}

// The entry whose local header starts at `sig`; not found unless a whole
// header is there.
ZipEntryInfo entryAt(const Reader& r, size_t sig) {
    ZipEntryInfo info;
    if (!hasLocalHeader(r, sig)) return info;
    const uint16_t flags = r.word(sig + 6);
    // The name is clipped to the bytes present and to kZipNameLimit, and the loop below also stops
    // at a NUL byte.
    const size_t nameLength =
        std::min({size_t(r.word(sig + 26)), r.remaining(sig + kLocalHeaderSize), kZipNameLimit});
    const uint8_t* name = r.data.data() + sig + kLocalHeaderSize;
    for (size_t i = 0; i < nameLength && name[i] != 0; ++i) {
        // Without the UTF-8 flag a name is in code page 437.
        if (flags & kFlagUtf8Name) {
            info.name += char(name[i]);
        } else {
            AppendCp437(info.name, name[i]);
        }
    }
    // The size comes from the local header; ZipExtract checks against the descriptor's size
    // instead when flag 8 is set.
    info.uncompressedSize = r.dword(sig + 22);
    info.offset = sig;
    info.found = true;
    return info;
}

enum class InflateStatus { Ok, OutOfMemory, FormatViolated };

struct InflateResult {
    InflateStatus status = InflateStatus::Ok;
    // 64 bits, because counting goes on past the buffer for as long as the stream runs.
    uint64_t produced = 0; // every byte the stream gave, kept or not
    uint32_t crc = 0;      // of the bytes kept
    size_t consumed = 0;   // stream bytes read up to its end
};

// Inflates a raw deflate stream into `out`; output beyond its size is counted
// and dropped.
InflateResult inflateInto(std::span<const uint8_t> in, std::span<uint8_t> out) {
    // avail_in and avail_out are uInt, so input and output are handed over in pieces of at most 1
    // GiB.
    constexpr size_t kPiece = size_t{1} << 30; // zlib counts in 32 bits
    InflateResult result;
    result.crc = uint32_t(crc32(0L, Z_NULL, 0));
    z_stream zs{};
    // Negative window bits select a raw deflate stream with no zlib header or trailer.
    const int init = inflateInit2(&zs, -MAX_WBITS);
    if (init != Z_OK) {
        result.status =
            init == Z_MEM_ERROR ? InflateStatus::OutOfMemory : InflateStatus::FormatViolated;
        return result;
    }
    // Once out is full, inflation goes on into this scratch buffer, so produced counts the whole
    // stream and consumed finds its end. With an empty out, as ZipNextEntry passes, every byte
    // goes here.
    uint8_t overflow[16384];
    size_t fed = 0;
    for (;;) {
        // The next piece is fed only once zlib has taken all of the previous one.
        if (zs.avail_in == 0 && fed < in.size()) {
            const size_t piece = std::min(in.size() - fed, kPiece);
            zs.next_in = const_cast<Bytef*>(in.data() + fed);
            zs.avail_in = uInt(piece);
            fed += piece;
        }
        uint8_t* target;
        size_t room;
        const bool keep = result.produced < out.size();
        if (keep) {
            target = out.data() + result.produced;
            room = std::min(out.size() - size_t(result.produced), kPiece);
        } else {
            target = overflow;
            room = sizeof overflow;
        }
        zs.next_out = target;
        zs.avail_out = uInt(room);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const size_t got = room - zs.avail_out;
        // The CRC covers only the kept bytes. It therefore matches a stored CRC only when out has
        // room for the whole output.
        if (keep && got) result.crc = uint32_t(crc32(result.crc, target, uInt(got)));
        result.produced += got;
        if (rc == Z_STREAM_END) break;
        if (rc == Z_OK) continue;
        // Z_BUF_ERROR with input still unfed only means zlib ran dry; the next turn refills it.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && fed < in.size()) continue;
        // A stream that runs out of input before its final block is as
        // invalid as one with a bad code.
        result.status =
            rc == Z_MEM_ERROR ? InflateStatus::OutOfMemory : InflateStatus::FormatViolated;
        break;
    }
    // Input fed but left unread is not counted: feeding 1000 bytes with 40 still unread at the
    // stream end gives 960.
    result.consumed = fed - zs.avail_in;
    inflateEnd(&zs);
    return result;
}

// Returns true when a notice was shown, so a caller can give up in one line.
bool reportInflateFailure(const Host& host, InflateStatus status) {
    if (status == InflateStatus::Ok) return false;
    ShowNotice(host, status == InflateStatus::OutOfMemory ? kOutOfMemory : kFormatViolated);
    return true;
}

} // namespace

ZipEntryInfo ZipProbe(const Host& host, std::span<const uint8_t> archive) {
    const size_t sig = findLocalHeader(archive);
    const ZipEntryInfo info =
        sig == std::string::npos ? ZipEntryInfo{} : entryAt(Reader{archive}, sig);
    if (!info.found) ShowNotice(host, kInvalidZip);
    return info;
}

ZipEntryInfo ZipNextEntry(std::span<const uint8_t> archive, const ZipEntryInfo& entry) {
    const Reader r{archive};
    // The returned entry is not found, which ends a walk over the entries.
    if (!entry.found || !hasLocalHeader(r, entry.offset)) return {};
    const size_t flags = r.word(entry.offset + 6);
    const size_t dataStart = dataStartOf(r, entry.offset);
    // The compressed size is at offset 18.
    size_t dataEnd = dataStart + size_t(r.dword(entry.offset + 18));
    // A streamed entry may leave its sizes to the descriptor: only the
    // stream itself tells where it ends.
    if ((flags & kFlagDataDescriptor) && r.word(entry.offset + 8) == 8 &&
        r.dword(entry.offset + 18) == 0)
        dataEnd = dataStart + inflateInto(archive.subspan(dataStart), {}).consumed;
    // The descriptor's 16 bytes lie between the data and the next local header.
    if (flags & kFlagDataDescriptor) dataEnd += kDataDescriptorSize;
    // entryAt gives a not-found entry unless a whole header starts exactly here.
    return entryAt(r, dataEnd);
}

bool ZipExtract(const Host& host, Settings& settings, std::span<const uint8_t> archive,
                std::span<uint8_t> destination) {
    // The first entry is passed by offset only. The overload below reports an archive with no
    // signature as invalid.
    const size_t sig = findLocalHeader(archive);
    ZipEntryInfo first;
    first.found = sig != std::string::npos;
    first.offset = first.found ? sig : 0;
    return ZipExtract(host, settings, archive, first, destination);
}

bool ZipExtract(const Host& host, Settings& settings, std::span<const uint8_t> archive,
                const ZipEntryInfo& entry, std::span<uint8_t> destination) {
    const Reader r{archive};
    const size_t sig = entry.offset;
    if (!entry.found || !hasLocalHeader(r, sig)) {
        ShowNotice(host, kInvalidZip);
        return false;
    }
    const uint16_t flags = r.word(sig + 6);
    const uint16_t method = r.word(sig + 8);
    uint32_t crc = r.dword(sig + 14);
    const uint32_t compressedSize = r.dword(sig + 18);
    uint32_t uncompressedSize = r.dword(sig + 22);
    // Only stored (0) and deflated (8) entries are handled.
    if (method != 0 && method != 8) {
        ShowNotice(host, kUnsupportedMethod);
        return false;
    }
    const size_t dataStart = dataStartOf(r, sig);
    if (flags & kFlagEncrypted) {
        ShowNotice(host, kEncrypted);
        return false;
    }

    const std::span<const uint8_t> data = archive.subspan(dataStart);
    uint64_t produced;
    uint32_t computedCrc;
    size_t dataEnd;
    if (method == 8) {
        // Output beyond destination is counted but dropped.
        const InflateResult inflated = inflateInto(data, destination);
        if (reportInflateFailure(host, inflated.status)) return false;
        produced = inflated.produced;
        computedCrc = inflated.crc;
        // For deflate, the entry ends where the stream ends, not at the header's compressed size.
        dataEnd = dataStart + inflated.consumed;
    } else {
        if (compressedSize != uncompressedSize) {
            ShowNotice(host, kLengthMismatch);
            return false;
        }
        // A stored entry cut off by the archive's end yields fewer bytes. For example, a size of
        // 1000 with 600 bytes left gives produced 600, which fails the length check below unless
        // the recorded size says 600.
        const size_t available = std::min(size_t(compressedSize), data.size());
        const size_t kept = std::min(available, destination.size());
        if (kept) std::memcpy(destination.data(), data.data(), kept);
        computedCrc = uint32_t(crc32(crc32(0L, Z_NULL, 0), data.data(), uInt(kept)));
        produced = available;
        // This can point past the archive's end. remaining then gives 0, so a descriptor there is
        // reported as missing.
        dataEnd = dataStart + size_t(compressedSize);
    }

    size_t next = dataEnd;
    if (flags & kFlagDataDescriptor) {
        if (r.remaining(dataEnd) < kDataDescriptorSize) {
            ShowNotice(host, kEndedPrematurely);
            return false;
        }
        // The descriptor's CRC and size replace the header's, which a streamed entry may leave as
        // 0.
        crc = r.dword(dataEnd + 4);
        uncompressedSize = r.dword(dataEnd + 12);
        next = dataEnd + kDataDescriptorSize;
    }
    if (computedCrc != crc) {
        ShowNotice(host, kCrcError);
        return false;
    }
    if (produced != uncompressedSize) {
        ShowNotice(host, kLengthError);
        return false;
    }
    // The warning does not stop extraction. It comes when this entry is not the first, or when a
    // header follows right behind it.
    if (sig != findLocalHeader(archive) || isLocalHeader(r, next))
        ShowNotice(host, kMoreThanOneEntry, &settings.bWarnOnMultiFileZIPs);
    return true;
}

bool InflateRecord(const Host& host, std::span<const uint8_t> record,
                   std::span<uint8_t> destination) {
    const Reader r{record};
    // Record layout: dword 0 is the stream's offset, clamped to the record; dword 4 is the CRC of
    // the output; dword 8 is its length.
    const size_t streamStart = std::min(size_t(r.dword(0)), record.size());
    const InflateResult inflated = inflateInto(record.subspan(streamStart), destination);
    if (reportInflateFailure(host, inflated.status)) return false;
    if (inflated.crc != r.dword(4)) {
        ShowNotice(host, kCrcError);
        return false;
    }
    if (inflated.produced != r.dword(8)) {
        ShowNotice(host, kLengthError);
        return false;
    }
    return true;
}

} // namespace quib
