/*
 * Reads three disk image formats into a one-track-at-a-time model for the floppy controller, and
 * writes sectors and formatted tracks back. A drive's bytes come from a file held whole in memory
 * or from a caller's block. OpenImage checks the header and sets the geometry; TrackUnderHead
 * loads the track under the head on demand through the per-format loaders, and layOut places each
 * sector on the revolution. Writes go through changeImage, which edits a block in place or
 * rewrites a file whole.
 */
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

// A track information block is 256 bytes with 8-byte sector entries from 0x18, so kMaxInfoEntries
// is (256 - 24) / 8 = 29.
constexpr uint32_t kTrackInfoBytes = 256;
constexpr uint32_t kSectorInfoAt = 0x18;
constexpr uint32_t kSectorInfoBytes = 8;
// Sector information entries that lie whole inside a track information block.
constexpr uint32_t kMaxInfoEntries = (kTrackInfoBytes - kSectorInfoAt) / kSectorInfoBytes;
// The extended header's size table runs from 0x34 to the end of the 256-byte header, 204 entries;
// OpenImage refuses images whose tracks times sides exceed it.
constexpr uint32_t kTrackSizeTableAt = 0x34; // extended images: one byte per track, in 256s
constexpr uint32_t kMaxTrackSizeEntries = kDiskHeaderBytes - kTrackSizeTableAt;
// A NORM track is a 132-byte table, sector numbers from 0 and size codes from 66, then ten
// 512-byte sectors: 132 + 10 * 512 = 5252.
constexpr uint32_t kNormSectors = 10;
constexpr uint32_t kNormTableBytes = 132;
constexpr uint32_t kNormSizesAt = 66;

// MFM track layout: gap 4a, sync and index mark, gap 1 before the first ID;
// sync, mark, ID and CRC; gap 2, sync and data mark before the data.
constexpr uint32_t kTrackLeadIn = 80 + 12 + 4 + 50;
// The ID field is 12 sync, 4 mark, 4 ID and 2 CRC bytes, 22 in all; kIdToData is gap 2 (22), 12
// sync and 4 mark bytes, 38.
constexpr uint32_t kIdField = 12 + 4 + 4 + 2;
constexpr uint32_t kIdToData = 22 + 12 + 4;

// An empty drive gives an empty span, so every bounds check against it fails.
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

// Checks offset first so size - offset cannot wrap: offset 300, length 10, size 256 fails at the
// first test.
bool fits(uint64_t offset, uint64_t length, size_t size) {
    return offset <= size && length <= size - offset;
}

// The code is capped at 7 so a stored 255 gives 16384 bytes instead of an undefined shift.
uint32_t sizeOfCode(uint8_t n) {
    return 128u << std::min<uint8_t>(n, 7);
}

// Swapping with an empty vector releases the file's bytes; changed makes the controller reopen the
// drive, which OpenImage then finds not present.
void detach(DiskImage& image) {
    image.backing = DiskBacking::None;
    image.fileName.clear();
    std::vector<uint8_t>().swap(image.fileBytes);
    image.memory = nullptr;
    image.memoryLength = 0;
    image.readOnly = false;
    image.changed = true;
}

// Where each ID and data field passes the head. A track recorded with more
// bytes than a revolution holds is squeezed to fit, keeping its order.
void layOut(DiskTrack& t) {
    // Positions start after the 146-byte lead-in; a sector with no stored data takes its size
    // code's size, and each data field adds 2 CRC bytes and then gap 3.
    uint64_t pos = kTrackLeadIn;
    for (unsigned p = 0; p < t.count; ++p) {
        TrackSector& s = t.sector[p];
        const uint32_t size = s.copies ? s.length : sizeOfCode(s.n);
        s.idEnd = uint32_t(pos + kIdField);
        s.dataStart = s.idEnd + kIdToData;
        s.dataEnd = s.dataStart + size + 2;
        pos = uint64_t(s.dataEnd) + t.gap3;
    }
    // Every position is scaled by (kTrackBytes - 1) / pos, so the last data end lands below 6250
    // and the order is kept; a pos of 12500 about halves each position.
    if (pos <= kTrackBytes) return;
    const auto squeeze = [&](uint32_t at) {
        return uint32_t(uint64_t(at) * (kTrackBytes - 1) / pos);
    };
    for (unsigned p = 0; p < t.count; ++p) {
        TrackSector& s = t.sector[p];
        s.idEnd = squeeze(s.idEnd), s.dataStart = squeeze(s.dataStart),
        s.dataEnd = squeeze(s.dataEnd);
    }
}

// Keeps a sector only when its data lies whole in the image (or it has no
// data field to hold); others read as missing.
void addSector(DiskTrack& t, const TrackSector& s, size_t imageSize, uint64_t trackEnd) {
    // Sectors past the 65-entry array are dropped, and so is a data-bearing sector whose copies
    // run past the track's allocation or the image's end.
    if (t.count >= kMaxSectorIds) return;
    const uint64_t stored = uint64_t(s.length) * s.copies;
    if (s.copies && (s.offset + stored > trackEnd || !fits(s.offset, stored, imageSize))) return;
    t.sector[t.count++] = s;
}

// Bytes 0-3 are the ID, 4-5 the ST1 and ST2 the image keeps; the entry's own offset lets
// WriteSector update that status later.
TrackSector fromInfo(const uint8_t* entry, uint64_t infoOffset) {
    TrackSector s;
    s.c = entry[0], s.h = entry[1], s.r = entry[2], s.n = entry[3];
    s.st1 = entry[4], s.st2 = entry[5];
    s.infoOffset = infoOffset;
    return s;
}

// Standard DSK sectors sit at a fixed stride set by the size code at 0x14, with 512 for a code
// above 6. Each length is the smaller of the stride and its own N's size, so an ID claiming a
// bigger sector reads one stride.
void loadDskTrack(const DiskImage& image, DiskTrack& t, uint64_t at) {
    const size_t size = bytesOf(image).size();
    if (!fits(at, kTrackInfoBytes, size)) return;
    uint8_t info[kTrackInfoBytes];
    ReadAt(image, at, info, sizeof info);
    t.inImage = true;
    t.blockOffset = at;
    t.allocated = image.trackSize;
    // A gap 3 of 0 in the block is read as 0x4E.
    t.gap3 = info[0x16] ? info[0x16] : 0x4E;
    t.filler = info[0x17];
    const uint32_t stride = info[0x14] <= 6 ? 128u << info[0x14] : kSectorBytes;
    const uint32_t n = std::min<uint32_t>(info[0x15], kMaxInfoEntries);
    for (uint32_t p = 0; p < n; ++p) {
        const uint64_t entry = at + kSectorInfoAt + kSectorInfoBytes * p;
        TrackSector s = fromInfo(info + kSectorInfoAt + kSectorInfoBytes * p, entry);
        s.copies = 1;
        s.length = uint16_t(std::min(stride, sizeOfCode(s.n)));
        s.offset = at + kTrackInfoBytes + uint64_t(stride) * p;
        addSector(t, s, size, at + image.trackSize);
    }
}

// The track starts after the header and the sizes of all earlier tracks, each table byte counting
// 256; a zero entry is an unformatted track and adds nothing.
void loadExtendedTrack(const DiskImage& image, DiskTrack& t, uint32_t index) {
    const size_t size = bytesOf(image).size();
    uint64_t at = kDiskHeaderBytes;
    for (uint32_t k = 0; k < index; ++k) at += uint32_t(image.header[kTrackSizeTableAt + k]) << 8;
    const uint32_t trackBytes = uint32_t(image.header[kTrackSizeTableAt + index]) << 8;
    if (trackBytes < kTrackInfoBytes || !fits(at, kTrackInfoBytes, size)) return; // unformatted
    uint8_t info[kTrackInfoBytes];
    ReadAt(image, at, info, sizeof info);
    t.inImage = true;
    t.blockOffset = at;
    t.allocated = trackBytes;
    t.gap3 = info[0x16] ? info[0x16] : 0x4E;
    t.filler = info[0x17];
    uint64_t data = at + kTrackInfoBytes;
    const uint32_t n = std::min<uint32_t>(info[0x15], kMaxInfoEntries);
    // Older writers leave every length at 0; otherwise 0 is a sector without data.
    bool lengthsGiven = false;
    for (uint32_t p = 0; p < n; ++p)
        lengthsGiven |= (info[kSectorInfoAt + kSectorInfoBytes * p + 6] |
                         info[kSectorInfoAt + kSectorInfoBytes * p + 7]) != 0;
    for (uint32_t p = 0; p < n; ++p) {
        const uint8_t* entry = info + kSectorInfoAt + kSectorInfoBytes * p;
        TrackSector s = fromInfo(entry, at + kSectorInfoAt + kSectorInfoBytes * p);
        uint32_t length = entry[6] | entry[7] << 8;
        // Without stored lengths each sector takes its size code's bytes, and N above 5 takes
        // 0x1800.
        if (!lengthsGiven) length = entry[3] <= 5 ? 128u << entry[3] : 0x1800;
        // Several whole copies of the sector: a weak sector, read differently each time.
        const uint32_t natural = sizeOfCode(s.n);
        // A whole multiple of the natural size means several copies: 1536 bytes with N=2 gives 3
        // copies of 512. Any other length is one copy of that length.
        const uint32_t copies = length > natural && length % natural == 0 ? length / natural : 1;
        // A zero length is a sector without a data field (copies 0); data still advances by each
        // entry's stored length, keeping later offsets right.
        s.copies = length ? uint8_t(std::min<uint32_t>(copies, 255)) : 0;
        s.length = uint16_t(std::min<uint32_t>(length / copies, 0xFFFF));
        s.offset = data;
        addSector(t, s, size, at + trackBytes);
        data += length;
    }
}

// NORM is one-sided; the table ends at the first 0xFF or after ten entries, and each sector is
// stored as 512 bytes whatever its size code.
void loadNormTrack(const DiskImage& image, DiskTrack& t, uint32_t cylinder) {
    const size_t size = bytesOf(image).size();
    const uint64_t at = kNormHeaderBytes + uint64_t(kNormTrackBytes) * cylinder;
    if (!fits(at, kNormTableBytes, size)) return;
    uint8_t table[kNormTableBytes];
    ReadAt(image, at, table, sizeof table);
    t.inImage = true;
    t.blockOffset = at;
    t.allocated = kNormTrackBytes;
    t.gap3 = 0x52;
    for (uint32_t p = 0; p < kNormSectors && table[p] != 0xFF; ++p) {
        TrackSector s;
        s.c = uint8_t(cylinder), s.h = 0, s.r = table[p], s.n = table[kNormSizesAt + p];
        s.copies = 1;
        s.length = kSectorBytes;
        s.offset = at + kNormTableBytes + uint64_t(kSectorBytes) * p;
        addSector(t, s, size, at + kNormTrackBytes);
    }
}

// The track is reset and marked loaded before anything is read, so a track the image lacks stays
// loaded with no sectors, reads as unformatted, and is not reloaded until the head or side moves.
void loadTrack(DiskImage& image, uint8_t cylinder, uint8_t side) {
    DiskTrack& t = image.track;
    t = DiskTrack{};
    t.loaded = true;
    t.cylinder = cylinder;
    t.side = side;
    if (!image.present || cylinder >= image.tracks) return;
    // Tracks are interleaved by side: cylinder 3, side 1 of a two-sided disk is index 7.
    const uint32_t index = uint32_t(cylinder) * image.sides + side;
    switch (image.format) {
    case DiskFormat::Dsk:
        loadDskTrack(image, t, kDiskHeaderBytes + uint64_t(index) * image.trackSize);
        break;
    case DiskFormat::ExtendedDsk: loadExtendedTrack(image, t, index); break;
    case DiskFormat::Norm: loadNormTrack(image, t, cylinder); break;
    case DiskFormat::None: break;
    }
    layOut(t);
}

// Changes the image's bytes through `apply`. A file is rewritten whole beside
// itself and renamed over the old one, so an interrupted write never leaves
// a half-written disk behind.
template <typename Apply> bool changeImage(DiskImage& image, Apply apply) {
    // Read-only and unrecognised images refuse every write.
    if (!image.present || image.readOnly) return false;
    switch (image.backing) {
    case DiskBacking::None: return false;
    case DiskBacking::Memory: apply(bytesOf(image)); return true;
    case DiskBacking::File: break;
    }
    // A file is edited on a copy, so a failed write leaves fileBytes as the file still is; an edit
    // that changes no byte skips the disk write.
    std::vector<uint8_t> next = image.fileBytes;
    apply(std::span<uint8_t>(next));
    if (next == image.fileBytes) return true;
    std::error_code ec;
    // The permissions are read before the atomic write and reapplied to the new file afterwards
    // when they could be read.
    const fs::perms mode = fs::status(image.fileName, ec).permissions();
    if (!WriteFileAtomically(image.fileName, std::span<const uint8_t>(next))) return false;
    if (!ec) fs::permissions(image.fileName, mode, ec);
    image.fileBytes.swap(next);
    return true;
}

void put(std::span<uint8_t> bytes, uint64_t offset, const uint8_t* data, size_t length) {
    if (fits(offset, length, bytes.size())) std::memcpy(bytes.data() + offset, data, length);
}

} // namespace

// Only the leading bytes are compared; a span shorter than a tag never matches it.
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

// Copies what lies inside the backing and zero-fills the rest: 10 bytes at offset 250 of a
// 256-byte image give 6 image bytes and 4 zeros.
void ReadAt(const DiskImage& image, uint64_t offset, uint8_t* buffer, size_t length) {
    const std::span<const uint8_t> bytes = bytesOf(image);
    size_t copied = 0;
    if (offset < bytes.size()) {
        copied = std::min<uint64_t>(length, bytes.size() - offset);
        std::memcpy(buffer, bytes.data() + offset, copied);
    }
    std::memset(buffer + copied, 0, length - copied);
}

// detach leaves changed set, so the controller opens the block at its next access.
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
    // The size is checked before reading, so no more than kMaxDiskFileBytes is allocated for the
    // file.
    const uintmax_t size = fs::file_size(resolved, ec);
    if (ec || size > kMaxDiskFileBytes) return false;
    // A file marked read-only is a write-protected disk, whoever may write it.
    const fs::perms writable =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    bool readOnly = (fs::status(resolved, ec).permissions() & writable) == fs::perms::none;
    // A file that looks writable is opened read-write to prove it; if that fails it is reopened
    // read-only and goes in write-protected.
    std::fstream in(resolved, readOnly ? std::ios::in | std::ios::binary
                                       : std::ios::in | std::ios::out | std::ios::binary);
    if (!in) {
        in.open(resolved, std::ios::in | std::ios::binary);
        if (!in) return false;
        readOnly = true;
    }
    std::vector<uint8_t> bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    // A short read, such as a file that shrank after its size was taken, leaves the drive empty.
    if (in.gcount() != std::streamsize(size)) return false;
    image.backing = DiskBacking::File;
    image.fileName = resolved;
    image.fileBytes = std::move(bytes);
    image.readOnly = readOnly;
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

// Presence, format and the cached track are cleared first, so every early return leaves the drive
// empty; only a header that passes its format's checks sets present.
void OpenImage(DiskState& d, unsigned drive) {
    DiskImage& image = d.drive[drive];
    image.changed = false;
    image.present = false;
    image.track = DiskTrack{};
    image.format = DiskFormat::None;
    ReadAt(image, 0, image.header.data(), kDiskHeaderBytes);
    const uint8_t* h = image.header.data();
    const DiskFormat format =
        image.backing == DiskBacking::None ? DiskFormat::None : DiskImageKind(image.header);
    switch (format) {
    case DiskFormat::Dsk:
        image.tracks = h[0x30];
        image.sides = h[0x31];
        // Track count at 0x30, sides at 0x31, little-endian track size at 0x32: bytes 00 13 give
        // 0x1300 = 4864.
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
    image.present = true;
}

// The cylinder comes from the drive's head; the track is reloaded only when the cached one is from
// another cylinder or side.
DiskTrack& TrackUnderHead(DiskState& d, unsigned drive, uint8_t side) {
    DiskImage& image = d.drive[drive];
    // A one-sided disk has nothing under the second head but its own side's track.
    const uint8_t s = image.sides == 2 ? uint8_t(side & 1) : 0;
    const DiskTrack& t = image.track;
    if (!t.loaded || t.cylinder != image.head || t.side != s) loadTrack(image, image.head, s);
    return image.track;
}

// Copies sit back to back: copy k starts at offset + k * length, and a copy past the stored count
// or past the image's end is empty.
std::span<const uint8_t> SectorCopy(const DiskImage& image, const TrackSector& s, unsigned copy) {
    if (copy >= s.copies) return {};
    const std::span<const uint8_t> bytes = bytesOf(image);
    const uint64_t at = s.offset + uint64_t(copy) * s.length;
    if (!fits(at, s.length, bytes.size())) return {};
    return bytes.subspan(size_t(at), s.length);
}

bool WriteSector(DiskState& d, unsigned drive, unsigned position, std::span<const uint8_t> data,
                 bool deleted) {
    DiskImage& image = d.drive[drive];
    DiskTrack& t = image.track;
    if (!t.loaded || position >= t.count) return false;
    TrackSector& s = t.sector[position];
    // The data error bits and missing data mark are cleared and the control mark set only for
    // deleted data, so the stored status describes the new data.
    const uint8_t st1 = uint8_t(s.st1 & ~kSt1DataError);
    const uint8_t st2 =
        uint8_t((s.st2 & ~(kSt2ControlMark | kSt2DataErrorInData | kSt2MissingDataMark)) |
                (deleted ? kSt2ControlMark : 0));
    const bool ok = changeImage(image, [&](std::span<uint8_t> bytes) {
        const size_t length = std::min<size_t>(data.size(), s.length);
        // Every stored copy gets the same data, cut to a copy's length.
        for (unsigned copy = 0; copy < s.copies; ++copy)
            put(bytes, s.offset + uint64_t(copy) * s.length, data.data(), length);
        // NORM sectors have no entry to hold a status, so only their data is written.
        if (s.infoOffset) {
            const uint8_t status[2] = {st1, st2};
            put(bytes, s.infoOffset + 4, status, 2);
        }
    });
    if (ok && s.infoOffset) s.st1 = st1, s.st2 = st2;
    return ok;
}

bool FormatTrack(DiskState& d, unsigned drive, std::span<const FormatId> ids, uint8_t n,
                 uint8_t gap3, uint8_t filler) {
    DiskImage& image = d.drive[drive];
    DiskTrack& t = image.track;
    // Only a track the image holds can be formatted; tracks beyond the image and unformatted
    // extended tracks are refused.
    if (!t.loaded || !t.inImage) return false;
    const uint32_t size = sizeOfCode(n);
    const uint64_t data = uint64_t(size) * ids.size();
    std::vector<uint8_t> block;
    switch (image.format) {
    case DiskFormat::Norm: {
        // NORM takes at most ten sectors of up to 512 bytes; its table is rebuilt with 0xFF past
        // the given IDs, and every sector byte is the filler.
        if (ids.size() > kNormSectors || size > kSectorBytes) return false;
        block.assign(kNormTrackBytes, filler);
        std::fill_n(block.begin(), kNormSizesAt, 0xFF);
        std::fill_n(block.begin() + kNormSizesAt, kNormSizesAt, 0);
        for (size_t p = 0; p < ids.size(); ++p) block[p] = ids[p].r, block[kNormSizesAt + p] = n;
        break;
    }
    case DiskFormat::Dsk:
    case DiskFormat::ExtendedDsk: {
        // The new track must fit in the bytes the image already holds for it: 9 sectors of N=2
        // need 256 + 9 * 512 = 4864.
        if (ids.size() > kMaxInfoEntries || kTrackInfoBytes + data > t.allocated) return false;
        // The block keeps its heading and track number; the rest is laid anew.
        block.resize(kTrackInfoBytes + data, filler);
        ReadAt(image, t.blockOffset, block.data(), 0x14);
        std::fill(block.begin() + 0x14, block.begin() + kTrackInfoBytes, 0);
        block[0x14] = n, block[0x15] = uint8_t(ids.size()), block[0x16] = gap3,
        block[0x17] = filler;
        for (size_t p = 0; p < ids.size(); ++p) {
            uint8_t* e = block.data() + kSectorInfoAt + kSectorInfoBytes * p;
            e[0] = ids[p].c, e[1] = ids[p].h, e[2] = ids[p].r, e[3] = ids[p].n;
            // Only extended images store a length per sector; a standard DSK reads back at the
            // stride from the code at 0x14.
            if (image.format == DiskFormat::ExtendedDsk)
                e[6] = uint8_t(size), e[7] = uint8_t(size >> 8);
        }
        break;
    }
    case DiskFormat::None: return false;
    }
    const bool ok = changeImage(image, [&](std::span<uint8_t> bytes) {
        put(bytes, t.blockOffset, block.data(), block.size());
    });
    // Unloaded even on failure, so the next access rereads whatever the image holds.
    t.loaded = false; // read again from what the image now holds
    return ok;
}

} // namespace quib
