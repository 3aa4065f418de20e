// The floppy controller driven byte by byte through its two registers.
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

TEST(Fdc, UnknownCommandBytesGiveOneResultByte) {
    // Multi-track, FM, READ A TRACK, VERSION, SCAN, a SEEK with a stray bit.
    for (uint8_t b : {0xC6, 0x06, 0x42, 0x10, 0x11, 0x4F, 0x00, 0xFF}) {
        Fdc f;
        const Reply r = f.command({b});
        EXPECT_EQ(r.result, Bytes{0x80}) << int(b);
        EXPECT_TRUE(r.data.empty()) << int(b);
        EXPECT_EQ(r.resultStatus, std::vector<uint8_t>{0xD0}) << int(b);
        EXPECT_TRUE(FdcIdle(f.d)) << int(b);
        EXPECT_EQ(FdcReadStatus(f.d), 0x80) << int(b);
    }
}

TEST(Fdc, SenseInterruptStatusReportsASeekOnce) {
    Fdc f;
    Bytes image = MakeDsk(40, 1);
    AttachMemoryImage(f.d, 0, image);
    f.send({0x0F, 0, 5});
    EXPECT_TRUE(FdcIdle(f.d));
    EXPECT_EQ(f.command({0x08}).result, (Bytes{0x20, 5}));
    EXPECT_EQ(f.command({0x08}).result, Bytes{0x80});

    f.send({0x07, 0});
    EXPECT_EQ(f.command({0x08}).result, (Bytes{0x20, 0}));
    // With no disk, the seek ends abnormally with not ready.
    f.send({0x0F, 1, 3});
    EXPECT_EQ(f.command({0x08}).result, (Bytes{0xE9, 3}));
}

TEST(Fdc, ReadDataDeliversTheSectorsThenTheResult) {
    Fdc f;
    Bytes image = MakeDsk(40, 1);
    AttachMemoryImage(f.d, 0, image);
    const Reply r = f.readData(1, 9);
    EXPECT_EQ(r.data.size(), 4608u);
    EXPECT_EQ(r.dataStatus, std::vector<uint8_t>{0xE0});
    EXPECT_EQ(r.resultStatus, std::vector<uint8_t>{0xD0});
    ASSERT_EQ(r.result.size(), 7u);
    EXPECT_EQ(r.result[0], 0x00);
    EXPECT_EQ(r.result[1], 0x00);
    EXPECT_EQ(r.result[5], 9);
    Bytes expected;
    for (unsigned p = 0; p < 9; ++p) expected = Concat({expected, SectorPattern(0, p)});
    EXPECT_EQ(r.data, expected);
    EXPECT_TRUE(FdcIdle(f.d));

    // The data of an ID lies at its position in the track, whatever the ID.
    Bytes interleaved = MakeDsk(2, 1, 0x1300, {1, 6, 2, 7, 3, 8, 4, 9, 5});
    AttachMemoryImage(f.d, 0, interleaved);
    EXPECT_EQ(f.sector(3), SectorPattern(0, 4));
    EXPECT_EQ(f.readData(0x66, 0x66).st0(), 0x00); // 0x66 reads too
}

TEST(Fdc, AMissingSectorEndsTheReadWithNoData) {
    Fdc f;
    Bytes image = MakeDsk(40, 1);
    AttachMemoryImage(f.d, 0, image);
    Reply r = f.readData(0x42, 0x42);
    EXPECT_TRUE(r.data.empty());
    EXPECT_EQ(r.st1(), 0x04);
    EXPECT_EQ(r.st0(), 0x00);

    r = f.readData(8, 12); // 8 and 9 exist, 10 does not
    EXPECT_EQ(r.data, Concat({SectorPattern(0, 7), SectorPattern(0, 8)}));
    EXPECT_EQ(r.st1(), 0x04);
    EXPECT_EQ(r.result[5], 10);
}

TEST(Fdc, SenseDriveStatusShowsReadyTrackZeroAndDriveB) {
    const struct {
        uint8_t unit;
        bool twoDrives;
        bool diskInA, diskInB;
        uint8_t st3;
    } cases[] = {
        {0, false, true, false, 0x30}, {0, false, false, false, 0x10},
        {1, false, false, true, 0x11}, {1, true, false, true, 0x31},
        {1, true, false, false, 0x31}, {2, false, true, false, 0x30}, // unit 2 is A
        {3, true, false, true, 0x31},
    };
    for (const auto& c : cases) {
        Fdc f;
        f.d.bTwoDrives = c.twoDrives;
        Bytes a = MakeDsk(40, 1), b = MakeDsk(40, 1);
        if (c.diskInA) AttachMemoryImage(f.d, 0, a);
        if (c.diskInB) AttachMemoryImage(f.d, 1, b);
        EXPECT_EQ(f.command({0x04, c.unit}).result, Bytes{c.st3})
            << "unit " << int(c.unit) << " two drives " << c.twoDrives;
    }
    Fdc f;
    Bytes a = MakeDsk(40, 1);
    AttachMemoryImage(f.d, 0, a);
    f.seek(2);
    EXPECT_EQ(f.command({0x04, 0}).result, Bytes{0x20}); // off track 0
}

TEST(Fdc, FormatFillsTheTrackOnlyInThePlusThreeLayout) {
    Fdc f;
    Bytes image = MakeDsk(40, 1);
    const Bytes before = image;
    AttachMemoryImage(f.d, 0, image);
    f.seek(3);
    Reply r = f.command({0x4D, 0, 2, 10, 0x52, 0xE5}); // ten sectors
    EXPECT_EQ(r.st1(), 0x04);
    EXPECT_EQ(image, before);
    r = f.command({0x4D, 0, 3, 9, 0x52, 0xE5}); // 1024-byte sectors
    EXPECT_EQ(r.st1(), 0x04);
    EXPECT_EQ(image, before);

    r = f.command({0x4D, 0, 2, 9, 0x52, 0xE5});
    ASSERT_EQ(r.result.size(), 7u);
    EXPECT_EQ(r.st0(), 0x00);
    EXPECT_EQ(r.st1(), 0x00);
    EXPECT_EQ(r.result[3], 3);
    const size_t data = 256 + 3 * 0x1300 + 256;
    const std::vector<size_t> changed = Differences(before, image);
    ASSERT_FALSE(changed.empty());
    EXPECT_GE(changed.front(), data);
    EXPECT_LT(changed.back(), data + 4608);
    for (size_t i = data; i < data + 4608; ++i) ASSERT_EQ(image[i], 0xE5) << i;
    EXPECT_EQ(f.sector(1), Bytes(512, 0xE5));
}

TEST(Fdc, ReadIdGoesRoundTheTrack) {
    const std::vector<uint8_t> ids = {0xC1, 0xC6, 0xC2, 0xC7, 0xC3, 0xC8, 0xC4, 0xC9, 0xC5};
    Fdc f;
    Bytes image = MakeDsk(40, 1, 0x1300, ids);
    AttachMemoryImage(f.d, 0, image);
    f.seek(7);
    for (unsigned i = 0; i < 2 * ids.size() + 3; ++i) {
        const Reply r = f.command({0x4A, 0});
        ASSERT_EQ(r.result.size(), 7u);
        EXPECT_EQ(r.st0(), 0x00);
        EXPECT_EQ(r.result[3], 7);
        EXPECT_EQ(r.result[5], ids[i % ids.size()]) << i;
        EXPECT_EQ(r.result[6], 2);
    }
    // A track without sectors has no address mark to find.
    Bytes blank = MakeExtended({{{}, {}}});
    AttachMemoryImage(f.d, 0, blank);
    f.seek(0);
    const Reply r = f.command({0x4A, 0});
    EXPECT_EQ(r.st0() & 0xC0, 0x40);
    EXPECT_EQ(r.st1(), 0x01);
}

TEST(Fdc, WriteDataStoresTheSectorsInTheImageAtOnce) {
    const std::vector<uint8_t> ids = {0xC1, 0xC6, 0xC2, 0xC7, 0xC3, 0xC8, 0xC4, 0xC9, 0xC5};
    Fdc f;
    Bytes image = MakeDsk(40, 2, 0x1300, ids);
    const Bytes before = image;
    AttachMemoryImage(f.d, 0, image);
    f.seek(2, 4); // cylinder 2, head 1

    Bytes data(1024);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13 + 1);
    const Reply r = f.writeData(0xC3, 0xC4, data, 4);
    ASSERT_EQ(r.result.size(), 7u);
    EXPECT_EQ(r.st0(), 0x04); // head 1
    EXPECT_EQ(r.st1(), 0x00);
    EXPECT_EQ(r.result[3], 2);
    EXPECT_EQ(r.result[5], 0xC4);

    // C3 sits fifth and C4 seventh in the track; nothing else changed.
    const size_t track = 256 + (2 * 2 + 1) * 0x1300 + 256;
    std::vector<size_t> expected;
    for (size_t i = 0; i < 512; ++i)
        if (before[track + 4 * 512 + i] != data[i]) expected.push_back(track + 4 * 512 + i);
    for (size_t i = 0; i < 512; ++i)
        if (before[track + 6 * 512 + i] != data[512 + i]) expected.push_back(track + 6 * 512 + i);
    EXPECT_EQ(Differences(before, image), expected);
    EXPECT_EQ(f.readData(0xC3, 0xC4, 4).data, data);
}

TEST(Fdc, WriteDataAsksForItsBytesThenReports) {
    Fdc f;
    Bytes image = MakeDsk(40, 1);
    AttachMemoryImage(f.d, 0, image);
    f.send({0x45, 0, 0, 0, 1, 2, 1, 0x2A, 0xFF});
    for (int i = 0; i < 512; ++i) {
        EXPECT_EQ(FdcReadStatus(f.d), 0xE0);
        EXPECT_FALSE(FdcIdle(f.d));
        FdcWriteData(f.d, 0x77);
    }
    EXPECT_EQ(FdcReadStatus(f.d), 0xD0);
    EXPECT_EQ(f.read().result.size(), 7u);
    EXPECT_EQ(f.sector(1), Bytes(512, 0x77));
}

TEST(Fdc, TheHeadBitChoosesTheSide) {
    Fdc f;
    Bytes two = MakeDsk(40, 2);
    AttachMemoryImage(f.d, 0, two);
    f.seek(3);
    EXPECT_EQ(f.sector(1, 4), SectorPattern(3 * 2 + 1, 0));
    EXPECT_EQ(f.sector(1, 0), SectorPattern(3 * 2, 0));

    Bytes one = MakeDsk(40, 1);
    AttachMemoryImage(f.d, 0, one);
    EXPECT_EQ(f.sector(1, 4), SectorPattern(3, 0)); // one side: side 0 whatever the head
}

TEST(Fdc, ACylinderBeyondTheImageEndsEveryCommandAbnormally) {
    Fdc f;
    Bytes image = MakeDsk(40, 1);
    const Bytes before = image;
    AttachMemoryImage(f.d, 0, image);
    f.seek(45);
    Reply r = f.readData(1, 9);
    EXPECT_TRUE(r.data.empty());
    EXPECT_EQ(r.st0() & 0xC0, 0xC0);
    EXPECT_EQ(f.command({0x4A, 0}).st0() & 0xC0, 0xC0);
    r = f.writeData(1, 1, Bytes(512, 0x55));
    EXPECT_EQ(r.st0() & 0xC0, 0xC0);
    EXPECT_EQ(r.st1(), 0x04);
    EXPECT_EQ(f.command({0x4D, 0, 2, 9, 0x52, 0xE5}).st1(), 0x04);
    EXPECT_EQ(image, before);

    f.seek(39);
    r = f.readData(1, 1);
    EXPECT_EQ(r.st0(), 0x00);
    EXPECT_EQ(r.data, SectorPattern(39, 0));
}

TEST(Fdc, ParametersNeverReachOutsideTheTrack) {
    // 29 IDs, the most a track information block lists, in the largest
    // track: only the first 20 sectors fit the track data whole.
    std::vector<uint8_t> ids;
    for (uint8_t id = 1; id <= 29; ++id) ids.push_back(id);
    Fdc f;
    Bytes image = MakeDsk(2, 1, 10752, ids);
    const Bytes before = image;
    AttachMemoryImage(f.d, 0, image);

    Reply r = f.readData(1, 255);
    EXPECT_EQ(r.data.size(), 20u * 512);
    EXPECT_EQ(r.st1(), 0x04);
    EXPECT_EQ(r.result[5], 21);
    EXPECT_TRUE(f.readData(21, 29).data.empty());
    EXPECT_TRUE(f.readData(200, 100).data.empty()); // R above EOT

    // Every byte the processor sends is taken; only sectors that exist change.
    r = f.writeData(0, 255, Bytes(256 * 512, 0x3C));
    EXPECT_EQ(r.st1(), 0x04);
    EXPECT_EQ(image, before); // sector 0 does not exist
    r = f.writeData(1, 255, Bytes(255 * 512, 0x3C));
    EXPECT_EQ(r.st1(), 0x04);
    EXPECT_EQ(r.result[5], 20);
    const size_t data = 256 + 256;
    for (size_t i : Differences(before, image)) ASSERT_LT(i - data, 20u * 512) << i;
    EXPECT_TRUE(std::all_of(image.begin() + data, image.begin() + data + 20 * 512,
                            [](uint8_t b) { return b == 0x3C; }));
    EXPECT_EQ(f.sector(20), Bytes(512, 0x3C));

    f.seek(255); // the seek itself ends normally; the commands after it do not
    EXPECT_EQ(f.command({0x08}).result, (Bytes{0x20, 255}));
    EXPECT_TRUE(f.readData(1, 9).data.empty());
}

TEST(Fdc, ReadingDuringTheParameterPhaseAbandonsTheCommand) {
    Fdc f;
    Bytes image = MakeDsk(40, 1);
    const Bytes before = image;
    AttachMemoryImage(f.d, 0, image);
    f.send({0x46, 0, 0});
    FdcReadData(f.d);
    EXPECT_TRUE(FdcIdle(f.d));
    EXPECT_EQ(FdcReadStatus(f.d), 0x80);

    f.send({0x45, 0, 0, 0, 1, 2, 1, 0x2A, 0xFF});
    for (int i = 0; i < 100; ++i) FdcWriteData(f.d, 0x11);
    FdcReadData(f.d);
    EXPECT_TRUE(FdcIdle(f.d));
    EXPECT_EQ(FdcReadStatus(f.d), 0x80);
    EXPECT_EQ(image, before);
    EXPECT_EQ(f.command({0x08}).result.size(), 2u); // takes commands again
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
        if (c.busy) FdcWriteData(m->diskState, 0x46); // waiting for parameters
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
