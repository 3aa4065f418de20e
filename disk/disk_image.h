#pragma once
// The floppy disk in each of the +3's two drives: where its bytes live, which
// image format it is, and the track under the head as it is recorded: every
// sector's ID as stored, the status the image keeps with it, where its data
// lies (several copies for a weak sector) and where on the revolution its ID
// and data fields pass the head. The controller (fdc.h) reads only this.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace quib {

struct DiskState;

inline constexpr unsigned kDriveCount = 2; // 0 = A, 1 = B
inline constexpr uint32_t kSectorBytes = 512;
inline constexpr uint32_t kDiskHeaderBytes = 256;
inline constexpr uint32_t kMaxSectorIds = 65;        // NORM: IDs in a sector table, before its 0xFF
inline constexpr uint32_t kMaxDskTrackBytes = 10752; // track information block included
inline constexpr uint32_t kNormTrackBytes = 5252;    // 132-byte sector table + 10 sectors
inline constexpr uint32_t kNormHeaderBytes = 9;
// File-backed images are held in memory; larger files are not disk images.
inline constexpr uintmax_t kMaxDiskFileBytes = 16u << 20;
// Bytes of MFM on one revolution at 250 kbit/s and 300 rpm.
inline constexpr uint32_t kTrackBytes = 6250;
// The 3-inch drive's head stops here; cylinders beyond it are never reached.
inline constexpr uint8_t kDriveLastCylinder = 41;

enum class DiskBacking : uint8_t {
    None,   // empty drive
    File,   // a disk image file, read at insertion and rewritten on every write
    Memory, // a block owned by whoever attached it
};

enum class DiskFormat : uint8_t {
    None,        // not a disk image we read
    Dsk,         // "MV -": one track size for the whole disk
    ExtendedDsk, // "EXTENDED": a size per track, a length per sector
    Norm,        // "NORM": 40-odd tracks of ten 512-byte sectors, one side
};

// FDC status bits an image may keep with a sector.
inline constexpr uint8_t kSt1DataError = 0x20;
inline constexpr uint8_t kSt2ControlMark = 0x40; // deleted data address mark
inline constexpr uint8_t kSt2DataErrorInData = 0x20;
inline constexpr uint8_t kSt2MissingDataMark = 0x01;

// One sector of the loaded track, in the order the track holds them.
struct TrackSector {
    uint8_t c = 0, h = 0, r = 0, n = 0; // the ID as recorded
    uint8_t st1 = 0, st2 = 0;           // the status the image keeps with it
    uint8_t copies = 0;                 // stored copies of the data: 0 none, several a weak sector
    uint16_t length = 0;                // bytes of each copy
    uint64_t offset = 0;                // the first copy in the image
    uint64_t infoOffset = 0;            // its 8-byte entry in the track block; 0 for NORM
    uint32_t idEnd = 0;                 // byte positions from the index hole: the end of the ID
    uint32_t dataStart = 0;             // field, and the first byte of the data field
    uint32_t dataEnd = 0;               // just after the data field's CRC
};

struct DiskTrack {
    bool loaded = false;  // belongs to the image, at `cylinder` and `side`
    bool inImage = false; // the image holds this track at all
    uint8_t cylinder = 0, side = 0;
    uint8_t count = 0; // sectors; 0 is an unformatted track
    uint8_t gap3 = 0x4E, filler = 0xE5;
    uint64_t blockOffset = 0; // track information block (DSK, extended) or sector table (NORM)
    uint32_t allocated = 0;   // bytes the image holds for the track, block included
    std::array<TrackSector, kMaxSectorIds> sector{};
    std::array<uint8_t, kMaxSectorIds> nextCopy{}; // the copy a weak sector gives next
};

struct DiskImage {
    DiskBacking backing = DiskBacking::None;
    std::filesystem::path fileName; // file backing: the file itself, links resolved
    std::vector<uint8_t> fileBytes; // file backing: the file's bytes as last written
    uint8_t* memory = nullptr;      // memory backing
    size_t memoryLength = 0;
    bool readOnly = false; // a file that could only be opened for reading: write-protected

    bool changed = true;  // the controller opens the image anew at its next access
    bool present = false; // recognised; otherwise the drive acts as empty
    DiskFormat format = DiskFormat::None;
    uint8_t tracks = 0;
    uint8_t sides = 0;
    uint32_t trackSize = 0; // DSK, information block included; NORM 5252; extended: per track
    std::array<uint8_t, kDiskHeaderBytes> header{};

    uint8_t head = 0; // the cylinder the drive's head is on
    DiskTrack track;  // the track under the head, loaded when first needed
};

// The format the first bytes of an image name; DiskFormat::None for any other.
// "CRUX" is known but not read, so it counts as none.
DiskFormat DiskImageKind(std::span<const uint8_t> image);

// A file that holds a disk: a known signature and its whole header.
bool IsDiskImageFile(std::span<const uint8_t> image);

// The bytes of the image in `drive` as they stand, writes included: the
// attached block, or the file's contents. Empty for an empty drive.
std::span<const uint8_t> DiskImageBytes(const DiskState& d, unsigned drive);

// Copies from the backing; what lies outside it reads as zeros, and so does
// everything with no backing.
void ReadAt(const DiskImage& image, uint64_t offset, uint8_t* buffer, size_t length);

// Puts `block` in `drive` as its disk, replacing the backing it had. The
// caller keeps the block alive, unmoved, until the drive is ejected or given
// another image; the controller writes into it.
void AttachMemoryImage(DiskState& d, unsigned drive, std::span<uint8_t> block);

// Opens `file` and makes it the disk in `drive`; a file that can only be read
// goes in write-protected. A file that cannot be read, or is larger than any
// disk image, leaves the drive empty (false).
bool AttachImageFile(DiskState& d, unsigned drive, const std::filesystem::path& file);

// Empties the drive. The image is read again only after a new attachment.
void EjectDisk(DiskState& d, unsigned drive);

// Empties both drives (at the start of the emulation).
void CloseAllDisks(DiskState& d);

// Makes the controller read both images anew at its next access (every reset).
void MarkDisksChanged(DiskState& d);

// Recognises the image; an unknown or malformed image leaves the drive empty.
void OpenImage(DiskState& d, unsigned drive);

// The track under the drive's head on `side` (one-sided images have only
// side 0), loaded from the image when the head or side moved.
DiskTrack& TrackUnderHead(DiskState& d, unsigned drive, uint8_t side);

// The bytes of one copy of a sector's data; empty when none is stored.
std::span<const uint8_t> SectorCopy(const DiskImage& image, const TrackSector& s, unsigned copy);

// Stores `data` as sector `position` of the loaded track (every copy, as far
// as the image keeps bytes for it) with its data mark, normal or deleted.
// False when the image could not take it; the image is then as it was.
bool WriteSector(DiskState& d, unsigned drive, unsigned position, std::span<const uint8_t> data,
                 bool deleted);

// One sector ID of a track being formatted.
struct FormatId {
    uint8_t c, h, r, n;
};

// Lays down the loaded track anew: the IDs given, every sector of size code
// `n` filled with `filler`. False when the image has no room for that track
// in its format, or could not be written; the image is then as it was.
bool FormatTrack(DiskState& d, unsigned drive, std::span<const FormatId> ids, uint8_t n,
                 uint8_t gap3, uint8_t filler);

} // namespace quib
