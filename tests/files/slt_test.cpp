// SLT files: the level table behind a Z80 file, and level data decoded into memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/slt.h"
#include "files/sna.h"
#include "files/z80_snapshot.h"
#include "tape/rom_traps.h"
#include "tests/files/snapshot_fixture.h"

namespace quib::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct Entry {
    uint16_t type, level;
    uint32_t length;
};

// A version-2 48K file with one small block, then "SLT", the table and `data`.
constexpr size_t kSltTag = 62;
Bytes sltFile(const std::vector<Entry>& table, const Bytes& data, bool closeTable = true) {
    Bytes f(kSltTag + 3, 0); // the headers, a block, the closing block header, "SLT"
    f[30] = 23;
    f[55] = 1, f[57] = 8; // one byte for bank 5
    f[kSltTag] = 'S', f[kSltTag + 1] = 'L', f[kSltTag + 2] = 'T';
    auto put = [&](uint64_t v, int n) {
        for (int i = 0; i < n; ++i) f.push_back(uint8_t(v >> (8 * i)));
    };
    for (const Entry& e : table) put(e.type, 2), put(e.level, 2), put(e.length, 4);
    if (closeTable) put(0, 8);
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

Bytes level(const MachineState& m, uint8_t number) {
    const auto data = FindSltLevel(m.sltLevels, number);
    return Bytes(data.begin(), data.end());
}

TEST(Slt, TableFindsEachLevelsData) {
    const Bytes data = {1, 1, 1, 3, 3, 3, 3, 2, 2};
    const Bytes f = sltFile({{1, 1, 3}, {1, 3, 4}, {0x0101, 0x0202, 2}}, data);
    auto m = PoweredOn(Model48K);
    LoadZ80(*m, f);
    ASSERT_TRUE(m->sltLevels.present);
    EXPECT_EQ(m->sltLevels.entries.size(), 3u);
    EXPECT_EQ(level(*m, 1), (Bytes{1, 1, 1}));
    EXPECT_EQ(level(*m, 3), (Bytes{3, 3, 3, 3}));
    EXPECT_EQ(level(*m, 2), (Bytes{2, 2})) << "only the low bytes of type and level count";
    EXPECT_EQ(level(*m, 4), Bytes{});
}

TEST(Slt, OnlyTheFirstMatchCounts) {
    const Bytes f = sltFile({{2, 5, 2}, {1, 5, 0}, {1, 5, 3}}, {9, 9, 7, 7, 7});
    auto m = PoweredOn(Model48K);
    LoadZ80(*m, f);
    EXPECT_EQ(level(*m, 5), Bytes{}) << "the first level-5 data entry is empty";
}

TEST(Slt, TableOrDataRunningOffTheFileStops) {
    {
        // No closing entry: the table ends with the file.
        const Bytes f = sltFile({{1, 1, 100}, {1, 2, 100}}, {}, false);
        auto m = PoweredOn(Model48K);
        LoadZ80(*m, f);
        ASSERT_TRUE(m->sltLevels.present);
        EXPECT_EQ(m->sltLevels.entries.size(), 2u);
        EXPECT_EQ(level(*m, 1), Bytes{});
    }
    {
        // Lengths far beyond the data, and their sum beyond 32 bits.
        const Bytes f = sltFile({{1, 1, 3}, {1, 2, 0xFFFFFFFF}, {1, 3, 0xFFFFFFFF}, {1, 4, 5}},
                                {4, 5, 6, 7, 8});
        auto m = PoweredOn(Model48K);
        LoadZ80(*m, f);
        EXPECT_EQ(level(*m, 1), (Bytes{4, 5, 6}));
        EXPECT_EQ(level(*m, 2), (Bytes{7, 8}));
        EXPECT_EQ(level(*m, 3), Bytes{});
        EXPECT_EQ(level(*m, 4), Bytes{});
    }
}

TEST(Slt, OtherLoadsForgetTheTable) {
    const Bytes f = sltFile({{1, 1, 1}}, {1});
    auto m = PoweredOn(Model48K);
    LoadZ80(*m, f);
    ASSERT_TRUE(m->sltLevels.present);
    Bytes plain = f;
    plain[kSltTag] = 'X'; // "XLT": no table
    LoadZ80(*m, plain);
    EXPECT_FALSE(m->sltLevels.present);
    LoadZ80(*m, f);
    LoadSna(*m, Bytes(kSnaSize, 0));
    EXPECT_FALSE(m->sltLevels.present);
    EXPECT_TRUE(m->sltLevels.entries.empty());
}

TEST(Slt, LevelDecodesThroughTheWriteMapAndWraps) {
    auto m = PoweredOn(Model48K);
    const Bytes rom(m->memory.store.page(kBasicRomPage), m->memory.store.page(kBasicRomPage) + 8);
    // ED ED 3 AA, 11, lone ED then 22, and ED ED 0 xx which gives nothing.
    WriteSltLevel(*m, Bytes{0xED, 0xED, 0x03, 0xAA, 0x11, 0xED, 0x22, 0xED, 0xED, 0x00, 0x99},
                  0xFFFD);
    const PageMap& map = m->memory.map;
    EXPECT_EQ(map.readByte(0xFFFD), 0xAA);
    EXPECT_EQ(map.readByte(0xFFFE), 0xAA);
    EXPECT_EQ(map.readByte(0xFFFF), 0xAA);
    // 0x0000-0x0002 are ROM: the bytes 11 ED 22 vanish there.
    EXPECT_EQ(Bytes(m->memory.store.page(kBasicRomPage), m->memory.store.page(kBasicRomPage) + 8),
              rom);
    WriteSltLevel(*m, Bytes{0x11, 0xED, 0x22, 0xED}, 0x8000);
    EXPECT_EQ(map.readByte(0x8000), 0x11);
    EXPECT_EQ(map.readByte(0x8001), 0xED);
    EXPECT_EQ(map.readByte(0x8002), 0x22);
    EXPECT_EQ(map.readByte(0x8003), 0xED) << "a lone ED at the end";
}

} // namespace
} // namespace quib::test
