#pragma once
// The shared file state the open and save commands bring up to date: the
// current file's name, the disk in drive A, the working buffer and the six
// descriptive texts.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/padded_bytes.h"
#include "disk/disk_image.h"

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
    std::string creator; // the program that wrote a snapshot, where the file says
    bool operator==(const FileDetails&) const = default;
};

// A disk image a file brought in for drive A. While attached, drive A reads
// and writes it in place.
struct DiskImageBuffer {
    PaddedBytes bytes = PaddedBytes(64); // no valid disk

    std::span<uint8_t> image() { return bytes.span(); }
    std::span<const uint8_t> image() const { return bytes.span(); }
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
    // The folder of the last open: where the file dialogs start, and what a
    // relative name is taken from. Empty until a file was opened.
    std::string currentFolder;
    // A snapshot or screen as read, a container taken from a ZIP.
    PaddedBytes workBuffer;
    DiskImageBuffer diskImage;
    bool diskLoaded = false; // the disk in drive A came from a file, a ZIP entry or a container
    FileDetails details;
    bool saveAsMode = false;    // a Save As runs: the format follows the extension
    DiskImageBuffer diskImageB; // a disk a snapshot brought in for drive B
};

} // namespace quib
