/*
 * Tests opening a one-file ZIP archive in two steps. ZipProbe reads the first local header for the
 * name and uncompressed size, and ZipExtract fills a buffer of exactly that size. Archives are
 * built with AppendEntry from recipes and then damaged byte by byte. Each case checks the bytes
 * extracted and the single notice NoticeLog captured. A Settings object passed between calls
 * carries the switch that silences the multi-entry warning.
 */
#include "files/zip_archive.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/files/notice_log.h"
#include "tests/files/zip_fixture.h"

namespace quib {
namespace {

using test::AppendEntry;
using test::NoticeLog;
using test::ZipEntryRecipe;

// Notices are compared as whole strings against log.only(), so these must match ZipExtract's text
// exactly.
constexpr const char* kInvalidZip = "ERROR: Invalid ZIP file.";
constexpr const char* kFormat = "ERROR: Invalid compressed data--Format violated.";
constexpr const char* kCrc = "ERROR: Invalid compressed data--CRC error.";
constexpr const char* kLength = "ERROR: Invalid compressed data--Length error.";
constexpr const char* kMismatch = "ERROR: Invalid compressed data--Length mismatch.";
constexpr const char* kTwoEntries = "WARNING: ZIP file contains more than one entry.";

ZipEntryRecipe Recipe(std::string name, std::vector<uint8_t> content) {
    ZipEntryRecipe e;
    e.name = std::move(name);
    e.content = std::move(content);
    return e;
}

// The result of one open: `bytes` holds exactly the probed uncompressed size, and `notices` holds
// the one logged message, or is empty.
struct Opened {
    bool probed = false;
    bool extracted = false;
    std::string name;
    std::vector<uint8_t> bytes;
    std::string notices;
};

// What the open of an archive does: probe, size the destination from the
// probe (plus the zero tail), extract.
Opened Open(const std::vector<uint8_t>& zip, Settings& settings) {
    NoticeLog log;
    Opened result;
    const ZipEntryInfo info = ZipProbe(log.host(), zip);
    result.probed = info.found;
    result.name = info.name;
    if (info.found) {
        // ZipExtract gets only a span of the probed size, and the resize afterwards drops the
        // 32768 zero bytes behind it. A header that misstates the size therefore shows as an
        // error, not as extra output.
        std::vector<uint8_t> buffer(size_t(info.uncompressedSize) + 32768, 0);
        result.extracted =
            ZipExtract(log.host(), settings, zip, std::span(buffer).first(info.uncompressedSize));
        buffer.resize(info.uncompressedSize);
        result.bytes = buffer;
    }
    result.notices = log.only();
    return result;
}

Opened Open(const std::vector<uint8_t>& zip) {
    Settings settings;
    return Open(zip, settings);
}

TEST(ZipExtract, EachKindOfArchiveGivesItsMessage) {
    const std::vector<uint8_t> content = test::SampleContent(3000);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> build;
        bool ok;
        const char* notice;
    };
    // Every builder starts from the same 3000-byte content, applies its edit and appends the
    // entry. Each case that succeeds must come out named GAME.Z80 with that content.
    const auto entry = [&](std::function<void(ZipEntryRecipe&)> edit) {
        return [&content, edit](std::vector<uint8_t>& zip) {
            ZipEntryRecipe e;
            e.content = content;
            edit(e);
            AppendEntry(zip, e);
        };
    };
    const Case cases[] = {
        {"stored", entry([](ZipEntryRecipe& e) { e.method = 0; }), true, ""},
        {"deflated", entry([](ZipEntryRecipe&) {}), true, ""},
        {"deflated with extra field", entry([](ZipEntryRecipe& e) { e.extra.assign(40, 0xAB); }),
         true, ""},
        {"deflated with data descriptor", entry([](ZipEntryRecipe& e) { e.descriptor = true; }),
         true, ""},
        {"stored with data descriptor",
         entry([](ZipEntryRecipe& e) { e.method = 0, e.descriptor = true; }), true, ""},
        // The destination is sized from the local header, which says 0.
        {"data descriptor, zero sizes in the header",
         entry([](ZipEntryRecipe& e) { e.descriptor = true, e.zeroHeaderSizes = true; }), false,
         kCrc},
        {"second entry follows",
         [&](std::vector<uint8_t>& zip) {
             entry([](ZipEntryRecipe&) {})(zip);
             ZipEntryRecipe second;
             second.name = "OTHER.TAP";
             second.content = {1, 2, 3};
             AppendEntry(zip, second);
         },
         true, kTwoEntries},
        {"second entry after a descriptor",
         [&](std::vector<uint8_t>& zip) {
             entry([](ZipEntryRecipe& e) { e.descriptor = true; })(zip);
             AppendEntry(zip, ZipEntryRecipe{});
         },
         true, kTwoEntries},
        {"self-extractor stub within 4096 bytes",
         [&](std::vector<uint8_t>& zip) {
             zip.assign(4000, 0x90);
             entry([](ZipEntryRecipe&) {})(zip);
         },
         true, ""},
        {"self-extractor stub beyond 4096 bytes",
         [&](std::vector<uint8_t>& zip) {
             zip.assign(4093, 0x90); // the signature would end at byte 4097
             entry([](ZipEntryRecipe&) {})(zip);
         },
         false, kInvalidZip},
        {"no signature", [](std::vector<uint8_t>& zip) { zip.assign(100, 'P'); }, false,
         kInvalidZip},
        {"header cut short",
         [](std::vector<uint8_t>& zip) {
             // Only the signature is written, and 29 bytes is one short of the 30-byte fixed local
             // header.
             test::PutLe(zip, 0x04034B50, 4);
             zip.resize(29);
         },
         false, kInvalidZip},
        {"bzip2 method", entry([](ZipEntryRecipe& e) { e.method = 12; }), false,
         "ERROR: Unsupported compression method."},
        {"encrypted", entry([](ZipEntryRecipe& e) { e.flags = 1; }), false,
         "ERROR: Encryption is not supported."},
        {"stored, sizes differ",
         [&](std::vector<uint8_t>& zip) {
             entry([](ZipEntryRecipe& e) { e.method = 0; })(zip);
             // Offset 18 is the compressed size, so the stored entry's two sizes no longer agree.
             zip[18] ^= 1; // compressed size
         },
         false, kMismatch},
        {"stored data cut off",
         [&](std::vector<uint8_t>& zip) {
             entry([](ZipEntryRecipe& e) { e.method = 0; })(zip);
             zip.resize(zip.size() - 10);
         },
         false, kCrc},
        {"descriptor cut off",
         [&](std::vector<uint8_t>& zip) {
             entry([](ZipEntryRecipe& e) { e.descriptor = true; })(zip);
             zip.resize(zip.size() - 1);
         },
         false, "ERROR: ZIP file ended prematurely."},
        {"deflate stream cut off",
         [&](std::vector<uint8_t>& zip) {
             entry([](ZipEntryRecipe&) {})(zip);
             zip.resize(zip.size() - 20);
         },
         false, kFormat},
        {"reserved block type",
         [&](std::vector<uint8_t>& zip) {
             entry([](ZipEntryRecipe&) {})(zip);
             // The data starts at 38: the 30-byte header plus the 8-byte name GAME.Z80.
             zip[30 + 8] = 0xFF; // first stream byte: final block of type 3
         },
         false, kFormat},
        {"CRC field wrong",
         [&](std::vector<uint8_t>& zip) {
             entry([](ZipEntryRecipe&) {})(zip);
             // Offset 14 is the CRC, and flipping bit 7 of its first byte leaves the data valid
             // but the checksum wrong.
             zip[14] ^= 0x80;
         },
         false, kCrc},
        {"header says one byte more",
         [&](std::vector<uint8_t>& zip) {
             entry([](ZipEntryRecipe&) {})(zip);
             zip[22] += 1; // uncompressed size 3001: the output stops one short
         },
         false, kLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> zip;
        c.build(zip);
        const Opened o = Open(zip);
        EXPECT_EQ(o.extracted, c.ok);
        EXPECT_EQ(o.notices, c.notice);
        if (c.ok) {
            EXPECT_EQ(o.name, "GAME.Z80");
            EXPECT_EQ(o.bytes, content);
        }
    }
}

TEST(ZipExtract, EveryCorruptByteOfADeflatedEntryFailsWithACompressedDataMessage) {
    std::vector<uint8_t> zip;
    ZipEntryRecipe e;
    e.content = test::SampleContent(2000, 7);
    // AppendEntry returns where the entry's data starts. Every data byte is inverted in turn while
    // the headers stay intact, so probing still succeeds each time.
    const size_t dataStart = AppendEntry(zip, e);
    const size_t dataEnd = zip.size();
    for (size_t i = dataStart; i < dataEnd; ++i) {
        SCOPED_TRACE(i);
        std::vector<uint8_t> bad = zip;
        bad[i] ^= 0xFF;
        const Opened o = Open(bad);
        EXPECT_TRUE(o.probed);
        EXPECT_FALSE(o.extracted);
        EXPECT_TRUE(o.notices == kFormat || o.notices == kCrc || o.notices == kLength) << o.notices;
    }
}

TEST(ZipExtract, MultiEntryWarningCanBeSwitchedOff) {
    std::vector<uint8_t> zip;
    AppendEntry(zip, Recipe("GAME.Z80", {9, 8, 7}));
    AppendEntry(zip, Recipe("B.TAP", {1}));
    Settings settings;

    NoticeLog log;
    // The log answers the warning with its tick set, which clears bWarnOnMultiFileZIPs. The second
    // open, with the same settings, then logs nothing.
    log.tick = true; // "Do not display this message again"
    std::vector<uint8_t> out(3);
    EXPECT_TRUE(ZipExtract(log.host(), settings, zip, out));
    EXPECT_EQ(log.only(), kTwoEntries);
    EXPECT_EQ(settings.bWarnOnMultiFileZIPs, 0);

    const Opened again = Open(zip, settings);
    EXPECT_TRUE(again.extracted);
    EXPECT_EQ(again.notices, "");
    EXPECT_EQ(again.bytes, (std::vector<uint8_t>{9, 8, 7}));
}

TEST(ZipProbe, NameIsBoundedAndConvertedFromTheOemCodePage) {
    struct Case {
        const char* what;
        std::string stored;
        uint16_t flags;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", "GAME.Z80", 0, "GAME.Z80"},
        {"code page 437", "J\x81RGEN\x8E.TAP", 0, "J\xC3\xBCRGEN\xC3\x84.TAP"},
        {"UTF-8 flag", "J\xC3\xBC.TAP", 0x800, "J\xC3\xBC.TAP"},
        {"259 bytes kept", std::string(300, 'A'), 0, std::string(259, 'A')},
        {"stops at a zero byte", std::string("A.SNA\0.TXT", 10), 0, "A.SNA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> zip;
        ZipEntryRecipe e = Recipe(c.stored, {1, 2});
        e.flags = c.flags;
        AppendEntry(zip, e);
        NoticeLog log;
        const ZipEntryInfo info = ZipProbe(log.host(), zip);
        EXPECT_TRUE(info.found);
        EXPECT_EQ(info.name, c.expected);
        EXPECT_EQ(info.uncompressedSize, 2u);
        EXPECT_EQ(log.only(), "");
    }
}

TEST(ZipProbe, NameLengthBeyondTheArchiveIsCut) {
    std::vector<uint8_t> zip;
    ZipEntryRecipe e = Recipe("AB", {});
    e.method = 0;
    AppendEntry(zip, e);
    // Offsets 26-27 are the name length. Cutting the file to 31 bytes leaves a single name byte
    // after the 30-byte header.
    zip[26] = 0xFF, zip[27] = 0xFF; // name length 65535, extra field 0
    zip.resize(31);                 // one name byte left
    NoticeLog log;
    const ZipEntryInfo info = ZipProbe(log.host(), zip);
    EXPECT_TRUE(info.found);
    EXPECT_EQ(info.name, "A");
    Settings settings;
    std::vector<uint8_t> out;
    // Name and extra field reach past the end: the (empty) data starts there.
    EXPECT_TRUE(ZipExtract(log.host(), settings, zip, out));
    EXPECT_EQ(log.only(), "");
}

} // namespace
} // namespace quib
