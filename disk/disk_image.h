#pragma once
// The floppy disk in each of the +3's two drives: where its bytes live, which
// image format it is, and the track under the head, held in memory for the
// controller.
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
inline constexpr uint32_t kMaxSectorIds = 65;        // IDs in a sector table, before its 0xFF
inline constexpr uint32_t kSectorSizesAt = 66;       // size codes sit this far after their IDs
inline constexpr uint32_t kSectorTableBytes = 132;   // IDs, terminator, size codes
inline constexpr uint32_t kTrackDataBytes = 10496;   // sector p of the track at 512 * p
inline constexpr uint32_t kMaxDskTrackBytes = 10752; // track information block included
inline constexpr uint32_t kNormTrackBytes = 5252;    // 132-byte sector table + 10 sectors
inline constexpr uint32_t kNormHeaderBytes = 9;
// Sectors whose data fits whole in the track data; a sector further on is
// reported as missing.
inline constexpr uint32_t kSectorsWithData = kTrackDataBytes / kSectorBytes;
// File-backed images are held in memory; larger files are not disk images.
inline constexpr uintmax_t kMaxDiskFileBytes = 16u << 20;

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

// Where the data of one sector of the loaded track lies in the image.
struct SectorPlace {
    uint64_t offset = 0;
    uint16_t length = 0; // bytes kept at 512 * position in the track data; 0: no data
};

struct DiskImage {
    DiskBacking backing = DiskBacking::None;
    std::filesystem::path fileName; // file backing: the file itself, links resolved
    std::vector<uint8_t> fileBytes; // file backing: the file's bytes as last written
    uint8_t* memory = nullptr;      // memory backing
    size_t memoryLength = 0;

    bool changed = true;  // the controller opens the image anew at its next command byte
    bool present = false; // recognised; otherwise the drive acts as empty
    DiskFormat format = DiskFormat::None;
    uint8_t tracks = 0;
    uint8_t sides = 0;
    uint32_t trackSize = 0; // DSK, information block included; NORM 5252; extended: per track
    bool beyondLastTrack = false;
    std::array<uint8_t, kDiskHeaderBytes> header{};

    // The loaded track: sector IDs (R) in track order ended by 0xFF, and their
    // size codes (N) 66 bytes further; the sector data, sector p at 512 * p.
    std::array<uint8_t, kSectorTableBytes> sectorTable{};
    uint8_t nextIdPosition = 0;
    std::array<uint8_t, kTrackDataBytes> trackData{};
    std::array<SectorPlace, kMaxSectorIds> sectorPlace{};
    bool trackLoaded = false;     // trackData belongs to a track of the image
    uint64_t trackDataOffset = 0; // DSK and NORM: the track's data area in the image
    uint32_t trackDataLength = 0;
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

// Opens `file` for reading and writing and makes it the disk in `drive`. A
// file that cannot be opened so, or is larger than any disk image, leaves the
// drive empty (false).
bool AttachImageFile(DiskState& d, unsigned drive, const std::filesystem::path& file);

// Empties the drive. The image is read again only after a new attachment.
void EjectDisk(DiskState& d, unsigned drive);

// Empties both drives (at the start of the emulation).
void CloseAllDisks(DiskState& d);

// Makes the controller read both images anew at its next command (every reset).
void MarkDisksChanged(DiskState& d);

// Recognises the image and loads the track under the head; an unknown or
// malformed image leaves the drive empty. Puts the controller back in its
// command phase.
void OpenImage(DiskState& d, unsigned drive);

// Loads the track at the unit's present cylinder and side into the sector
// table and track data. A track the image does not hold, whole, has no sectors.
void LoadTrack(DiskState& d, unsigned drive);

// Stores the track data where LoadTrack found it. False when the image could
// not take it (a file that could not be rewritten); the image is then as it was.
bool WriteTrackBack(DiskState& d, unsigned drive);

} // namespace quib
