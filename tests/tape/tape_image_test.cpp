// The TAP tape: the built-in default, block walking, reading, appending, the stored record.
#include <gtest/gtest.h>

#include <vector>

#include "machine/machine_state.h"
#include "tape/tape_image.h"
#include "tests/tape/tape_fixture.h"

namespace quib::test {
namespace {

TEST(DefaultTape, HoldsTheProgramThatSaysNoTapeIsLoaded) {
    // Header: length 19, flag 0, program, "DEFAULT   ", 40 bytes, line 10, 40, checksum.
    Bytes expected = {0x13, 0x00, 0x00, 0x00, 'D',  'E',  'F',  'A',  'U',  'L', 'T',
                      ' ',  ' ',  ' ',  0x28, 0x00, 0x0A, 0x00, 0x28, 0x00, 0x61};
    // Data: length 42, flag 0xFF, line 10 (high byte first), length 36, PRINT "...", ENTER.
    append(expected, {0x2A, 0x00, 0xFF, 0x00, 0x0A, 0x24, 0x00, 0xF5, '"'});
    for (char c : std::string("DISK CAN'T BOOT / NO TAPE LOADED")) expected.push_back(uint8_t(c));
    append(expected, {'"', 0x0D, 0x3C});

    const auto& tape = DefaultTape();
    EXPECT_EQ(Bytes(tape.begin(), tape.end()), expected);

    // A machine starts with it in the deck, rewound and not counted as loaded.
    MachineState m;
    EXPECT_TRUE(IsDefaultTape(m.tape.tap));
    EXPECT_EQ(Bytes(m.tape.tap.data().begin(), m.tape.tap.data().end()), expected);
    EXPECT_EQ(m.tape.tap.position, 0u);
    EXPECT_EQ(m.tape.tap.remaining, 0u);
    EXPECT_FALSE(m.tape.tapeLoaded);
}

TEST(DefaultTape, IsRecognisedByLengthAndName) {
    TapeImage t;
    ResetToDefaultTape(t);
    EXPECT_TRUE(IsDefaultTape(t));

    Bytes renamed(DefaultTape().begin(), DefaultTape().end());
    renamed[4] = 'd';
    SetTapeBytes(t, renamed);
    EXPECT_FALSE(IsDefaultTape(t));

    Bytes longer(DefaultTape().begin(), DefaultTape().end());
    longer.push_back(0);
    SetTapeBytes(t, longer);
    EXPECT_FALSE(IsDefaultTape(t));
}

// Takes the next block the way the LOAD trap does and reads `count` bytes of
// it, the last of them as the loader's last.
Bytes loadBlock(TapeImage& t, size_t count) {
    AdvanceToNextBlock(t);
    Bytes out;
    for (size_t i = 0; i < count && t.remaining; ++i)
        out.push_back(ReadTapeByte(t, i + 1 == count));
    return out;
}

TEST(TapeImage, BlocksComeInOrderSkippingEmptyOnesAndStartingOver) {
    const struct {
        const char* what;
        Bytes tap;
        std::vector<Bytes> loads; // each load asks for 3 bytes
    } cases[] = {
        {"two blocks, then the first again",
         {2, 0, 0xA1, 0xA2, 3, 0, 0xB1, 0xB2, 0xB3},
         {{0xA1, 0xA2}, {0xB1, 0xB2, 0xB3}, {0xA1, 0xA2}}},
        {"an empty first block is skipped, also after a rewind",
         {0, 0, 1, 0, 0xC1, 0, 0},
         {{0xC1}, {0xC1}}},
        {"a load that wants less skips the rest of the block",
         {5, 0, 1, 2, 3, 4, 5, 1, 0, 9},
         {{1, 2, 3}, {9}, {1, 2, 3}}},
        {"a tape of 0 bytes has no block", {}, {{}, {}}},
        {"a tape of empty blocks has no block", {0, 0, 0, 0}, {{}}},
        {"a block cut short stops at the end of the data",
         {0, 0, 0x00, 0xFF, 7, 8},
         {{7, 8}, {7, 8}}},
    };
    for (const auto& c : cases) {
        TapeImage t;
        SetTapeBytes(t, c.tap);
        for (size_t i = 0; i < c.loads.size(); ++i)
            EXPECT_EQ(loadBlock(t, 3), c.loads[i]) << c.what << ", load " << i;
    }
}

TEST(TapeImage, ReadingTheLastByteOfTheTapeRewindsIt) {
    TapeImage t;
    SetTapeBytes(t, Bytes{2, 0, 0x11, 0x22});
    AdvanceToNextBlock(t);
    EXPECT_EQ(t.position, 2u);
    EXPECT_EQ(t.remaining, 2u);
    EXPECT_EQ(ReadTapeByte(t, false), 0x11);
    EXPECT_EQ(t.position, 3u);
    EXPECT_EQ(t.remaining, 1u);
    EXPECT_EQ(ReadTapeByte(t, false), 0x22);
    EXPECT_EQ(t.position, 0u);
    EXPECT_EQ(t.remaining, 0u);
    // Nothing left of the block: nothing is read and nothing moves.
    EXPECT_EQ(ReadTapeByte(t, false), 0);
    EXPECT_EQ(t.position, 0u);
}

TEST(TapeImage, AppendedBlocksCarryFlagPayloadAndChecksum) {
    TapeImage t;
    SetTapeBytes(t, Bytes{});
    AppendTapeBlock(t, 0x00, Bytes{0x03, 'x'});
    AppendTapeBlock(t, 0xFF, Bytes{});
    EXPECT_EQ(Bytes(t.data().begin(), t.data().end()),
              (Bytes{4, 0, 0x00, 0x03, 'x', 0x03 ^ 'x', 2, 0, 0xFF, 0xFF}));
    // The zero bytes behind the data are kept.
    const std::span<const uint8_t> all = t.bytes.withSlack();
    ASSERT_EQ(all.size(), t.length() + kBufferSlack);
    EXPECT_TRUE(std::all_of(all.begin() + t.length(), all.end(), [](uint8_t b) { return !b; }));

    // A 16-bit length field holds at most 65533 payload bytes.
    AppendTapeBlock(t, 0xFF, Bytes(65535, 1));
    const std::vector<TapBlock> blocks = TapBlocks(t);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[2].length, 0xFFFF);
    EXPECT_EQ(blocks[2].held, 0xFFFFu);
    EXPECT_EQ(t.length(), 10u + 2 + 0xFFFF);
}

TEST(TapeImage, TheStoredRecordKeepsThePlaceInTheTape) {
    TapeImage t;
    SetTapeBytes(t, Bytes{3, 0, 1, 2, 3});
    AdvanceToNextBlock(t);
    ReadTapeByte(t, false);
    const Bytes record = TapeRecord(t);
    EXPECT_EQ(record, (Bytes{3, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 3, 0, 1, 2, 3}));

    TapeImage back;
    ASSERT_TRUE(SetTapeRecord(back, record));
    EXPECT_EQ(back.position, 3u);
    EXPECT_EQ(back.remaining, 2u);
    EXPECT_EQ(ReadTapeByte(back, false), 2);

    // A length beyond the bytes present is cut to them; a cut header is refused.
    Bytes lying = record;
    lying[8] = 200;
    ASSERT_TRUE(SetTapeRecord(back, lying));
    EXPECT_EQ(back.length(), 5u);
    EXPECT_FALSE(SetTapeRecord(back, Bytes(11, 0)));
    EXPECT_EQ(back.length(), 5u);
}

TEST(TapeImage, TheBlockListShowsEveryBlockAndWhatIsPresentOfIt) {
    TapeImage t;
    SetTapeBytes(t, Bytes{0, 0, 2, 0, 0xFF, 0x42, 9, 0, 1, 2});
    const std::vector<TapBlock> blocks = TapBlocks(t);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].offset, 0u);
    EXPECT_EQ(blocks[0].length, 0);
    EXPECT_EQ(blocks[1].offset, 2u);
    EXPECT_EQ(blocks[1].length, 2);
    EXPECT_EQ(Bytes(TapBlockBytes(t, blocks[1]).begin(), TapBlockBytes(t, blocks[1]).end()),
              (Bytes{0xFF, 0x42}));
    EXPECT_EQ(blocks[2].length, 9);
    EXPECT_EQ(blocks[2].held, 2u);
}

} // namespace
} // namespace quib::test
