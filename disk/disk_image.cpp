#include "disk/disk_image.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>

#include "base/atomic_file.h"
#include "disk/disk_state.h"

namespace quib {

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kTrackInfoBytes = 256;
constexpr uint32_t kSectorInfoAt = 0x18;
constexpr uint32_t kSectorInfoBytes = 8;
// Sector information entries that lie whole inside a track information block.
constexpr uint32_t kMaxInfoEntries = (kTrackInfoBytes - kSectorInfoAt) / kSectorInfoBytes;
constexpr uint32_t kTrackSizeTableAt = 0x34; // extended images: one byte per track, in 256s
constexpr uint32_t kMaxTrackSizeEntries = kDiskHeaderBytes - kTrackSizeTableAt;
constexpr uint32_t kNormSectors = 10;

std::span<uint8_t> bytesOf(DiskImage& image) {
    switch (image.backing) {
    case DiskBacking::File: return image.fileBytes;
    case DiskBacking::Memory: return {image.memory, image.memoryLength};
    case DiskBacking::None: break;
    }
    return {};
}

std::span<const uint8_t> bytesOf(const DiskImage& image) {
    return bytesOf(const_cast<DiskImage&>(image));
}

bool fits(uint64_t offset, uint64_t length, size_t size) {
    return offset <= size && length <= size - offset;
}

void detach(DiskImage& image) {
    image.backing = DiskBacking::None;
    image.fileName.clear();
    std::vector<uint8_t>().swap(image.fileBytes);
    image.memory = nullptr;
    image.memoryLength = 0;
    image.changed = true;
}

void clearTrack(DiskImage& image) {
    std::fill(image.sectorTable.begin(), image.sectorTable.begin() + kSectorSizesAt, 0xFF);
    std::fill(image.sectorTable.begin() + kSectorSizesAt, image.sectorTable.end(), 0);
    image.trackData.fill(0);
    image.sectorPlace.fill({});
    image.trackDataOffset = 0;
    image.trackDataLength = 0;
}

// A DSK track: the information block at `at`, its sectors at 512 * p behind it.
void loadDskTrack(DiskImage& image, uint64_t at) {
    const size_t size = bytesOf(image).size();
    if (!fits(at, kTrackInfoBytes, size)) return;
    uint8_t info[kTrackInfoBytes];
    ReadAt(image, at, info, sizeof info);
    const uint64_t data = at + kTrackInfoBytes;
    const uint32_t length = image.trackSize - kTrackInfoBytes;
    ReadAt(image, data, image.trackData.data(), length);
    image.trackDataOffset = data;
    image.trackDataLength = length;
    const uint32_t n = std::min<uint32_t>(info[0x15], kMaxInfoEntries);
    for (uint32_t p = 0; p < n; ++p) {
        const uint8_t* entry = info + kSectorInfoAt + kSectorInfoBytes * p;
        image.sectorTable[p] = entry[2];
        image.sectorTable[kSectorSizesAt + p] = entry[3];
        const uint64_t sector = data + uint64_t(kSectorBytes) * p;
        if (kSectorBytes * (p + 1) <= length && fits(sector, kSectorBytes, size))
            image.sectorPlace[p] = {sector, uint16_t(kSectorBytes)};
    }
    image.sectorTable[n] = 0xFF;
}

// An extended track: `index` counts the tracks before it in the size table.
void loadExtendedTrack(DiskImage& image, uint32_t index) {
    const size_t size = bytesOf(image).size();
    uint64_t at = kDiskHeaderBytes;
    for (uint32_t k = 0; k < index; ++k) at += uint32_t(image.header[kTrackSizeTableAt + k]) << 8;
    const uint32_t trackBytes = uint32_t(image.header[kTrackSizeTableAt + index]) << 8;
    if (trackBytes < kTrackInfoBytes || !fits(at, kTrackInfoBytes, size)) return; // unformatted
    uint8_t info[kTrackInfoBytes];
    ReadAt(image, at, info, sizeof info);
    const uint64_t end = std::min<uint64_t>(at + trackBytes, size);
    uint64_t data = at + kTrackInfoBytes;
    const uint32_t n = std::min<uint32_t>(info[0x15], kMaxInfoEntries);
    for (uint32_t p = 0; p < n; ++p) {
        const uint8_t* entry = info + kSectorInfoAt + kSectorInfoBytes * p;
        image.sectorTable[p] = entry[2];
        image.sectorTable[kSectorSizesAt + p] = entry[3];
        uint32_t length = entry[6] | entry[7] << 8;
        if (length == 0) length = entry[3] <= 5 ? 128u << entry[3] : 0x1800; // older writers
        if (p < kSectorsWithData && data + length <= end) {
            const uint16_t kept = uint16_t(std::min(length, kSectorBytes));
            ReadAt(image, data, image.trackData.data() + kSectorBytes * p, kept);
            image.sectorPlace[p] = {data, kept};
        }
        data += length;
    }
    image.sectorTable[n] = 0xFF;
}

void loadNormTrack(DiskImage& image, uint32_t cylinder) {
    const size_t size = bytesOf(image).size();
    const uint64_t at = kNormHeaderBytes + uint64_t(kNormTrackBytes) * cylinder;
    if (!fits(at, kSectorTableBytes, size)) return;
    ReadAt(image, at, image.sectorTable.data(), kSectorTableBytes);
    const uint64_t data = at + kSectorTableBytes;
    const uint32_t length = kNormSectors * kSectorBytes;
    ReadAt(image, data, image.trackData.data(), length);
    image.trackDataOffset = data;
    image.trackDataLength = length;
    for (uint32_t p = 0; p < kNormSectors && image.sectorTable[p] != 0xFF; ++p) {
        const uint64_t sector = data + uint64_t(kSectorBytes) * p;
        if (fits(sector, kSectorBytes, size))
            image.sectorPlace[p] = {sector, uint16_t(kSectorBytes)};
    }
}

// Copies the loaded track's data into `bytes`, the image it came from.
void storeTrack(const DiskImage& image, std::span<uint8_t> bytes) {
    if (image.format == DiskFormat::ExtendedDsk) {
        for (uint32_t p = 0; p < kMaxSectorIds; ++p) {
            const SectorPlace& place = image.sectorPlace[p];
            if (place.length && fits(place.offset, place.length, bytes.size()))
                std::memcpy(bytes.data() + place.offset, image.trackData.data() + kSectorBytes * p,
                            place.length);
        }
        return;
    }
    if (image.trackDataOffset >= bytes.size()) return;
    const size_t length =
        std::min<uint64_t>(image.trackDataLength, bytes.size() - image.trackDataOffset);
    std::memcpy(bytes.data() + image.trackDataOffset, image.trackData.data(), length);
}

} // namespace

DiskFormat DiskImageKind(std::span<const uint8_t> image) {
    const auto startsWith = [&](std::string_view tag) {
        return image.size() >= tag.size() && std::memcmp(image.data(), tag.data(), tag.size()) == 0;
    };
    // Writers spell the rest of the extended tag in more than one way.
    if (startsWith("MV -")) return DiskFormat::Dsk;
    if (startsWith("EXTENDED")) return DiskFormat::ExtendedDsk;
    if (startsWith("NORM")) return DiskFormat::Norm;
    return DiskFormat::None;
}

bool IsDiskImageFile(std::span<const uint8_t> image) {
    switch (DiskImageKind(image)) {
    case DiskFormat::Dsk:
    case DiskFormat::ExtendedDsk: return image.size() >= kDiskHeaderBytes;
    case DiskFormat::Norm: return image.size() >= kNormHeaderBytes;
    case DiskFormat::None: break;
    }
    return false;
}

std::span<const uint8_t> DiskImageBytes(const DiskState& d, unsigned drive) {
    if (drive >= kDriveCount) return {};
    return bytesOf(d.drive[drive]);
}

void ReadAt(const DiskImage& image, uint64_t offset, uint8_t* buffer, size_t length) {
    const std::span<const uint8_t> bytes = bytesOf(image);
    size_t copied = 0;
    if (offset < bytes.size()) {
        copied = std::min<uint64_t>(length, bytes.size() - offset);
        std::memcpy(buffer, bytes.data() + offset, copied);
    }
    std::memset(buffer + copied, 0, length - copied);
}

void AttachMemoryImage(DiskState& d, unsigned drive, std::span<uint8_t> block) {
    if (drive >= kDriveCount) return;
    DiskImage& image = d.drive[drive];
    detach(image);
    image.backing = DiskBacking::Memory;
    image.memory = block.data();
    image.memoryLength = block.size();
}

bool AttachImageFile(DiskState& d, unsigned drive, const fs::path& file) {
    if (drive >= kDriveCount) return false;
    DiskImage& image = d.drive[drive];
    detach(image);
    std::error_code ec;
    // Rewrites replace the file the name leads to, not a link on the way.
    const fs::path resolved = fs::canonical(file, ec);
    if (ec || !fs::is_regular_file(resolved, ec)) return false;
    const uintmax_t size = fs::file_size(resolved, ec);
    if (ec || size > kMaxDiskFileBytes) return false;
    std::fstream in(resolved, std::ios::in | std::ios::out | std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    if (in.gcount() != std::streamsize(size)) return false;
    image.backing = DiskBacking::File;
    image.fileName = resolved;
    image.fileBytes = std::move(bytes);
    return true;
}

void EjectDisk(DiskState& d, unsigned drive) {
    if (drive < kDriveCount) detach(d.drive[drive]);
}

void CloseAllDisks(DiskState& d) {
    for (DiskImage& image : d.drive) detach(image);
}

void MarkDisksChanged(DiskState& d) {
    for (DiskImage& image : d.drive) image.changed = true;
}

void OpenImage(DiskState& d, unsigned drive) {
    DiskImage& image = d.drive[drive];
    image.changed = false;
    image.present = false;
    image.trackLoaded = false;
    image.format = DiskFormat::None;
    ReadAt(image, 0, image.header.data(), kDiskHeaderBytes);
    const uint8_t* h = image.header.data();
    const DiskFormat format =
        image.backing == DiskBacking::None ? DiskFormat::None : DiskImageKind(image.header);
    switch (format) {
    case DiskFormat::Dsk:
        image.tracks = h[0x30];
        image.sides = h[0x31];
        image.trackSize = h[0x32] | h[0x33] << 8;
        if (image.sides < 1 || image.sides > 2) return;
        if (image.trackSize < kTrackInfoBytes || image.trackSize > kMaxDskTrackBytes) return;
        break;
    case DiskFormat::ExtendedDsk:
        image.tracks = h[0x30];
        image.sides = h[0x31];
        image.trackSize = 0;
        if (image.sides < 1 || image.sides > 2) return;
        if (uint32_t(image.tracks) * image.sides > kMaxTrackSizeEntries) return;
        break;
    case DiskFormat::Norm:
        image.tracks = h[8];
        image.sides = 1;
        image.trackSize = kNormTrackBytes;
        break;
    case DiskFormat::None: return;
    }
    image.format = format;
    FdcState& fdc = d.fdc;
    fdc.phase = FdcCommandPhase;
    fdc.byteCount = 0;
    fdc.dataBytesLeft = 0;
    fdc.writePending = false;
    image.present = true;
    LoadTrack(d, drive);
}

void LoadTrack(DiskState& d, unsigned drive) {
    DiskImage& image = d.drive[drive];
    const FdcUnit& unit = d.fdc.unit[drive];
    image.nextIdPosition = 0;
    if (unit.cylinder >= image.tracks) {
        image.beyondLastTrack = true;
        image.trackLoaded = false;
        return;
    }
    image.beyondLastTrack = false;
    if (!image.present) return;
    clearTrack(image);
    image.trackLoaded = true;
    // A one-sided image gives side 0 whichever side is selected.
    const uint32_t side = image.sides == 2 ? (unit.side & 1) : 0;
    const uint32_t index = uint32_t(unit.cylinder) * image.sides + side;
    switch (image.format) {
    case DiskFormat::Dsk:
        loadDskTrack(image, kDiskHeaderBytes + uint64_t(index) * image.trackSize);
        break;
    case DiskFormat::ExtendedDsk: loadExtendedTrack(image, index); break;
    case DiskFormat::Norm: loadNormTrack(image, unit.cylinder); break;
    case DiskFormat::None: break;
    }
}

bool WriteTrackBack(DiskState& d, unsigned drive) {
    DiskImage& image = d.drive[drive];
    if (!image.present || !image.trackLoaded) return false;
    switch (image.backing) {
    case DiskBacking::None: return false;
    case DiskBacking::Memory: storeTrack(image, bytesOf(image)); return true;
    case DiskBacking::File: break;
    }
    // The file is rewritten whole beside itself and renamed over the old one,
    // so an interrupted write can never leave a half-written disk behind.
    std::vector<uint8_t> next = image.fileBytes;
    storeTrack(image, next);
    if (next == image.fileBytes) return true;
    std::error_code ec;
    const fs::perms mode = fs::status(image.fileName, ec).permissions();
    if (!WriteFileAtomically(image.fileName, std::span<const uint8_t>(next))) return false;
    if (!ec) fs::permissions(image.fileName, mode, ec);
    image.fileBytes.swap(next);
    return true;
}

} // namespace quib
