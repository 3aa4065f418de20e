// Disk images: recognition, geometry, hostile headers, extended images and
// file-backed drives.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "disk/insert_disk.h"
#include "machine/ports.h"
#include "machine/reset.h"
#include "tests/disk/disk_fixture.h"

namespace quib::test {
namespace {

namespace fs = std::filesystem;

// SENSE DRIVE STATUS of unit 0: 0x20 when a recognised disk is in.
bool Ready(Fdc& f) {
    // result.at(0) throws if the controller returns no result byte, so a missing reply fails the
    // test instead of reading past the vector.
    return (f.command({0x04, 0}).result.at(0) & 0x20) != 0;
}

// Each image is checked three ways: the kind read from its bytes, whether the drive becomes ready,
// and the format stored on the drive. An image is ready exactly when its format is not None.
TEST(DiskImage, TheFirstBytesNameTheFormat) {
    // crux and junk are valid DSK images with only their opening bytes overwritten, so the
    // signature alone decides rejection. The upper-case signature must still be taken as an
    // extended image.
    Bytes crux = MakeDsk(40, 1), junk = MakeDsk(40, 1), upper = MakeExtended({{{1}, {512}}});
    std::memcpy(crux.data(), "CRUX", 4);
    std::memcpy(junk.data(), "MV-", 3);
    std::memcpy(upper.data(), "EXTENDED CPC DSK FILE", 21); // as some writers spell it
    const struct {
        const char* name;
        Bytes image;
        DiskFormat format;
    } cases[] = {
        {"DSK", MakeDsk(40, 1), DiskFormat::Dsk},
        {"extended", MakeExtended({{{1}, {512}}}), DiskFormat::ExtendedDsk},
        {"extended, upper case", upper, DiskFormat::ExtendedDsk},
        {"NORM", MakeNorm(40), DiskFormat::Norm},
        {"CRUX", crux, DiskFormat::None},
        {"junk", junk, DiskFormat::None},
        {"three bytes", Bytes{'M', 'V', ' '}, DiskFormat::None},
        {"nothing", Bytes{}, DiskFormat::None},
    };
    for (auto c : cases) {
        EXPECT_EQ(DiskImageKind(c.image), c.format) << c.name;
        // A fresh controller for each case keeps one attach from leaking into the next.
        Fdc f;
        AttachMemoryImage(f.d, 0, c.image);
        EXPECT_EQ(Ready(f), c.format != DiskFormat::None) << c.name;
        EXPECT_EQ(f.d.drive[0].format, c.format) << c.name;
    }
    // A drive that was never given an image reports not ready.
    Fdc empty;
    EXPECT_FALSE(Ready(empty));
}

// The offsets follow each layout. DSK has a 256-byte header and 0x1300-byte tracks, each opening
// with a 256-byte information block, and sides interleave. Cylinder 3 side 1 is track 7: 256 +
// 7*0x1300 + 256 = 34560. NORM has a 9-byte header and 5252-byte tracks whose first sector starts
// 132 bytes in, so track 39 gives 9 + 39*5252 + 132 = 204969. In the extended image, cylinder 1
// side 1 is the fourth track, and its sector 1 comes after the 1024-byte sector 7.
TEST(DiskImage, EachFormatFindsItsTracksWhereTheyLie) {
    Bytes two = MakeDsk(40, 2), one = MakeDsk(40, 1), norm = MakeNorm(40),
          extended = MakeExtended({{{1, 2}, {512, 512}},
                                   {{1, 2}, {512, 512}},
                                   {{1, 2}, {512, 256}},
                                   {{7, 1}, {1024, 512}}},
                                  2);
    const struct {
        const char* name;
        Bytes* image;
        uint8_t cylinder, head, id;
        size_t offset; // of the sector's data in the image
    } cases[] = {
        {"two sides, cylinder 3 side 1", &two, 3, 1, 1, 34560},
        {"two sides, cylinder 3 side 0", &two, 3, 0, 2, 256 + 6 * 0x1300 + 256 + 512},
        {"one side", &one, 3, 0, 1, 256 + 3 * 0x1300 + 256},
        {"NORM track 39", &norm, 39, 0, 1, 204969},
        {"NORM track 2", &norm, 2, 0, 3, 9 + 2 * 5252 + 132 + 1024},
        {"extended, cylinder 1 side 1", &extended, 1, 1, 1, 256 + 1280 + 1280 + 1024 + 256 + 1024},
    };
    for (const auto& c : cases) {
        Fdc f;
        AttachMemoryImage(f.d, 0, *c.image);
        // The head is bit 2 of the unit byte. The same value serves both the seek and the read, so
        // unit 0 stays selected.
        const uint8_t hu = uint8_t(c.head << 2);
        f.seek(c.cylinder, hu);
        const Bytes expected(c.image->begin() + c.offset, c.image->begin() + c.offset + 512);
        EXPECT_EQ(f.sector(c.id, hu), expected) << c.name;
    }
}

TEST(DiskImage, MalformedHeadersLeaveTheDriveEmpty) {
    // The sides byte is at 0x31 and the track size is little-endian at 0x32–0x33. The extended
    // lambda writes the track count at 0x30 and the sides at 0x31.
    const auto dsk = [](unsigned trackSize, uint8_t sides) {
        Bytes image = MakeDsk(2, 1);
        image[0x31] = sides;
        image[0x32] = uint8_t(trackSize), image[0x33] = uint8_t(trackSize >> 8);
        return image;
    };
    const auto extended = [](uint8_t tracks, uint8_t sides) {
        Bytes image = MakeExtended({{{1}, {512}}});
        image[0x30] = tracks, image[0x31] = sides;
        return image;
    };
    const struct {
        const char* name;
        Bytes image;
    } cases[] = {
        {"track size 0", dsk(0, 1)},
        {"track size 255", dsk(255, 1)},
        {"track size 10753", dsk(10753, 1)},
        {"track size 65535", dsk(65535, 1)},
        {"no sides", dsk(0x1300, 0)},
        {"three sides", dsk(0x1300, 3)},
        {"extended, no sides", extended(1, 0)},
        {"extended, 103 x 2 tracks", extended(103, 2)},
    };
    for (auto c : cases) {
        Fdc f;
        AttachMemoryImage(f.d, 0, c.image);
        EXPECT_FALSE(Ready(f)) << c.name;
        // With no disk accepted, a read moves no data. ST0 masked with 0xC8 shows abnormal
        // termination (0x40) plus not ready (0x08).
        EXPECT_TRUE(f.readData(1, 9).data.empty()) << c.name;
        EXPECT_EQ(f.readData(1, 9).st0() & 0xC8, 0x48) << c.name; // not ready
    }
}

TEST(DiskImage, CountsThatPointOutsideTheImageGiveNoData) {
    Fdc f;
    // The header promises 40 tracks; the image ends 1000 bytes into track 2.
    Bytes cut = MakeDsk(40, 1);
    // This keeps the 256-byte information block of track 2 and 744 bytes of data. Sector 1 is
    // whole, but sector 2 has only 232 bytes, so it counts as absent (ST1 0x04) and the
    // multi-sector read stops after 512 bytes.
    cut.resize(256 + 2 * 0x1300 + 1000);
    AttachMemoryImage(f.d, 0, cut);
    f.seek(2);
    EXPECT_EQ(f.sector(1), SectorPattern(2, 0));
    Reply r = f.readData(1, 9);
    EXPECT_EQ(r.data.size(), 512u);
    EXPECT_EQ(r.st1(), 0x04);
    // A track wholly past the end of the image reads as unformatted: READ ID finds no address
    // mark.
    f.seek(30);
    EXPECT_EQ(f.command({0x4A, 0}).st1(), 0x01); // nothing there at all
    EXPECT_TRUE(f.readData(1, 9).data.empty());

    // A track information block that lists 200 sectors.
    Bytes many = MakeDsk(2, 1);
    // Byte 0x15 of a track information block is its sector count. Raising it to 200 does not
    // invent sectors beyond the nine the track holds.
    many[256 + 0x15] = 200;
    AttachMemoryImage(f.d, 0, many);
    f.seek(0);
    EXPECT_EQ(f.readData(1, 9).data.size(), 9u * 512);
    r = f.readData(0, 0); // the IDs after the ninth are zero bytes of the block
    EXPECT_TRUE(r.data.empty());
    EXPECT_EQ(r.st1(), 0x04);

    // An extended track whose sectors run past the end of the image.
    Bytes shortExtended = MakeExtended({{{1, 2, 3}, {512, 512, 512}}});
    // Cutting 300 bytes leaves the third 512-byte sector with only 212 bytes. Sector 2 still
    // reads, and sector 3 is not found.
    shortExtended.resize(shortExtended.size() - 300);
    AttachMemoryImage(f.d, 0, shortExtended);
    EXPECT_EQ(f.sector(2), SectorPattern(0, 1));
    EXPECT_EQ(f.readData(3, 3).st1(), 0x04);

    // A NORM image that stops inside its last track.
    Bytes norm = MakeNorm(3);
    // A NORM track is 132 bytes of lead-in plus ten 512-byte sectors, 5252 in all. Cutting 5000
    // leaves only 252 bytes of track 2, so it yields no data while track 1 reads all ten sectors.
    norm.resize(norm.size() - 5000);
    AttachMemoryImage(f.d, 0, norm);
    f.seek(2);
    EXPECT_TRUE(f.readData(1, 10).data.empty());
    f.seek(1);
    EXPECT_EQ(f.readData(1, 10).data.size(), 10u * 512);
}

TEST(DiskImage, ExtendedImagesKeepEachSectorsOwnLength) {
    // Track 2: 256 bytes (size code 1), 1024 bytes stored for size code 2 (two
    // copies: a weak sector), 512 bytes.
    Bytes image = MakeExtended({{{1, 2, 3, 4, 5, 6, 7, 8, 9}, std::vector<uint16_t>(9, 512)},
                                {{}, {}},
                                {{1, 2, 3}, {256, 1024, 512}}});
    const Bytes before = image;
    Fdc f;
    // Track 1 is listed with no sectors, so the image has no block for it and track 2 follows
    // track 0 directly.
    f.insert(0, image);
    EXPECT_EQ(f.sector(9), SectorPattern(0, 8));
    f.seek(1);
    EXPECT_EQ(f.command({0x4A, 0}).st1(), 0x01); // unformatted
    f.seek(2);
    EXPECT_EQ(f.command({0x46, 0, 2, 0, 1, 1, 1, 0x2A, 0xFF}).data, SectorPattern(2, 0, 256));
    const Bytes both = SectorPattern(2, 1, 1024);
    // Successive reads of the weak sector alternate between the two 512-byte halves of its 1024
    // stored bytes.
    EXPECT_EQ(f.sector(2), Bytes(both.begin(), both.begin() + 512));
    EXPECT_EQ(f.sector(2), Bytes(both.begin() + 512, both.end()));
    EXPECT_EQ(f.sector(3), SectorPattern(2, 2));

    // Writing changes each sector's own bytes, every copy, and nothing else.
    f.send({0x45, 0, 2, 0, 1, 1, 1, 0x2A, 0xFF});
    f.sendData(Bytes(256, 0xA7));
    EXPECT_EQ(f.read().st1(), 0x80);
    EXPECT_EQ(f.writeData(2, 3, Bytes(2 * 512, 0xA7)).st1(), 0x80);
    // Track 2 starts after the 256-byte header and track 0 (256 + 9*512). s1 is the offset past
    // its own information block, and each later sector starts where the previous one's stored
    // length ends.
    const size_t track2 = 256 + (256 + 9 * 512) + 0;
    const size_t s1 = track2 + 256, s2 = s1 + 256, s3 = s2 + 1024;
    std::vector<size_t> expected;
    for (size_t i = s1; i < s1 + 256; ++i) expected.push_back(i);
    for (size_t i = s2; i < s2 + 1024; ++i) expected.push_back(i);
    for (size_t i = s3; i < s3 + 512; ++i) expected.push_back(i);
    // Bytes already 0xA7 do not show as differences, so they are dropped from the expected list.
    std::erase_if(expected, [&](size_t i) { return before[i] == 0xA7; });
    EXPECT_EQ(Differences(before, image), expected);
    // The drive's bytes are the caller's vector itself, not a copy, which is why the writes above
    // appear in image.
    EXPECT_EQ(DiskImageBytes(f.d, 0).data(), image.data());
}

TEST(DiskImage, AFileBackedDriveRewritesOnlyTheSectorsWritten) {
    TempFolder folder;
    const fs::path file = folder.path / "disk.dsk";
    const Bytes before = MakeDsk(40, 1);
    WriteFile(file, before);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::path link = folder.path / "link.dsk";
    // Writing through a symbolic link must update the target file and keep the link a link.
    fs::create_symlink(file, link);

    Fdc f;
    ASSERT_TRUE(AttachImageFile(f.d, 0, link));
    f.seek(4);
    const Reply r = f.writeData(5, 5, Bytes(512, 0x5A));
    EXPECT_EQ(r.st0(), 0x40); // the +3's end of cylinder
    EXPECT_EQ(r.st1(), 0x80);

    const Bytes after = ReadFile(file);
    std::vector<size_t> expected;
    // Sector 5 is the fifth sector of cylinder 4: header, four tracks, the track's block, then
    // four 512-byte sectors.
    const size_t sector = 256 + 4 * 0x1300 + 256 + 4 * 512;
    for (size_t i = sector; i < sector + 512; ++i)
        if (before[i] != 0x5A) expected.push_back(i);
    EXPECT_EQ(Differences(before, after), expected);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Only the file and the link may remain in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 2)
        << "no temporary file is left behind";
    const std::span<const uint8_t> bytes = DiskImageBytes(f.d, 0);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), after);
}

TEST(DiskImage, AFailedRewriteLeavesTheFileAndReportsTheWrite) {
    TempFolder folder;
    fs::create_directory(folder.path / "a");
    const Bytes before = MakeDsk(40, 1);
    WriteFile(folder.path / "a" / "disk.dsk", before);
    Fdc f;
    ASSERT_TRUE(AttachImageFile(f.d, 0, folder.path / "a" / "disk.dsk"));
    EXPECT_EQ(f.sector(1), SectorPattern(0, 0));
    // Renaming the folder leaves the drive's path pointing nowhere, so rewriting the file fails.
    fs::rename(folder.path / "a", folder.path / "b"); // the file's folder is gone

    Reply r = f.writeData(1, 1, Bytes(512, 0x5A));
    // A failed rewrite is reported as abnormal termination with not writable. The file in its
    // moved folder is left byte for byte as it was.
    EXPECT_EQ(r.st0() & 0xC0, 0x40);
    EXPECT_EQ(r.st1(), 0x02); // not writable
    EXPECT_EQ(ReadFile(folder.path / "b" / "disk.dsk"), before);
    // FORMAT with N = 2, nine sectors, gap 0x52 and filler 0xE5. Its IDs follow as C, H, R, N
    // groups of four bytes.
    f.send({0x4D, 0, 2, 9, 0x52, 0xE5});
    Bytes ids;
    for (uint8_t id = 1; id <= 9; ++id) ids.insert(ids.end(), {0, 0, id, 2});
    f.sendData(ids);
    EXPECT_EQ(f.read().st1(), 0x02);
    // The drive still holds the disk as it is on the file.
    f.d.drive[0].changed = true;
    EXPECT_EQ(f.sector(1), SectorPattern(0, 0));
}

TEST(DiskImage, FilesThatCannotBeOpenedLeaveTheDriveEmpty) {
    TempFolder folder;
    const Bytes image = MakeDsk(40, 1);
    WriteFile(folder.path / "disk.dsk", image);
    for (const fs::path& name : {folder.path / "missing.dsk", folder.path}) {
        Fdc f;
        // A good disk goes in first, so the test shows that a failed attach also removes the disk
        // already there.
        ASSERT_TRUE(AttachImageFile(f.d, 0, folder.path / "disk.dsk"));
        EXPECT_FALSE(AttachImageFile(f.d, 0, name)) << name;
        EXPECT_FALSE(Ready(f)) << name;
        EXPECT_TRUE(DiskImageBytes(f.d, 0).empty());
    }
}

// The host's file choice, scripted.
struct FileChooser {
    // Answers are used in order. at() throws if the code asks more often than scripted.
    std::vector<std::string> answers; // "" cancels
    int asked = 0;
    std::string filter, pattern;
    Host host() {
        Host h;
        // The callback reaches the chooser through context, so the chooser must outlive every Host
        // it hands out.
        h.context = this;
        h.chooseFileToOpen = [](void* c, std::string_view filter, std::string_view pattern,
                                std::string& name) {
            FileChooser& self = *static_cast<FileChooser*>(c);
            self.filter = filter, self.pattern = pattern;
            const std::string answer = self.answers.at(self.asked++);
            if (answer.empty()) return false;
            name = answer;
            return true;
        };
        return h;
    }
};

struct Plus3 {
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();
    explicit Plus3(MachineModel model = ModelPlus3) {
        m->iZXModel = m->model = model;
        InstallDiskController(*m);
        reset();
    }
    // A reset stops the motor; the drives are only ready with it running.
    void reset() {
        ResetMachine(*m);
        // Bit 0x08 runs the motor. Setting it after the reset makes the drives able to report
        // ready.
        m->ports.pagingPlus3 = 0x08;
    }
    // SENSE DRIVE STATUS through the ports, as the ROM asks.
    uint8_t st3(uint8_t unit) {
        // The command byte and then the unit go to the data port, and the single ST3 result byte
        // is read back from it.
        PortWrite(*m, 0x3FFD, 0x04);
        PortWrite(*m, 0x3FFD, unit);
        return PortRead(*m, 0x3FFD);
    }
};

TEST(DiskImage, InsertDiskAsksForAFileAndTheControllerReadsItNext) {
    TempFolder folder;
    const fs::path a = folder.path / "a.dsk", b = folder.path / "b.dsk";
    WriteFile(a, MakeDsk(40, 1));
    WriteFile(b, MakeNorm(40));

    Plus3 p;
    FileChooser chooser;
    chooser.answers = {a.string(), "", b.string()};
    const Host host = chooser.host();
    EXPECT_FALSE(p.st3(0) & 0x20);
    ASSERT_TRUE(InsertDisk(*p.m, host, 0));
    EXPECT_EQ(chooser.filter, "Disk Images (*.cpd;*.dsk;*.p3d)");
    EXPECT_EQ(chooser.pattern, "*.cpd;*.dsk;*.p3d");
    // Inserting only records the file. The st3 call below is a command, so it is what reads and
    // recognises the image.
    EXPECT_FALSE(p.m->diskState.drive[0].present); // not read until the next command
    EXPECT_TRUE(p.st3(0) & 0x20);
    EXPECT_EQ(p.m->diskState.drive[0].format, DiskFormat::Dsk);

    EXPECT_FALSE(InsertDisk(*p.m, host, 0)); // cancelled: the disk stays in
    EXPECT_TRUE(p.st3(0) & 0x20);
    EXPECT_EQ(p.m->diskState.drive[0].format, DiskFormat::Dsk);

    EXPECT_FALSE(InsertDisk(*p.m, host, 1)); // no drive B
    // The refusal for drive B came before any question, so only two answers were used.
    EXPECT_EQ(chooser.asked, 2);
    p.m->diskState.bTwoDrives = true;
    EXPECT_TRUE(InsertDisk(*p.m, host, 1));
    EXPECT_TRUE(p.st3(1) & 0x20);
    EXPECT_EQ(p.m->diskState.drive[1].format, DiskFormat::Norm);

    EjectDisk(p.m->diskState, 0);
    EXPECT_FALSE(p.st3(0) & 0x20);
    EXPECT_TRUE(p.st3(1) & 0x20);
    // Closing all disks empties drive 1 as well, which eject left untouched.
    CloseAllDisks(p.m->diskState);
    EXPECT_TRUE(DiskImageBytes(p.m->diskState, 1).empty());

    // Models without the disk controller refuse without asking for a file.
    for (MachineModel model : {Model48K, Model128, ModelPlus2A}) {
        Plus3 other(model);
        FileChooser never;
        EXPECT_FALSE(InsertDisk(*other.m, never.host(), 0)) << ModelName(model);
        EXPECT_EQ(never.asked, 0);
    }
}

TEST(DiskImage, AResetMakesTheControllerReadTheImagesAgain) {
    Plus3 p;
    Bytes image = MakeDsk(40, 1);
    AttachMemoryImage(p.m->diskState, 0, image);
    EXPECT_TRUE(p.st3(0) & 0x20);
    std::memcpy(image.data(), "JUNK", 4); // changed behind the controller's back
    // The controller already accepted the image, so changing its bytes does not alter readiness.
    // Only the reset, which marks the drive changed, makes the next command reread it and reject
    // the bad signature.
    EXPECT_TRUE(p.st3(0) & 0x20);
    p.reset();
    EXPECT_TRUE(p.m->diskState.drive[0].changed);
    EXPECT_FALSE(p.st3(0) & 0x20);
}

} // namespace
} // namespace quib::test
