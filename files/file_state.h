#pragma once
// The shared file state the open and save commands bring up to date: the
// current file's name, the disk in drive A, the working buffer and the six
// descriptive texts.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "disk/disk_image.h"
#include "tape/tape_image.h" // kBufferSlack

namespace quib {

// The texts that describe the current file; only the program's own container
// stores them.
struct FileDetails {
    std::string name;
    std::string copyright;
    std::string creationDate;
    std::string genre;
    std::string keywords;
    std::string comments;
    bool operator==(const FileDetails&) const = default;
};

// A disk image a file brought in for drive A, with kBufferSlack zero bytes
// behind it. While attached, drive A reads and writes it in place.
struct DiskImageBuffer {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(64 + kBufferSlack); // no valid disk
    size_t length = 64;

    std::span<uint8_t> image() { return {bytes.data(), length}; }
    std::span<const uint8_t> image() const { return {bytes.data(), length}; }
};

// The disk drive A holds now, in its newest form: a memory image is written
// in place, and a disk file inserted by hand is not in the buffer at all.
// Only an empty drive leaves the buffer to speak for itself.
inline std::span<const uint8_t> DiskInDriveA(const DiskState& d, const DiskImageBuffer& buffer) {
    const std::span<const uint8_t> inDrive = DiskImageBytes(d, 0);
    return inDrive.empty() ? buffer.image() : inDrive;
}

struct FileState {
    std::string currentFileName; // empty when no file is current
    // A snapshot or screen as read, a file image being built for a save, a
    // container taken from a ZIP: `workLength` bytes, kBufferSlack zeros behind.
    std::vector<uint8_t> workBuffer = std::vector<uint8_t>(64 + kBufferSlack);
    size_t workLength = 0;
    DiskImageBuffer diskImage;
    bool diskLoaded = false; // the disk in drive A came from a file, a ZIP entry or a container
    FileDetails details;
    bool saveAsMode = false; // a Save As runs: the format follows the extension
};

} // namespace quib
