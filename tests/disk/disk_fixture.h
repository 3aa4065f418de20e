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

// One sector of a track as an extended image records it: its ID, the FDC
// status stored with it, its stored length and how many copies of the data
// (a weak sector has several; copy k of byte i is Pattern(...) ^ (k * 0x5A)).
struct SectorSpec {
    uint8_t c, h, r, n;
    uint8_t st1 = 0, st2 = 0;
    uint16_t length = 512;
    uint8_t copies = 1;
};

inline uint8_t CopyByte(unsigned index, unsigned position, unsigned copy, unsigned i) {
    return uint8_t(Pattern(index, position, i) ^ (copy * 0x5A));
}

// An extended image with the tracks given; an empty track is unformatted.
inline Bytes MakeEdsk(const std::vector<std::vector<SectorSpec>>& tracks, unsigned sides = 1) {
    Bytes image(256);
    std::memcpy(image.data(), "EXTENDED CPC DSK File\r\nDisk-Info\r\n", 34);
    image[0x30] = uint8_t(tracks.size() / sides);
    image[0x31] = uint8_t(sides);
    for (unsigned index = 0; index < tracks.size(); ++index) {
        const std::vector<SectorSpec>& t = tracks[index];
        if (t.empty()) continue;
        size_t data = 0;
        for (const SectorSpec& s : t) data += size_t(s.length) * s.copies;
        const size_t size = (256 + data + 255) / 256 * 256;
        image[0x34 + index] = uint8_t(size / 256);
        const size_t at = image.size();
        image.resize(at + size);
        uint8_t* info = image.data() + at;
        std::memcpy(info, "Track-Info\r\n", 12);
        info[0x10] = uint8_t(index / sides), info[0x11] = uint8_t(index % sides);
        info[0x14] = 2, info[0x15] = uint8_t(t.size()), info[0x16] = 0x52, info[0x17] = 0xE5;
        size_t offset = at + 256;
        for (size_t p = 0; p < t.size(); ++p) {
            const SectorSpec& s = t[p];
            uint8_t* e = info + 0x18 + 8 * p;
            e[0] = s.c, e[1] = s.h, e[2] = s.r, e[3] = s.n, e[4] = s.st1, e[5] = s.st2;
            const unsigned stored = unsigned(s.length) * s.copies;
            e[6] = uint8_t(stored), e[7] = uint8_t(stored >> 8);
            for (unsigned k = 0; k < s.copies; ++k)
                for (unsigned i = 0; i < s.length; ++i)
                    image[offset + size_t(k) * s.length + i] = CopyByte(index, unsigned(p), k, i);
            offset += stored;
        }
    }
    return image;
}

// A +3 track: IDs 1-9 of 512 bytes on cylinder `c`, head `h`.
inline std::vector<SectorSpec> PlusThreeTrack(uint8_t c, uint8_t h = 0) {
    std::vector<SectorSpec> t;
    for (uint8_t r = 1; r <= 9; ++r) t.push_back({c, h, r, 2});
    return t;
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
    uint8_t st2() const { return result.size() > 2 ? result[2] : 0xEE; }
};

// The controller driven the way the +3's disk routines drive it: every
// register access a few T-states after the last, each byte sent or taken
// only when the main status register asks for it. The motor runs.
struct Fdc {
    DiskState d;
    uint64_t now = 0;
    static constexpr uint64_t kPace = 24; // T-states between two accesses

    Fdc() { FdcSetMotor(d, true, now); }

    uint8_t status() { return FdcReadStatus(d, now += kPace); }
    void out(uint8_t b) { FdcWriteData(d, b, now += kPace); }
    uint8_t in() { return FdcReadData(d, now += kPace); }
    void wait(uint64_t t) { now += t; }
    // The status once the register has settled after the last access.
    uint8_t settledStatus() {
        now += 200;
        return status();
    }

    // Puts a disk in and takes the ready-change interrupts it causes.
    void insert(unsigned drive, Bytes& image) {
        AttachMemoryImage(d, drive, image);
        settle();
    }
    void settle() {
        for (int i = 0; i < 8 && command({0x08}).result.size() == 2; ++i) {
        }
    }
    void send(std::initializer_list<uint8_t> bytes) { send(Bytes(bytes)); }
    void send(const Bytes& bytes) {
        for (uint8_t b : bytes) {
            for (int guard = 0; guard < 1000 && (status() & 0xC0) != 0x80; ++guard) {
            }
            out(b);
        }
    }
    void sendData(const Bytes& bytes) {
        for (uint8_t b : bytes) {
            uint8_t s = 0;
            for (int guard = 0; guard < 3000000 && ((s = status()) & 0xE0) == 0x20; ++guard) {
            }
            ASSERT_EQ(s & 0xE0, 0xA0) << "the controller stopped asking for data";
            out(b);
        }
    }
    // Reads while the controller has something for the processor, until it
    // waits for a command again.
    Reply read() {
        Reply r;
        auto note = [](std::vector<uint8_t>& seen, uint8_t status) {
            if (seen.empty() || seen.back() != status) seen.push_back(status);
        };
        for (int guard = 0; guard < 4000000; ++guard) {
            const uint8_t status = this->status();
            if ((status & 0xC0) == 0xC0) {
                if (status & 0x20) {
                    note(r.dataStatus, status);
                    r.data.push_back(in());
                } else {
                    note(r.resultStatus, status);
                    r.result.push_back(in());
                }
            } else if (!(status & 0x30)) {
                break; // neither busy nor executing: the command is over
            }
        }
        return r;
    }
    Reply command(std::initializer_list<uint8_t> bytes) {
        send(bytes);
        return read();
    }
    // Data commands for unit `hu` (head bit 2, unit bits 0-1).
    Reply readData(uint8_t r, uint8_t eot, uint8_t hu = 0, uint8_t c = 0xFF) {
        if (c == 0xFF) c = d.drive[hu & 1].head;
        return command({0x46, hu, c, uint8_t(hu >> 2), r, 2, eot, 0x2A, 0xFF});
    }
    Reply writeData(uint8_t r, uint8_t eot, const Bytes& data, uint8_t hu = 0) {
        send({0x45, hu, d.drive[hu & 1].head, uint8_t(hu >> 2), r, 2, eot, 0x2A, 0xFF});
        sendData(data);
        return read();
    }
    // Seeks and takes the seek's interrupt; the ST0 it gave.
    uint8_t seek(uint8_t cylinder, uint8_t hu = 0) {
        send({0x0F, hu, cylinder});
        for (int i = 0; i < 100000; ++i) {
            const Reply r = command({0x08});
            if (r.result.size() == 2 && (r.result[0] & 3) == (hu & 3) && (r.result[0] & 0x20))
                return r.result[0];
            wait(1000);
        }
        ADD_FAILURE() << "the seek never ended";
        return 0;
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
