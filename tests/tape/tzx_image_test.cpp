// The TZX image: block sizes, the presence test and the block walk.
#include <gtest/gtest.h>

#include "tape/tzx_image.h"
#include "tests/tape/tape_fixture.h"

namespace quib::test {
namespace {

// Each case holds one block that starts at offset 0, and its expected size is the fixed header
// plus the length its fields give. For example, the standard block's bytes 3 and 4 hold 0x0013,
// which is 19, so its size is 5 + 19 = 24.
TEST(TzxImage, BlockSizesFollowEachBlocksLengthFields) {
    const struct {
        const char* what;
        Bytes block;
        uint64_t size;
    } cases[] = {
        {"standard speed", {0x10, 0xE8, 0x03, 0x13, 0x00}, 5 + 19},
        {"turbo speed, 24-bit length at body 15",
         {0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x02, 0x03},
         19 + 0x030201},
        {"pure tone", {0x12}, 5},
        {"pulse sequence of 3", {0x13, 3}, 2 + 6},
        {"pure data", {0x14, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x00, 0x01}, 11 + 0x010010},
        {"direct recording", {0x15, 0, 0, 0, 0, 0, 0x05, 0x00, 0x00}, 9 + 5},
        {"pause", {0x20}, 3},
        {"group start named 4", {0x21, 4}, 2 + 4},
        {"group end", {0x22}, 1},
        {"jump", {0x23}, 3},
        {"loop start", {0x24}, 3},
        {"loop end", {0x25}, 1},
        {"call sequence of 2", {0x26, 2, 0}, 3 + 4},
        {"return", {0x27}, 1},
        {"select block", {0x28, 0x10, 0x00}, 3 + 16},
        {"text", {0x30, 7}, 2 + 7},
        {"message shown 5 s, 20 characters", {0x31, 5, 20}, 23},
        {"archive info", {0x32, 0x20, 0x01}, 3 + 0x120},
        {"hardware type, 2 entries", {0x33, 2}, 2 + 6},
        {"emulation info", {0x34}, 9},
        {"custom info: only the low three bytes of the length",
         {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x00, 0x00, 0x7F},
         21 + 4},
        {"snapshot of 49179 bytes", {0x40, 0, 0x1B, 0xC0, 0x00}, 49184},
        {"glue, also the file header", {0x5A}, 10},
        {"not a block", {0x00}, 1},
        {"unassigned 0x4B with a 32-bit length", {0x4B, 0x10, 0, 0, 0}, 0x10 + 5},
        {"CSW recording", {0x18, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFull + 5},
        {"stop in 48K mode", {0x2A, 0, 0, 0, 0}, 5},
        {"fields past the end read 0", {0x10}, 5},
    };
    // Position 0 is passed, so every length field is read relative to the block's own first byte.
    for (const auto& c : cases) EXPECT_EQ(TzxBlockSize(c.block, 0), c.size) << c.what;
}

TEST(TzxImage, PresentOnlyWhenTheDataBeginsWithTheSignature) {
    TzxImage tzx;
    // A fresh image has the empty length, and with no signature it is not present.
    EXPECT_EQ(tzx.length(), kEmptyTzxLength);
    EXPECT_FALSE(TzxPresent(tzx));

    // The version is not looked at.
    SetTzxBytes(tzx, Bytes{'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 9, 99});
    EXPECT_TRUE(TzxPresent(tzx));
    // Six bytes are shorter than the signature, so the image is not present, even though the bytes
    // it does hold match.
    SetTzxBytes(tzx, Bytes{'Z', 'X', 'T', 'a', 'p', 'e'});
    EXPECT_FALSE(TzxPresent(tzx));
    // Only the seventh byte differs, and that is enough to fail the test.
    SetTzxBytes(tzx, Bytes{'Z', 'X', 'T', 'a', 'p', 'e', '?', 0x1A, 1, 20});
    EXPECT_FALSE(TzxPresent(tzx));

    SetTzxBytes(tzx, TzxFile().tone(100, 2).bytes);
    // Emptying an image that held a tape brings back the fresh state: not present, the empty
    // length, and no blocks.
    EmptyTzx(tzx);
    EXPECT_FALSE(TzxPresent(tzx));
    EXPECT_EQ(tzx.length(), kEmptyTzxLength);
    EXPECT_TRUE(TzxBlocks(tzx).empty());
}

TEST(TzxImage, TheWalkListsTheBlocksAfterTheHeaderAndStopsAtOneThatDoesNotFit) {
    TzxFile file;
    file.text("hi").standard({0xFF, 1, 2}, 1000).tone(2168, 10);
    TzxImage tzx;
    SetTzxBytes(tzx, file.bytes);
    std::vector<TzxBlock> blocks = TzxBlocks(tzx);
    ASSERT_EQ(blocks.size(), 3u);
    // The 10-byte file header comes before the first block. The text block "hi" takes 1 id byte +
    // 1 length byte + 2 characters = 4 bytes, so the next block starts at 10 + 4 = 14.
    EXPECT_EQ(blocks[0].position, 10u);
    EXPECT_EQ(blocks[0].id, 0x30);
    EXPECT_EQ(blocks[0].size, 4u);
    EXPECT_EQ(blocks[1].position, 14u);
    // A standard block has a 5-byte header plus its 3 data bytes, which makes 8.
    EXPECT_EQ(blocks[1].size, 8u);
    // The data span holds only the block's payload, without its header.
    const std::span<const uint8_t> data = TzxBlockData(tzx, blocks[1]);
    EXPECT_EQ(Bytes(data.begin(), data.end()), (Bytes{0xFF, 1, 2}));
    EXPECT_TRUE(TzxIsDataBlock(blocks[1].id));
    EXPECT_FALSE(TzxIsDataBlock(blocks[2].id));
    // A tone block carries no data bytes, so its span is empty.
    EXPECT_TRUE(TzxBlockData(tzx, blocks[2]).empty());

    // A block claiming more than the file holds ends the walk.
    file.standard({0xFF, 1, 2, 3});
    // The appended block claims 5 + 4 = 9 bytes but only 8 remain, so the walk still ends after
    // the first three blocks.
    file.bytes.resize(file.bytes.size() - 1);
    SetTzxBytes(tzx, file.bytes);
    EXPECT_EQ(TzxBlocks(tzx).size(), 3u);
}

TEST(TzxImage, BrokenCorpusFilesWalkWithoutReadingOutside) {
    const struct {
        const char* file;
        size_t blocks;
    } cases[] = {
        {"robustness/invalid.tzx", 0},              // a block whose length is missing
        {"robustness/invalid-hardwareinfo.tzx", 0}, // a hardware entry cut off
        {"robustness/invalid-archiveinfo.tzx", 1},  // consistent outside, wrong inside
        {"robustness/loop.tzx", 2},
        {"robustness/jump.tzx", 3},
        {"software/squares-demo.tzx", 198},
    };
    // Each damaged file still starts with the signature, and its walk must stop at exactly the
    // listed number of blocks.
    for (const auto& c : cases) {
        TzxImage tzx;
        SetTzxBytes(tzx, readCorpus(c.file));
        EXPECT_TRUE(TzxPresent(tzx)) << c.file;
        EXPECT_EQ(TzxBlocks(tzx).size(), c.blocks) << c.file;
    }
}

} // namespace
} // namespace quib::test
