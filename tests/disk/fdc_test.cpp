// The floppy controller driven byte by byte through its two registers, with
// the outcomes the uPD765A's data sheet gives for each command.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "disk/fdc.h"
#include "host/host.h"
#include "machine/machine_state.h"
#include "tests/disk/disk_fixture.h"

namespace quib::test {
namespace {

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Copy `copy` of sector `position` of track `index` of a MakeEdsk image.
Bytes CopyData(unsigned index, unsigned position, unsigned copy = 0, unsigned length = 512) {
    Bytes b(length);
    for (unsigned i = 0; i < length; ++i) b[i] = CopyByte(index, position, copy, i);
    return b;
}

// Cylinder 0 holds a sector of every kind a protected disk uses, cylinder 1
// is unformatted, cylinder 2 is an ordinary +3 track.
enum : uint8_t { kSt1De = 0x20, kSt2Cm = 0x40, kSt2Dd = 0x20, kSt1Ma = 0x01, kSt2Md = 0x01 };
Bytes ProtectedDisk() {
    return MakeEdsk({
        {
            {0, 0, 1, 2},                         // 0: plain
            {0, 0, 2, 2, 0, kSt2Cm},              // 1: deleted data mark
            {0, 0, 3, 2, kSt1De, kSt2Dd},         // 2: CRC error in the data
            {0, 0, 4, 2, kSt1De, 0},              // 3: CRC error in the ID
            {0, 0, 5, 2, kSt1Ma, kSt2Md, 0},      // 4: no data field
            {5, 0, 6, 2},                         // 5: another cylinder's ID
            {0xFF, 0, 7, 2},                      // 6: cylinder 0xFF
            {0, 0, 8, 1, 0, 0, 256},              // 7: 256 bytes
            {0, 0, 9, 2, kSt1De, kSt2Dd, 512, 3}, // 8: weak, three copies
            {0, 1, 10, 2},                        // 9: head 1 in the ID
            {0, 0, 11, 0, 0, 0, 128},             // 10: 128 bytes
            {0, 0, 12, 2, 0, 0, 256},             // 11: size code 2, 256 bytes recorded
        },
        {},
        PlusThreeTrack(2),
    });
}

struct Outcome {
    const char* name;
    uint8_t cylinder; // seeked to first
    std::vector<uint8_t> command;
    Bytes result;
    Bytes data;
};

// Every outcome of the sector commands, from the data sheet's tables: the
// result bytes and the data moved.
TEST(Fdc, SectorCommandsGiveTheDataSheetsResults) {
    const Outcome cases[] = {
        // The +3 gives no terminal count: every read ends at EOT with end of cylinder.
        {"READ DATA",
         0,
         {0x46, 0, 0, 0, 1, 2, 1, 0x2A, 0xFF},
         {0x40, 0x80, 0, 0, 0, 1, 2},
         CopyData(0, 0)},
        {"READ DATA of a deleted sector reads it and stops",
         0,
         {0x46, 0, 0, 0, 1, 2, 9, 0x2A, 0xFF},
         {0x40, 0, kSt2Cm, 0, 0, 2, 2},
         Concat({CopyData(0, 0), CopyData(0, 1)})},
        {"READ DATA with SK passes a deleted sector over",
         0,
         {0x66, 0, 0, 0, 2, 2, 2, 0x2A, 0xFF},
         {0x40, 0x80, kSt2Cm, 0, 0, 2, 2},
         {}},
        {"READ DELETED DATA",
         0,
         {0x4C, 0, 0, 0, 2, 2, 2, 0x2A, 0xFF},
         {0x40, 0x80, 0, 0, 0, 2, 2},
         CopyData(0, 1)},
        {"READ DELETED DATA of a plain sector",
         0,
         {0x4C, 0, 0, 0, 1, 2, 2, 0x2A, 0xFF},
         {0x40, 0, kSt2Cm, 0, 0, 1, 2},
         CopyData(0, 0)},
        {"READ DELETED DATA with SK",
         0,
         {0x6C, 0, 0, 0, 1, 2, 2, 0x2A, 0xFF},
         {0x40, 0x80, kSt2Cm, 0, 0, 2, 2},
         CopyData(0, 1)},
        {"CRC error in the data field",
         0,
         {0x46, 0, 0, 0, 3, 2, 3, 0x2A, 0xFF},
         {0x40, kSt1De, kSt2Dd, 0, 0, 3, 2},
         CopyData(0, 2)},
        {"CRC error in the ID field",
         0,
         {0x46, 0, 0, 0, 4, 2, 4, 0x2A, 0xFF},
         {0x40, kSt1De, 0, 0, 0, 4, 2},
         {}},
        {"no data address mark",
         0,
         {0x46, 0, 0, 0, 5, 2, 5, 0x2A, 0xFF},
         {0x40, kSt1Ma, kSt2Md, 0, 0, 5, 2},
         {}},
        {"an ID of another cylinder: wrong cylinder",
         0,
         {0x46, 0, 0, 0, 6, 2, 6, 0x2A, 0xFF},
         {0x40, 0x04, 0x10, 0, 0, 6, 2},
         {}},
        {"an ID of cylinder 0xFF: bad cylinder",
         0,
         {0x46, 0, 0, 0, 7, 2, 7, 0x2A, 0xFF},
         {0x40, 0x04, 0x12, 0, 0, 7, 2},
         {}},
        {"the ID's cylinder asked for",
         0,
         {0x46, 0, 5, 0, 6, 2, 6, 0x2A, 0xFF},
         {0x40, 0x80, 0, 5, 0, 6, 2},
         CopyData(0, 5)},
        {"N must match the ID",
         0,
         {0x46, 0, 0, 0, 8, 2, 8, 0x2A, 0xFF},
         {0x40, 0x04, 0, 0, 0, 8, 2},
         {}},
        {"a 256-byte sector",
         0,
         {0x46, 0, 0, 0, 8, 1, 8, 0x2A, 0xFF},
         {0x40, 0x80, 0, 0, 0, 8, 1},
         CopyData(0, 7, 0, 256)},
        {"a sector recorded shorter than N runs into the gap",
         0,
         {0x46, 0, 0, 0, 12, 2, 12, 0x2A, 0xFF},
         {0x40, 0x80, 0, 0, 0, 12, 2},
         Concat({CopyData(0, 11, 0, 256), Bytes(256, 0x4E)})},
        {"N = 0 moves DTL bytes",
         0,
         {0x46, 0, 0, 0, 11, 0, 11, 0x2A, 0x20},
         {0x40, 0x80, 0, 0, 0, 11, 0},
         CopyData(0, 10, 0, 0x20)},
        {"H is compared, the head line is not",
         0,
         {0x46, 0, 0, 1, 10, 2, 10, 0x2A, 0xFF},
         {0x40, 0x80, 0, 0, 1, 10, 2},
         CopyData(0, 9)},
        {"a sector the track lacks",
         0,
         {0x46, 0, 0, 0, 0x42, 2, 0x42, 0x2A, 0xFF},
         {0x40, 0x04, 0, 0, 0, 0x42, 2},
         {}},
        {"an unformatted track",
         1,
         {0x46, 0, 1, 0, 1, 2, 1, 0x2A, 0xFF},
         {0x40, kSt1Ma, 0, 1, 0, 1, 2},
         {}},
        {"FM finds no MFM address mark",
         2,
         {0x06, 0, 2, 0, 1, 2, 1, 0x2A, 0xFF},
         {0x40, kSt1Ma, 0, 2, 0, 1, 2},
         {}},
        {"the second head of a one-sided drive finds side 0",
         2,
         {0x46, 4, 2, 1, 1, 2, 1, 0x2A, 0xFF},
         {0x44, 0x04, 0, 2, 1, 1, 2},
         {}},
        {"...and reads it when asked for H = 0",
         2,
         {0x46, 4, 2, 0, 1, 2, 1, 0x2A, 0xFF},
         {0x44, 0x80, 0, 2, 0, 1, 2},
         CopyData(2, 0)},
        {"drive B not fitted",
         2,
         {0x46, 1, 2, 0, 1, 2, 1, 0x2A, 0xFF},
         {0x49, 0, 0, 2, 0, 1, 2},
         {}},
        {"unit 2 is drive A",
         2,
         {0x46, 2, 2, 0, 9, 2, 9, 0x2A, 0xFF},
         {0x42, 0x80, 0, 2, 0, 9, 2},
         CopyData(2, 8)},
        {"several sectors up to EOT",
         2,
         {0x46, 0, 2, 0, 3, 2, 5, 0x2A, 0xFF},
         {0x40, 0x80, 0, 2, 0, 5, 2},
         Concat({CopyData(2, 2), CopyData(2, 3), CopyData(2, 4)})},
        // Multi-track goes on with head 1, which a one-sided disk does not have.
        {"multi-track on a one-sided disk",
         2,
         {0xC6, 0, 2, 0, 9, 2, 9, 0x2A, 0xFF},
         {0x44, 0x04, 0, 2, 1, 1, 2},
         CopyData(2, 8)},
        {"READ TRACK reads from the index whatever the IDs",
         2,
         {0x42, 0, 2, 0, 7, 2, 3, 0x2A, 0xFF},
         {0x40, 0x84, 0, 2, 0, 10, 2},
         Concat({CopyData(2, 0), CopyData(2, 1), CopyData(2, 2)})},
        {"READ TRACK of an unformatted track",
         1,
         {0x42, 0, 1, 0, 1, 2, 9, 0x2A, 0xFF},
         {0x40, kSt1Ma, 0, 1, 0, 1, 2},
         {}},
        {"READ ID", 2, {0x4A, 0}, {0x00, 0, 0, 2, 0, 0, 2}, {}}, // R checked below
        {"READ ID of an unformatted track", 1, {0x4A, 0}, {0x40, kSt1Ma, 0, 1, 0, 0, 0}, {}},
    };
    for (const Outcome& c : cases) {
        Fdc f;
        Bytes image = ProtectedDisk();
        f.insert(0, image);
        f.seek(c.cylinder);
        f.send(c.command);
        const Reply r = f.read();
        Bytes result = r.result;
        if (c.command[0] == 0x4A && result.size() == 7 && !(result[0] & 0x40)) result[5] = 0;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(r.data, c.data) << c.name;
        EXPECT_TRUE(FdcIdle(f.d)) << c.name;
    }
}

TEST(Fdc, InvalidCommandBytesGiveOneResultByte) {
    // VERSION is the 765B's; a SEEK, RECALIBRATE or WRITE with a flag it does not take.
    for (uint8_t b : {0x00, 0x01, 0x10, 0x14, 0x0E, 0x4F, 0x27, 0xE5, 0x1F, 0xFF}) {
        Fdc f;
        const Reply r = f.command({b});
        EXPECT_EQ(r.result, Bytes{0x80}) << int(b);
        EXPECT_TRUE(r.data.empty()) << int(b);
        EXPECT_EQ(r.resultStatus, std::vector<uint8_t>{0xD0}) << int(b);
        EXPECT_TRUE(FdcIdle(f.d)) << int(b);
        EXPECT_EQ(f.settledStatus(), 0x80) << int(b);
    }
}

TEST(Fdc, WritesLandInTheImageWithTheirMark) {
    Fdc f;
    Bytes image = ProtectedDisk();
    f.insert(0, image);
    const Bytes data(512, 0x3D);
    // Sector 3 had a CRC error; written anew it reads clean.
    f.send({0x45, 0, 0, 0, 3, 2, 3, 0x2A, 0xFF});
    f.sendData(data);
    EXPECT_EQ(f.read().result, (Bytes{0x40, 0x80, 0, 0, 0, 3, 2}));
    Reply r = f.readData(3, 3);
    EXPECT_EQ(r.result, (Bytes{0x40, 0x80, 0, 0, 0, 3, 2}));
    EXPECT_EQ(r.data, data);

    // WRITE DELETED DATA leaves a deleted mark, kept in the image's status bytes.
    f.send({0x49, 0, 0, 0, 1, 2, 1, 0x2A, 0xFF});
    f.sendData(data);
    EXPECT_EQ(f.read().result, (Bytes{0x40, 0x80, 0, 0, 0, 1, 2}));
    EXPECT_EQ(f.readData(1, 1).result, (Bytes{0x40, 0, kSt2Cm, 0, 0, 1, 2}));
    EXPECT_EQ(image[256 + 0x18 + 5], kSt2Cm);
    r = f.command({0x4C, 0, 0, 0, 1, 2, 1, 0x2A, 0xFF});
    EXPECT_EQ(r.result, (Bytes{0x40, 0x80, 0, 0, 0, 1, 2}));
    EXPECT_EQ(r.data, data);

    // Every copy of a weak sector is written.
    f.send({0x45, 0, 0, 0, 9, 2, 9, 0x2A, 0xFF});
    f.sendData(data);
    f.read();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.sector(9), data) << i;

    // Missing sectors are not written.
    f.send({0x45, 0, 0, 0, 0x42, 2, 0x42, 0x2A, 0xFF});
    EXPECT_EQ(f.read().result, (Bytes{0x40, 0x04, 0, 0, 0, 0x42, 2}));
}

TEST(Fdc, AWriteProtectedDiskRefusesWritesAndFormats) {
    Fdc f;
    Bytes image = ProtectedDisk();
    const Bytes before = image;
    f.insert(0, image);
    f.d.drive[0].readOnly = true;
    EXPECT_EQ(f.command({0x04, 0}).result, Bytes{0x78}); // write protected, ready, track 0
    f.send({0x45, 0, 0, 0, 1, 2, 1, 0x2A, 0xFF});
    EXPECT_EQ(f.read().result, (Bytes{0x40, 0x02, 0, 0, 0, 1, 2}));
    f.send({0x4D, 0, 2, 9, 0x52, 0xE5});
    EXPECT_EQ(f.read().result, (Bytes{0x40, 0x02, 0, 0, 0, 0, 0}));
    EXPECT_EQ(f.sector(1), CopyData(0, 0));
    EXPECT_EQ(image, before);
}

// A file marked read-only goes in write-protected, and stays as it was.
TEST(Fdc, AReadOnlyFileIsAWriteProtectedDisk) {
    TempFolder folder;
    const auto file = folder.path / "locked.dsk";
    WriteFile(file, MakeDsk(40, 1));
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    Fdc f;
    ASSERT_TRUE(AttachImageFile(f.d, 0, file));
    f.settle();
    EXPECT_EQ(f.command({0x04, 0}).result, Bytes{0x78});
    EXPECT_EQ(f.command({0x45, 0, 0, 0, 1, 2, 1, 0x2A, 0xFF}).st1(), 0x02);
    EXPECT_EQ(ReadFile(file), MakeDsk(40, 1));
}

TEST(Fdc, FormatLaysDownTheIdsTheProcessorGives) {
    Fdc f;
    Bytes image = MakeDsk(40, 1);
    f.insert(0, image);
    f.seek(3);
    f.send({0x4D, 0, 2, 9, 0x52, 0xE5});
    Bytes ids;
    for (uint8_t p = 0; p < 9; ++p) ids.insert(ids.end(), {3, 0, uint8_t(0x41 + p), 2});
    f.sendData(ids);
    const Reply r = f.read();
    EXPECT_EQ(r.result, (Bytes{0x00, 0, 0, 3, 0, 0x49, 2}));
    for (uint8_t p = 0; p < 9; ++p) {
        const Reply id = f.command({0x4A, 0});
        ASSERT_EQ(id.result.size(), 7u);
        EXPECT_GE(id.result[5], 0x41);
        EXPECT_LE(id.result[5], 0x49);
    }
    EXPECT_EQ(f.sector(0x45), Bytes(512, 0xE5));
    EXPECT_EQ(f.readData(1, 1).st1(), 0x04); // the old IDs are gone
    const size_t block = 256 + 3 * 0x1300;
    EXPECT_EQ(image[block + 0x18 + 2], 0x41);
    EXPECT_EQ(image[block + 0x15], 9);

    // Ten sectors do not fit the image's track: the track stays as it was.
    f.seek(4);
    f.send({0x4D, 0, 2, 10, 0x52, 0xE5});
    Bytes ten;
    for (uint8_t p = 0; p < 10; ++p) ten.insert(ten.end(), {4, 0, uint8_t(1 + p), 2});
    f.sendData(ten);
    EXPECT_EQ(f.read().st1(), 0x02);
    EXPECT_EQ(f.sector(1), SectorPattern(4, 0));
}

TEST(Fdc, ScansCompareTheSectorWithTheProcessorsBytes) {
    const Bytes disk = CopyData(2, 0);
    Bytes low = disk, high = disk, wild(512, 0xFF);
    low[100] = uint8_t(disk[100] - 1);  // one byte below the disk's
    high[100] = uint8_t(disk[100] + 1); // one byte above
    ASSERT_TRUE(disk[100] > 0 && disk[100] < 0xFF);
    const struct {
        const char* name;
        uint8_t command;
        const Bytes* data;
        Bytes result;
    } cases[] = {
        {"equal, the same bytes", 0x51, &disk, {0x00, 0, 0x08, 2, 0, 1, 2}},
        {"equal, one differs", 0x51, &low, {0x40, 0x80, 0x04, 2, 0, 1, 2}},
        {"equal, all don't care", 0x51, &wild, {0x00, 0, 0x08, 2, 0, 1, 2}},
        {"low or equal, the disk above", 0x59, &low, {0x40, 0x80, 0x04, 2, 0, 1, 2}},
        {"low or equal, the disk below", 0x59, &high, {0x00, 0, 0, 2, 0, 1, 2}},
        {"high or equal, the disk above", 0x5D, &low, {0x00, 0, 0, 2, 0, 1, 2}},
        {"high or equal, the disk below", 0x5D, &high, {0x40, 0x80, 0x04, 2, 0, 1, 2}},
    };
    for (const auto& c : cases) {
        Fdc f;
        Bytes image = ProtectedDisk();
        f.insert(0, image);
        f.seek(2);
        f.send({c.command, 0, 2, 0, 1, 2, 1, 0x2A, 1});
        f.sendData(*c.data);
        EXPECT_EQ(f.read().result, c.result) << c.name;
    }
}

// Three reads of a weak sector give its three stored copies in turn.
TEST(Fdc, AWeakSectorReadsDifferentlyEachTime) {
    Fdc f;
    Bytes image = ProtectedDisk();
    f.insert(0, image);
    std::vector<Bytes> seen;
    for (int i = 0; i < 4; ++i) {
        const Reply r = f.readData(9, 9);
        EXPECT_EQ(r.result, (Bytes{0x40, kSt1De, kSt2Dd, 0, 0, 9, 2}));
        seen.push_back(r.data);
    }
    EXPECT_EQ(seen[0], CopyData(0, 8, 0));
    EXPECT_EQ(seen[1], CopyData(0, 8, 1));
    EXPECT_EQ(seen[2], CopyData(0, 8, 2));
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(seen[3], seen[0]);
}

// The main status register through a READ DATA: busy taking the command,
// executing (RQM each byte period), the result, idle.
TEST(Fdc, TheStatusRegisterFollowsEveryPhase) {
    Fdc f;
    Bytes image = MakeDsk(40, 1);
    f.insert(0, image);
    EXPECT_EQ(f.settledStatus(), 0x80);
    f.out(0x46);
    EXPECT_EQ(f.status() & 0x80, 0x00); // a moment to take the byte
    EXPECT_EQ(f.settledStatus(), 0x90);
    for (uint8_t b : {0, 0, 0, 1, 2, 1, 0x2A}) f.send({b});
    EXPECT_EQ(f.settledStatus(), 0x90);
    f.send({0xFF});
    EXPECT_EQ(f.status(), 0x70); // looking for the sector
    const Reply r = f.read();
    EXPECT_EQ(r.data.size(), 512u);
    EXPECT_EQ(r.dataStatus, std::vector<uint8_t>{0xF0});
    EXPECT_EQ(r.resultStatus, std::vector<uint8_t>{0xD0});
    EXPECT_EQ(f.settledStatus(), 0x80);
}

// Bytes come one byte period apart, and a program that stops taking them
// gets an overrun.
TEST(Fdc, EachByteWaitsOneBytePeriod) {
    Fdc f;
    Bytes image = MakeDsk(40, 1);
    f.insert(0, image);
    f.send({0x46, 0, 0, 0, 1, 2, 1, 0x2A, 0xFF});
    std::vector<uint64_t> times;
    for (int guard = 0; guard < 2000000 && times.size() < 20; ++guard)
        if ((f.status() & 0xE0) == 0xE0) f.in(), times.push_back(f.now);
    ASSERT_EQ(times.size(), 20u);
    // 250 kbit/s: 32 us a byte, 113.5 T-states at 3.5469 MHz.
    const double period = 3546900.0 * 32e-6;
    EXPECT_NEAR(double(times[19] - times[0]) / 19, period, double(2 * Fdc::kPace) / 19);
    f.wait(uint64_t(3 * period));
    const Reply r = f.read();
    EXPECT_EQ(r.result, (Bytes{0x40, 0x10, 0, 0, 0, 1, 2}));
    EXPECT_LE(r.data.size(), 1u);

    // Writing too slowly.
    f.send({0x45, 0, 0, 0, 2, 2, 2, 0x2A, 0xFF});
    f.sendData(Bytes(10, 0x11));
    f.wait(500);
    EXPECT_EQ(f.read().result, (Bytes{0x40, 0x10, 0, 0, 0, 2, 2}));
    EXPECT_EQ(f.sector(2), SectorPattern(0, 1)) << "an overrun write stores nothing";
}

// In DMA mode the +3 has nobody to take the bytes.
TEST(Fdc, DmaModeOverrunsAtOnce) {
    Fdc f;
    Bytes image = MakeDsk(40, 1);
    f.insert(0, image);
    f.send({0x03, 0xAF, 0x02});
    const Reply r = f.readData(1, 1);
    EXPECT_TRUE(r.data.empty());
    EXPECT_EQ(r.result, (Bytes{0x40, 0x10, 0, 0, 0, 1, 2}));
}

// The sectors pass the head at fixed places of the revolution: an ID comes
// 146 bytes of lead-in plus its 22-byte ID field after the index hole, and
// each 512-byte sector with gap 3 of 0x52 takes 22 + 38 + 512 + 2 + 82 bytes.
TEST(Fdc, ReadIdFollowsTheTurningDisk) {
    Fdc f;
    Bytes image = ProtectedDisk();
    f.insert(0, image);
    f.seek(2);
    const auto byteTime = [](uint64_t bytes) { return bytes * 709380 / 6250; };
    f.now = (f.now / 709380 + 1) * 709380; // just at an index hole
    const uint64_t start = f.now;
    for (unsigned p = 0; p < 9; ++p) {
        const Reply r = f.command({0x4A, 0});
        ASSERT_EQ(r.result.size(), 7u);
        EXPECT_EQ(r.result[5], p + 1);
        const uint64_t idEnd = byteTime(146 + 22 + p * (22 + 38 + 512 + 2 + 82));
        // The result comes when the ID has passed, read within a few accesses.
        EXPECT_GE(f.now - start, idEnd) << p;
        EXPECT_LT(f.now - start, idEnd + 40 * Fdc::kPace) << p;
    }
    // Wraps round to the first ID on the next revolution.
    EXPECT_EQ(f.command({0x4A, 0}).result[5], 1);
    EXPECT_GE(f.now - start, 709380u);

    // An unformatted track ends at the second index hole.
    f.seek(1);
    f.now = (f.now / 709380 + 1) * 709380 + 1000;
    const uint64_t from = f.now;
    EXPECT_EQ(f.command({0x4A, 0}).st1(), kSt1Ma);
    EXPECT_GE(f.now - from, 2 * 709380u - 1000);
    EXPECT_LT(f.now - from, 2 * 709380u);

    // The ID with a CRC error.
    f.seek(0);
    Reply r;
    for (int i = 0; i < 20 && (r = f.command({0x4A, 0})).result.at(5) != 4; ++i) {
    }
    EXPECT_EQ(r.result, (Bytes{0x40, kSt1De, 0, 0, 0, 4, 2}));
}

// Two sectors with one ID: the one the head meets first is read.
TEST(Fdc, OfTwoSectorsWithOneIdTheNextToPassIsRead) {
    Fdc f;
    Bytes image = MakeEdsk({{{0, 0, 1, 2}, {0, 0, 2, 2}, {0, 0, 1, 2}}});
    f.insert(0, image);
    const uint64_t revolution = 709380;
    const uint64_t firstId = (146 + 22) * revolution / 6250;
    f.now = (f.now / revolution + 1) * revolution; // at the index hole
    EXPECT_EQ(f.sector(1), CopyData(0, 0));
    f.now = (f.now / revolution + 1) * revolution + firstId + 200; // just past the first
    EXPECT_EQ(f.sector(1), CopyData(0, 2));
}

// A file read one sector per command: a command sent in the gap after a
// sector finds the next one as it comes round; one sent after the next ID has
// passed waits for it a revolution later. With gap 3 of 0x52 a 512-byte
// sector takes 22 (ID) + 22 (gap 2) + 16 (sync, mark) + 514 + 82 bytes.
TEST(Fdc, ASectorAskedForAfterItsIdPassedComesARevolutionLater) {
    Fdc f;
    Bytes image = MakeEdsk({PlusThreeTrack(0)});
    f.insert(0, image);
    const uint64_t revolution = 709380;
    const double sector = (22 + 22 + 16 + 514 + 82) * double(revolution) / 6250;
    const double slack = 40 * Fdc::kPace; // the polls that take the result
    f.now = (f.now / revolution + 1) * revolution;
    ASSERT_EQ(f.sector(1), CopyData(0, 0));
    uint64_t last = f.now;
    ASSERT_EQ(f.sector(2), CopyData(0, 1));
    EXPECT_NEAR(double(f.now - last), sector, slack) << "sent in the gap";

    // 13 ms of work between the two, as +3DOS takes.
    last = f.now;
    f.wait(13 * 3547);
    ASSERT_EQ(f.sector(3), CopyData(0, 2));
    EXPECT_NEAR(double(f.now - last), double(revolution) + sector, slack) << "sent too late";
}

// Step pulses at the SPECIFY rate; the drive-busy bit from the seek until
// SENSE INTERRUPT STATUS takes its interrupt.
TEST(Fdc, SeeksTakeTheirStepsAndReportOnce) {
    Fdc f;
    Bytes image = MakeDsk(40, 1);
    f.insert(0, image);
    f.send({0x03, 0xAF, 0x03}); // 12 ms a step at 4 MHz, as the +3 sets it
    const uint64_t step = 12 * 3547;
    f.send({0x0F, 0, 10});
    const uint64_t start = f.now;
    EXPECT_EQ(f.settledStatus(), 0x81);
    EXPECT_EQ(f.command({0x08}).result, Bytes{0x80}); // still stepping
    EXPECT_EQ(f.settledStatus(), 0x81);
    f.now = start + 10 * step - 1000;
    EXPECT_EQ(f.command({0x08}).result, Bytes{0x80});
    f.now = start + 10 * step + 100;
    EXPECT_EQ(f.settledStatus(), 0x81); // done, but not yet sensed
    EXPECT_EQ(f.command({0x08}).result, (Bytes{0x20, 10}));
    EXPECT_EQ(f.settledStatus(), 0x80);
    EXPECT_EQ(f.command({0x08}).result, Bytes{0x80});
    EXPECT_EQ(f.d.drive[0].head, 10);

    // Past the drive's last cylinder the count goes on and the head stops.
    EXPECT_EQ(f.seek(50), 0x20);
    EXPECT_EQ(f.d.drive[0].head, kDriveLastCylinder);
    EXPECT_EQ(f.command({0x4A, 0}).result, (Bytes{0x40, kSt1Ma, 0, 50, 0, 0, 0}));
    f.send({0x07, 0});
    uint8_t st0 = 0;
    Bytes sensed;
    for (int i = 0; i < 1000 && (sensed = f.command({0x08}).result).size() != 2; ++i) f.wait(10000);
    ASSERT_EQ(sensed.size(), 2u);
    st0 = sensed[0];
    EXPECT_EQ(st0, 0x20);
    EXPECT_EQ(sensed[1], 0);
    EXPECT_EQ(f.d.drive[0].head, 0);

    // Unit 2 steps drive A too, counting on its own.
    EXPECT_EQ(f.seek(4, 2), 0x22);
    EXPECT_EQ(f.d.drive[0].head, 4);
}

// Ready needs a disk and the motor; every change is an interrupt.
TEST(Fdc, TheDriveIsReadyOnlyWithADiskAndTheMotor) {
    Fdc f;
    Bytes image = MakeDsk(40, 1);
    EXPECT_EQ(f.command({0x04, 0}).result, Bytes{0x18}); // no disk: not ready
    AttachMemoryImage(f.d, 0, image);
    // Units 0 and 2 both reach drive A.
    EXPECT_EQ(f.command({0x08}).result, (Bytes{0xC0, 0}));
    EXPECT_EQ(f.command({0x08}).result, (Bytes{0xC2, 0}));
    EXPECT_EQ(f.command({0x08}).result, Bytes{0x80});
    EXPECT_EQ(f.command({0x04, 0}).result, Bytes{0x38});

    FdcSetMotor(f.d, false, f.now);
    EXPECT_EQ(f.command({0x08}).result, (Bytes{0xC8, 0}));
    EXPECT_EQ(f.command({0x08}).result, (Bytes{0xCA, 0}));
    EXPECT_EQ(f.command({0x04, 0}).result, Bytes{0x18});
    EXPECT_EQ(f.readData(1, 1).result, (Bytes{0x48, 0, 0, 0, 0, 1, 2}));
    f.send({0x0F, 0, 3});
    EXPECT_EQ(f.command({0x08}).result, (Bytes{0x68, 0}));

    // The motor stopping under a read ends it with a ready change.
    FdcSetMotor(f.d, true, f.now);
    f.settle();
    f.send({0x46, 0, 0, 0, 1, 2, 1, 0x2A, 0xFF});
    while ((f.status() & 0xE0) != 0xE0) {
    }
    f.in();
    FdcSetMotor(f.d, false, f.now);
    const Reply r = f.read();
    EXPECT_EQ(r.st0(), 0xC8);
}

TEST(Fdc, SenseDriveStatusShowsTheDrive) {
    const struct {
        const char* name;
        uint8_t unit;
        bool twoDrives, motor;
        int diskIn; // drive with a disk, or -1
        unsigned sides;
        uint8_t st3;
    } cases[] = {
        {"A, disk, motor", 0, false, true, 0, 1, 0x38},
        {"A, no disk", 0, false, true, -1, 1, 0x18},
        {"A, motor off", 0, false, false, 0, 1, 0x18},
        {"A, two-sided disk", 0, false, true, 0, 2, 0x38},
        {"head bit shown", 4, false, true, 0, 1, 0x3C},
        {"unit 2 is A", 2, false, true, 0, 1, 0x3A},
        {"B not fitted", 1, false, true, 1, 1, 0x01},
        {"B fitted, no disk", 1, true, true, -1, 1, 0x19},
        {"B fitted, disk", 1, true, true, 1, 1, 0x39},
        {"unit 3 is B", 3, true, true, 1, 1, 0x3B},
    };
    for (const auto& c : cases) {
        Fdc f;
        f.d.bTwoDrives = c.twoDrives;
        Bytes image = MakeDsk(40, c.sides);
        if (c.diskIn >= 0) f.insert(unsigned(c.diskIn), image);
        FdcSetMotor(f.d, c.motor, f.now);
        EXPECT_EQ(f.command({0x04, c.unit}).result, Bytes{c.st3}) << c.name;
    }
}

TEST(Fdc, ReadingDuringTheParameterPhaseAbandonsTheCommand) {
    Fdc f;
    Bytes image = MakeDsk(40, 1);
    const Bytes before = image;
    f.insert(0, image);
    f.send({0x46, 0, 0});
    f.in();
    EXPECT_TRUE(FdcIdle(f.d));
    EXPECT_EQ(f.settledStatus(), 0x80);
    EXPECT_EQ(f.command({0x08}).result, Bytes{0x80}); // takes commands again
    EXPECT_EQ(image, before);
}

TEST(Fdc, ATwoSidedDiskHasBothHeads) {
    Fdc f;
    Bytes two = MakeDsk(40, 2);
    f.insert(0, two);
    f.seek(3);
    EXPECT_EQ(f.sector(1, 4), SectorPattern(3 * 2 + 1, 0));
    EXPECT_EQ(f.sector(1, 0), SectorPattern(3 * 2, 0));
    // Multi-track runs on from head 0 to head 1.
    const Reply r = f.command({0xC6, 0, 3, 0, 9, 2, 9, 0x2A, 0xFF});
    EXPECT_EQ(r.result, (Bytes{0x44, 0x80, 0, 3, 1, 9, 2}));
    Bytes expected = SectorPattern(3 * 2, 8);
    for (unsigned p = 0; p < 9; ++p) expected = Concat({expected, SectorPattern(3 * 2 + 1, p)});
    EXPECT_EQ(r.data, expected);
}

struct NoticeLog {
    std::vector<std::string> texts;
    Host host() {
        Host h;
        h.context = this;
        h.showNotice = [](void* c, std::string_view, std::string_view text, uint32_t) {
            static_cast<NoticeLog*>(c)->texts.emplace_back(text);
            return false;
        };
        return h;
    }
};

// A game that runs from disk never stops the motor: only a command caught
// halfway stops a save.
TEST(Fdc, SavesWaitOnlyForACommandHalfway) {
    const struct {
        bool motor, busy, allowed;
    } cases[] = {
        {false, false, true},
        {true, false, true},
        {false, true, false},
        {true, true, false},
    };
    for (const auto& c : cases) {
        auto m = std::make_unique<MachineState>();
        m->ports.pagingPlus3 = c.motor ? 0x08 : 0x00;
        if (c.busy) FdcWriteData(m->diskState, 0x46, 0); // waiting for parameters
        NoticeLog log;
        EXPECT_EQ(DiskAllowsSave(*m, log.host()), c.allowed);
        if (c.allowed) {
            EXPECT_TRUE(log.texts.empty());
        } else {
            EXPECT_EQ(log.texts, std::vector<std::string>{kFdcNotReadyNotice});
        }
    }
    EXPECT_EQ(std::string(kFdcNotReadyNotice),
              "ERROR: FDC status is not READY.\n\nTough luck! Try again later.");
}

} // namespace
} // namespace quib::test
