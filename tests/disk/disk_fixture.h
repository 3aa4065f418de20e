#pragma once
// Disk images built in memory, and a driver that talks to the controller the
// way the +3's disk routines do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "disk/disk_state.h"
#include "tests/scratch_dir.h"

namespace quib::test {

using Bytes = std::vector<uint8_t>;

// The byte at `i` of the sector at `position` of track `index`: every sector
// of a built image is told apart by its contents.
inline uint8_t Pattern(unsigned index, unsigned position, unsigned i) {
    return uint8_t(index * 29 + position * 7 + i * 3 + (i >> 8));
}

inline void PutTrackInfo(uint8_t* info, unsigned cylinder, unsigned side,
                         const std::vector<uint8_t>& ids, uint8_t n = 2) {
    std::memcpy(info, "Track-Info\r\n", 12);
    info[0x10] = uint8_t(cylinder);
    info[0x11] = uint8_t(side);
    info[0x14] = n;
    info[0x15] = uint8_t(ids.size());
    for (size_t p = 0; p < ids.size() && 0x18 + 8 * p + 8 <= 256; ++p) {
        uint8_t* e = info + 0x18 + 8 * p;
        e[0] = uint8_t(cylinder), e[1] = uint8_t(side), e[2] = ids[p], e[3] = n;
    }
}

inline std::vector<uint8_t> PlusThreeIds() {
    return {1, 2, 3, 4, 5, 6, 7, 8, 9};
}

// A standard image: every track has the same IDs, track `index` counts
// tracks in file order (cylinder * sides + side).
inline Bytes MakeDsk(unsigned tracks, unsigned sides, unsigned trackSize = 0x1300,
                     const std::vector<uint8_t>& ids = PlusThreeIds()) {
    Bytes image(256 + size_t(tracks) * sides * trackSize);
    std::memcpy(image.data(), "MV - CPCEMU Disk-File\r\nDisk-Info\r\n", 34);
    image[0x30] = uint8_t(tracks);
    image[0x31] = uint8_t(sides);
    image[0x32] = uint8_t(trackSize), image[0x33] = uint8_t(trackSize >> 8);
    for (unsigned index = 0; index < tracks * sides; ++index) {
        uint8_t* track = image.data() + 256 + size_t(index) * trackSize;
        PutTrackInfo(track, index / sides, index % sides, ids);
        for (unsigned i = 0; i + 256 < trackSize; ++i)
            track[256 + i] = Pattern(index, i / 512, i % 512);
    }
    return image;
}

// One track of an extended image: its sectors' IDs and data lengths; no
// sectors gives an unformatted track.
struct ExtendedTrack {
    std::vector<uint8_t> ids;
    std::vector<uint16_t> lengths;
};

inline Bytes MakeExtended(const std::vector<ExtendedTrack>& tracks, unsigned sides = 1) {
    Bytes image(256);
    std::memcpy(image.data(), "EXTENDED CPC DSK File\r\nDisk-Info\r\n", 34);
    image[0x30] = uint8_t(tracks.size() / sides);
    image[0x31] = uint8_t(sides);
    for (unsigned index = 0; index < tracks.size(); ++index) {
        const ExtendedTrack& t = tracks[index];
        if (t.ids.empty()) continue;
        size_t data = 0;
        for (uint16_t length : t.lengths) data += length;
        const size_t size = (256 + data + 255) / 256 * 256;
        image[0x34 + index] = uint8_t(size / 256);
        const size_t at = image.size();
        image.resize(at + size);
        PutTrackInfo(image.data() + at, index / sides, index % sides, t.ids);
        size_t offset = at + 256;
        for (size_t p = 0; p < t.ids.size(); ++p) {
            uint8_t* e = image.data() + at + 0x18 + 8 * p;
            e[3] = uint8_t(t.lengths[p] <= 128 ? 0 : t.lengths[p] <= 256 ? 1 : 2);
            e[6] = uint8_t(t.lengths[p]), e[7] = uint8_t(t.lengths[p] >> 8);
            for (unsigned i = 0; i < t.lengths[p]; ++i)
                image[offset + i] = Pattern(index, unsigned(p), i);
            offset += t.lengths[p];
        }
    }
    return image;
}

inline Bytes MakeNorm(unsigned tracks,
                      const std::vector<uint8_t>& ids = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
    Bytes image(9 + size_t(tracks) * 5252);
    std::memcpy(image.data(), "NORM", 4);
    image[8] = uint8_t(tracks);
    for (unsigned t = 0; t < tracks; ++t) {
        uint8_t* track = image.data() + 9 + size_t(t) * 5252;
        std::fill(track, track + 66, 0xFF);
        for (size_t p = 0; p < ids.size(); ++p) track[p] = ids[p], track[66 + p] = 2;
        for (unsigned i = 0; i < 5120; ++i) track[132 + i] = Pattern(t, i / 512, i % 512);
    }
    return image;
}

inline Bytes SectorPattern(unsigned index, unsigned position, unsigned length = 512) {
    Bytes bytes(length);
    for (unsigned i = 0; i < length; ++i) bytes[i] = Pattern(index, position, i);
    return bytes;
}

// What a command gave back: the execution-phase data and the result bytes,
// with the main status register seen before each of them.
struct Reply {
    Bytes data;
    Bytes result;
    std::vector<uint8_t> dataStatus;   // distinct values, in order
    std::vector<uint8_t> resultStatus; // distinct values, in order
    uint8_t st0() const { return result.size() > 0 ? result[0] : 0xEE; }
    uint8_t st1() const { return result.size() > 1 ? result[1] : 0xEE; }
};

struct Fdc {
    DiskState d;

    void send(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) FdcWriteData(d, b);
    }
    void sendData(const Bytes& bytes) {
        for (uint8_t b : bytes) {
            ASSERT_EQ(FdcReadStatus(d), 0xE0);
            FdcWriteData(d, b);
        }
    }
    // Reads while the controller has something for the processor.
    Reply read() {
        Reply r;
        auto note = [](std::vector<uint8_t>& seen, uint8_t status) {
            if (seen.empty() || seen.back() != status) seen.push_back(status);
        };
        for (int guard = 0; guard < 200000; ++guard) {
            const uint8_t status = FdcReadStatus(d);
            if ((status & 0xC0) != 0xC0) break;
            if (status & 0x20) {
                note(r.dataStatus, status);
                r.data.push_back(FdcReadData(d));
            } else {
                note(r.resultStatus, status);
                r.result.push_back(FdcReadData(d));
            }
        }
        return r;
    }
    Reply command(std::initializer_list<uint8_t> bytes) {
        send(bytes);
        return read();
    }
    // Data commands for unit `hu` (head bit 2, unit bits 0-1).
    Reply readData(uint8_t r, uint8_t eot, uint8_t hu = 0, uint8_t c = 0) {
        return command({0x46, hu, c, uint8_t(hu >> 2), r, 2, eot, 0x2A, 0xFF});
    }
    Reply writeData(uint8_t r, uint8_t eot, const Bytes& data, uint8_t hu = 0) {
        send({0x45, hu, 0, uint8_t(hu >> 2), r, 2, eot, 0x2A, 0xFF});
        sendData(data);
        return read();
    }
    void seek(uint8_t cylinder, uint8_t hu = 0) {
        send({0x0F, hu, cylinder});
        read();
    }
    // Reads the whole 512-byte sector `id` of the current track.
    Bytes sector(uint8_t id, uint8_t hu = 0) { return readData(id, id, hu).data; }
};

inline Bytes ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Offsets at which two images differ.
inline std::vector<size_t> Differences(const Bytes& a, const Bytes& b) {
    std::vector<size_t> at;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i]) at.push_back(i);
    return at;
}

using TempFolder = ScratchDir;

} // namespace quib::test
