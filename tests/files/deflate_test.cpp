/*
 * Checks DeflateBlock and InflateRecord on records with a 12-byte header of three little-endian
 * fields: the data offset (12), the CRC-32 of the input, and a third field that DeflateBlock fills
 * with the compressed length but that the container stores as the input length. Record() builds
 * the container form, and the other tests decompress it through InflateRecord. Each test collects
 * notices through a NoticeLog and expects only() to give "" when nothing went wrong, or the exact
 * message otherwise.
 */
#include "files/deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>

#include "files/zip_archive.h"
#include "tests/files/notice_log.h"
#include "tests/files/zip_fixture.h"

namespace quib {
namespace {

using test::NoticeLog;

// Reads four bytes little-endian at `at`; the top byte is widened to uint32_t before shifting so
// bit 31 does not overflow int. Bytes 0C 00 00 00 give 12. Needs at + 3 inside the record.
uint32_t Field(const std::vector<uint8_t>& record, size_t at) {
    return uint32_t(record[at] | record[at + 1] << 8 | record[at + 2] << 16) |
           uint32_t(record[at + 3]) << 24;
}

// A record as the container stores it: the third field becomes the input length.
std::vector<uint8_t> Record(const Host& host, const std::vector<uint8_t>& input, int level) {
    std::vector<uint8_t> record(DeflateCapacity(input.size()));
    const size_t used = DeflateBlock(host, input, record, level);
    // Checked before the third field is overwritten, while it still holds the compressed length.
    EXPECT_EQ(used, kRecordHeaderSize + Field(record, 8));
    record.resize(used);
    // Stores the input size little-endian, e.g. 70000 = 0x00011170 becomes 70 11 01 00.
    for (int i = 0; i < 4; ++i) record[8 + i] = uint8_t(input.size() >> (8 * i));
    return record;
}

TEST(DeflateBlock, ZeroBankGivesASmallRecordThatInflatesBack) {
    NoticeLog log;
    const std::vector<uint8_t> zeros(16384, 0);
    std::vector<uint8_t> record(DeflateCapacity(zeros.size()));
    // For 16384 bytes the capacity is 49164, which is 3 × 16384 plus 12.
    EXPECT_EQ(record.size(), 49164u);
    const size_t used = DeflateBlock(log.host(), zeros, record, 3);
    EXPECT_GT(used, 12u);
    EXPECT_LT(used, 128u); // a few dozen bytes
    EXPECT_EQ(Field(record, 0), 12u);
    EXPECT_EQ(Field(record, 4), test::Crc32(zeros));
    EXPECT_EQ(Field(record, 8), used - 12);

    // Filled with 0xAA so that matching the zeros proves every byte was written by the inflate.
    std::vector<uint8_t> back(16384, 0xAA);
    record.resize(used);
    // Same rewrite Record() does: the third field must hold the input length before InflateRecord
    // will accept it.
    for (int i = 0; i < 4; ++i) record[8 + i] = uint8_t(16384 >> (8 * i));
    EXPECT_TRUE(InflateRecord(log.host(), record, back));
    EXPECT_EQ(back, zeros);
    EXPECT_EQ(log.only(), "");
}

TEST(DeflateBlock, EveryLevelReadsBackIdentically) {
    NoticeLog log;
    const std::vector<uint8_t> input = test::SampleContent(70000, 3);
    size_t level1Size = 0, level9Size = 0;
    for (int level = 1; level <= 9; ++level) {
        SCOPED_TRACE(level);
        const std::vector<uint8_t> record = Record(log.host(), input, level);
        (level == 1 ? level1Size : level9Size) = record.size();
        std::vector<uint8_t> back(input.size());
        EXPECT_TRUE(InflateRecord(log.host(), record, back));
        EXPECT_EQ(back, input);
    }
    EXPECT_LE(level9Size, level1Size);
    EXPECT_EQ(log.only(), "");
}

TEST(DeflateBlock, IncompressibleInputFitsTheCapacity) {
    NoticeLog log;
    std::vector<uint8_t> noise(200000);
    uint32_t s = 99;
    // Linear congruential noise keeping the top byte; the record comes out larger than the input,
    // showing the capacity covers expansion.
    for (uint8_t& b : noise) s = s * 1664525u + 1013904223u, b = uint8_t(s >> 24);
    const std::vector<uint8_t> record = Record(log.host(), noise, 9);
    EXPECT_GT(record.size(), noise.size());
    std::vector<uint8_t> back(noise.size());
    EXPECT_TRUE(InflateRecord(log.host(), record, back));
    EXPECT_EQ(back, noise);
    EXPECT_EQ(log.only(), "");
}

TEST(DeflateBlock, TooSmallABufferIsReported) {
    NoticeLog log;
    const std::vector<uint8_t> input = test::SampleContent(5000);
    std::vector<uint8_t> record(100);
    // A buffer too small gives 0 bytes used and a single notice.
    EXPECT_EQ(DeflateBlock(log.host(), input, record, 6), 0u);
    EXPECT_EQ(log.only(), "output buffer too small for in-memory compression");
}

TEST(InflateRecord, ChecksGiveTheirMessages) {
    NoticeLog quiet;
    const std::vector<uint8_t> input = test::SampleContent(16384, 5);
    const std::vector<uint8_t> good = Record(quiet.host(), input, 3);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> edit;
        size_t destination;
        bool ok;
        const char* notice;
        size_t intact; // leading bytes that must arrive unchanged
    };
    // Each case edits a copy of the good record; `intact` counts the leading output bytes that
    // must equal the input even when the call fails.
    const Case cases[] = {
        {"intact", [](std::vector<uint8_t>&) {}, 16384, true, "", 16384},
        {"CRC field wrong", [](std::vector<uint8_t>& r) { r[4] ^= 1; }, 16384, false,
         "ERROR: Invalid compressed data--CRC error.", 16384},
        {"length field wrong", [](std::vector<uint8_t>& r) { r[8] ^= 1; }, 16384, false,
         "ERROR: Invalid compressed data--Length error.", 16384},
        // Output beyond the destination is counted, not written; the CRC
        // covers what was written.
        {"destination smaller", [](std::vector<uint8_t>&) {}, 1000, false,
         "ERROR: Invalid compressed data--CRC error.", 1000},
        {"stream cut off", [](std::vector<uint8_t>& r) { r.resize(r.size() / 2); }, 16384, false,
         "ERROR: Invalid compressed data--Format violated.", 0},
        {"garbage stream", [](std::vector<uint8_t>& r) { r[12] = 0xFF; }, 16384, false,
         "ERROR: Invalid compressed data--Format violated.", 0},
        {"offset past the record",
         [](std::vector<uint8_t>& r) { r[0] = 0xFF, r[1] = 0xFF, r[2] = 0xFF, r[3] = 0xFF; }, 16384,
         false, "ERROR: Invalid compressed data--Format violated.", 0},
        {"record of 3 bytes", [](std::vector<uint8_t>& r) { r.resize(3); }, 16384, false,
         "ERROR: Invalid compressed data--Format violated.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> record = good;
        c.edit(record);
        // The destination sits inside a larger buffer whose tail must stay untouched.
        std::vector<uint8_t> buffer(c.destination + 64, 0x5A);
        NoticeLog log;
        // first() hands InflateRecord only the destination, so a smaller destination forces the
        // counted-but-unwritten path.
        const bool ok = InflateRecord(log.host(), record, std::span(buffer).first(c.destination));
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(log.only(), c.notice);
        EXPECT_TRUE(std::equal(input.begin(), input.begin() + c.intact, buffer.begin()));
        EXPECT_EQ(std::count(buffer.end() - 64, buffer.end(), 0x5A), 64);
    }
}

} // namespace
} // namespace quib
