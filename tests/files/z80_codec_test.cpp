// The run-length scheme of Z80 pages: exact encoding and safe decoding.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "files/z80_codec.h"
#include "machine/page_store.h"

namespace quib {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes compress(const Bytes& page) {
    EXPECT_EQ(page.size(), kPageSize);
    Bytes out;
    CompressPage(page.data(), out);
    return out;
}

Bytes decompress(const Bytes& in, size_t limit = kPageSize) {
    Bytes out(limit, 0x55);
    out.resize(DecompressRuns(in, in.size(), out));
    return out;
}

TEST(Z80Codec, EncodesRunsLoneEdAndLiteralsExactly) {
    // Each case: the start of a page (the rest is filled with 0x01 runs, which
    // encode as ED ED FF 01 ...) and the encoding of that start.
    const struct {
        Bytes start;
        Bytes encoded;
    } cases[] = {
        {{0x10, 0x10, 0x10, 0x10, 0x20}, {0x10, 0x10, 0x10, 0x10, 0x20}},    // run of 4 stays
        {{0x10, 0x10, 0x10, 0x10, 0x10, 0x20}, {0xED, 0xED, 5, 0x10, 0x20}}, // run of 5 packs
        {{0xED, 0xED, 0x20}, {0xED, 0xED, 2, 0xED, 0x20}},                   // two EDs pack
        {{0xED, 0x20}, {0xED, 0x20}},                                        // lone ED
        // The byte after a lone ED goes out as it is, even when a run starts there.
        {{0xED, 0, 0, 0, 0, 0, 0, 0x20}, {0xED, 0x00, 0xED, 0xED, 5, 0x00, 0x20}},
        {{0xED, 0xED, 0xED, 0x20}, {0xED, 0xED, 3, 0xED, 0x20}},
    };
    for (const auto& c : cases) {
        Bytes page(kPageSize, 0x01);
        std::copy(c.start.begin(), c.start.end(), page.begin());
        const Bytes out = compress(page);
        ASSERT_GE(out.size(), c.encoded.size());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + c.encoded.size()), c.encoded)
            << "start " << testing::PrintToString(c.start);
        EXPECT_EQ(decompress(out), page);
    }
}

TEST(Z80Codec, PageOfOneByteIsSixtyFiveRuns) {
    const Bytes out = compress(Bytes(kPageSize, 0x42));
    ASSERT_EQ(out.size(), 260u);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_EQ(Bytes(out.begin() + 4 * i, out.begin() + 4 * i + 4),
                  (Bytes{0xED, 0xED, 0xFF, 0x42}));
    EXPECT_EQ(Bytes(out.end() - 4, out.end()), (Bytes{0xED, 0xED, 0x40, 0x42}));
}

TEST(Z80Codec, LoneEdAtThePageEndEndsTheBlock) {
    Bytes page(kPageSize, 0x00);
    page[kPageSize - 2] = 0x33;
    page[kPageSize - 1] = 0xED;
    const Bytes out = compress(page);
    EXPECT_EQ(Bytes(out.end() - 2, out.end()), (Bytes{0x33, 0xED}));
    EXPECT_EQ(decompress(out), page);
}

TEST(Z80Codec, DecodesEdPairsOnlyAsRuns) {
    EXPECT_EQ(decompress({0xED, 0x00}), (Bytes{0xED, 0x00}));
    EXPECT_EQ(decompress({0xED, 0xED, 0x00, 0x42}), Bytes{});
    EXPECT_EQ(decompress({0x01, 0xED, 0xED, 0x03, 0x42, 0xED}),
              (Bytes{0x01, 0x42, 0x42, 0x42, 0xED}));
}

TEST(Z80Codec, DecodingStopsAtTheOutputEnd) {
    // 100 runs of 255 would be 25500 bytes; the output holds 16384.
    Bytes in;
    for (int i = 0; i < 100; ++i) in.insert(in.end(), {0xED, 0xED, 0xFF, 0x77});
    EXPECT_EQ(decompress(in), Bytes(kPageSize, 0x77));
    // A short output cuts a run in the middle.
    EXPECT_EQ(decompress({0xED, 0xED, 0x10, 0x66}, 5), Bytes(5, 0x66));
}

TEST(Z80Codec, InputPastTheDataReadsAsZeros) {
    const Bytes in = {0x09, 0xED, 0xED}; // a run whose count and byte are missing
    Bytes out(8, 0x55);
    EXPECT_EQ(DecompressRuns(in, 6, out), 2u); // 09, an empty run, a zero
    EXPECT_EQ(out[0], 0x09);
    EXPECT_EQ(out[1], 0x00);
    Bytes longer(8, 0x55);
    EXPECT_EQ(DecompressRuns(Bytes{0x09}, 4, longer), 4u); // 09 00 00 00
    EXPECT_EQ(longer, (Bytes{0x09, 0, 0, 0, 0x55, 0x55, 0x55, 0x55}));
}

TEST(Z80Codec, AnyPageSurvivesTheRoundTrip) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 300; ++trial) {
        // Few distinct values make runs, EDs and ED pairs common.
        const uint8_t values[] = {0xED, 0xED, 0x00, uint8_t(rng()), uint8_t(rng())};
        const unsigned spread = 1 + trial % 5;
        Bytes page(kPageSize);
        size_t i = 0;
        while (i < kPageSize) {
            const uint8_t b = values[rng() % spread];
            for (size_t n = 1 + rng() % (trial % 3 ? 8 : 600); n && i < kPageSize; --n)
                page[i++] = b;
        }
        const Bytes out = compress(page);
        ASSERT_EQ(decompress(out), page) << "trial " << trial;
    }
}

TEST(Z80Codec, WorstCasePageGrowsBeyondItsSize) {
    // ED ED x costs five bytes for three: a page like this does not fit the
    // 16 KB a block of raw data would take, and must still come out whole.
    Bytes page(kPageSize);
    for (size_t i = 0; i < kPageSize; ++i) page[i] = i % 3 < 2 ? 0xED : 0x00;
    const Bytes out = compress(page);
    EXPECT_GT(out.size(), kPageSize + 3);
    EXPECT_LT(out.size(), 0xFFFFu);
    EXPECT_EQ(decompress(out), page);
}

} // namespace
} // namespace quib
