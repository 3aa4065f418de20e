// SCR files: the picture goes to the displayed screen and nowhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "files/scr.h"
#include "tests/files/snapshot_fixture.h"

namespace quib::test {
namespace {

using Bytes = std::vector<uint8_t>;

// For each of the two screens (bit 3 of the 0x7FFD latch clear or set), loading a picture must
// change only the bank being displayed: bank 5 normally, bank 7 with the shadow bit.
TEST(Scr, LoadsOntoTheDisplayedScreenOnly) {
    for (bool shadow : {false, true}) {
        auto m = PoweredOn(Model128);
        Scramble(*m, 4);
        PortWrite(*m, 0x7FFD, shadow ? 0x08 : 0x00);
        const Z80State cpu = m->cpu;
        const Bytes before(m->memory.store.bytes.begin(), m->memory.store.bytes.end());
        Bytes picture(kScreenBytes);
        // Multiplying by 13 and truncating to a byte gives a varied pattern (i = 20 gives 260,
        // stored as 4), so a byte landing at a wrong offset shows up.
        for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 13);
        LoadScr(*m, picture);
        const int shown = shadow ? 7 : 5;
        EXPECT_TRUE(std::equal(picture.begin(), picture.end(), m->memory.store.page(shown)));
        for (size_t i = 0; i < before.size(); ++i) {
            // Only the first kScreenBytes of the shown bank's page may differ; every other byte of
            // the whole store must equal the copy taken before the load.
            const bool inScreen = i >= shown * kPageSize && i < shown * kPageSize + kScreenBytes;
            if (!inScreen) {
                ASSERT_EQ(m->memory.store.bytes[i], before[i]) << i;
            }
        }
        // PC and SP are compared with the copy to show that loading a screen leaves the CPU alone.
        EXPECT_EQ(m->cpu.PC, cpu.PC);
        EXPECT_EQ(m->cpu.SP, cpu.SP);
        EXPECT_EQ(BuildScr(*m), picture);
    }
}

// Sizes 0, 100, one byte short and 50 bytes over are refused, and the screen stays as BuildScr
// read it before; only exactly kScreenBytes loads.
TEST(Scr, OnlyAScreensSizeIsAScreen) {
    auto m = PoweredOn(Model48K);
    FillStartupScreen(*m);
    const Bytes before = BuildScr(*m);
    for (size_t size :
         {size_t(0), size_t(100), size_t(kScreenBytes - 1), size_t(kScreenBytes + 50)})
        EXPECT_FALSE(LoadScr(*m, Bytes(size, 0x47))) << size;
    EXPECT_EQ(BuildScr(*m), before);
    EXPECT_TRUE(LoadScr(*m, Bytes(kScreenBytes, 0x47)));
    EXPECT_EQ(BuildScr(*m), Bytes(kScreenBytes, 0x47));
}

} // namespace
} // namespace quib::test
