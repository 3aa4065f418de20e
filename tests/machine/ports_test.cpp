// Port decoding and paging as each model's hardware does it.
#include <gtest/gtest.h>

#include <vector>

#include "tests/machine/machine_fixture.h"

namespace quib::test {
namespace {

// The seven models that the every-model loops below walk through.
constexpr MachineModel kAllModels[] = {Model48K,   ModelPlus,   Model128,  ModelPentagon,
                                       ModelPlus2, ModelPlus2A, ModelPlus3};

// 0x17 sets border 7 and 0x05 sets border 5, so the border follows the written value's low bits;
// the whole byte is kept in ports.ula.
TEST(Ports, UlaWriteSetsBorderAndLatchOnEveryModel) {
    for (MachineModel model : kAllModels) {
        Spectrum s(model);
        s.out(0x00FE, 0x17);
        EXPECT_EQ(BorderColour(*s.m), 7) << ModelName(model);
        EXPECT_EQ(s.m->ports.ula, 0x17) << ModelName(model);
        // Any even address is the ULA, and only the ULA, even with A1 = 0.
        s.out(0x7FFC, 0x05);
        EXPECT_EQ(BorderColour(*s.m), 5) << ModelName(model);
        // 0x7FFC is even, so it goes only to the ULA, and paging128 stays at its reset value of 0.
        EXPECT_EQ(s.m->ports.paging128, 0) << ModelName(model);
    }
}

// One paging scenario: writes applied in order to a freshly reset machine, then the expected
// slots() string and screen offset. Only the shadow-screen cases set screen; the rest keep the
// default normal offset.
struct PagingCase {
    const char* what;
    MachineModel model;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    const char* slots;
    uint32_t screen = kNormalScreenOffset;
};

// On the 128, 0x7FFD, 0x3FFD, 0x1FFD and 0x0FFD all page, while 0xFFFD, 0xBFFD and 0x7FFF don't,
// so paging follows A15 and A1 both being low. The +3 separates 0x1FFD from 0x0FFD and 0x3FFD. In
// the locking case, 0x20 alone gives "8 5 2 0", so the lock write still pages, and the later 0x1F
// changes nothing. On the +3, 0x1FFD bit 0 selects special mode, with bits 1 and 2 picking one of
// four layouts. In normal mode, slot 0 follows both latches: 0x04 at 0x1FFD gives 10, and 0x7FFD
// bit 4 raises it to 11.
TEST(Ports, PagingFollowsEachModelsDecoding) {
    const PagingCase cases[] = {
        {"48K has no paging port", Model48K, {{0x7FFD, 0x17}}, "11 5 2 0"},
        {"128 bank 3 and the 48 BASIC ROM", Model128, {{0x7FFD, 0x13}}, "11 5 2 3"},
        {"128 shadow screen", Model128, {{0x7FFD, 0x08}}, "8 5 2 0", kShadowScreenOffset},
        {"the locking write still pages, later writes do not",
         Model128,
         {{0x7FFD, 0x13}, {0x7FFD, 0x20}, {0x7FFD, 0x1F}},
         "8 5 2 0"},
        {"128: 0x3FFD is the paging port", Model128, {{0x3FFD, 0x03}}, "8 5 2 3"},
        {"128: 0x1FFD is the paging port", Model128, {{0x1FFD, 0x07}}, "8 5 2 7"},
        {"128: 0x0FFD is the paging port", Model128, {{0x0FFD, 0x06}}, "8 5 2 6"},
        {"128: AY ports do not page", Model128, {{0xFFFD, 0x07}, {0xBFFD, 0x07}}, "8 5 2 0"},
        {"128: odd ports with A1 = 1 do nothing", Model128, {{0x7FFF, 0x07}}, "8 5 2 0"},
        {"+2 ROM select", ModelPlus2, {{0x7FFD, 0x14}}, "11 5 2 4"},
        {"+3 special configuration 0", ModelPlus3, {{0x1FFD, 0x01}}, "0 1 2 3"},
        {"+3 special configuration 1", ModelPlus3, {{0x1FFD, 0x03}}, "4 5 6 7"},
        {"+3 special configuration 2", ModelPlus3, {{0x1FFD, 0x05}}, "4 5 6 3"},
        {"+3 special configuration 3", ModelPlus3, {{0x1FFD, 0x07}}, "4 7 6 3"},
        {"+2A special configuration 3", ModelPlus2A, {{0x1FFD, 0x07}}, "4 7 6 3"},
        {"+3 back to normal: ROM from both latches",
         ModelPlus3,
         {{0x7FFD, 0x11}, {0x1FFD, 0x07}, {0x1FFD, 0x04}},
         "11 5 2 1"},
        {"+3 ROM 2", ModelPlus3, {{0x1FFD, 0x04}}, "10 5 2 0"},
        {"+3 128 port in normal mode keeps the high ROM bit",
         ModelPlus3,
         {{0x1FFD, 0x04}, {0x7FFD, 0x16}},
         "11 5 2 6"},
        {"+3 128 port in special mode moves only the screen",
         ModelPlus3,
         {{0x1FFD, 0x01}, {0x7FFD, 0x0F}},
         "0 1 2 3",
         kShadowScreenOffset},
        {"+3 lock blocks 0x1FFD too", ModelPlus3, {{0x7FFD, 0x20}, {0x1FFD, 0x07}}, "8 5 2 0"},
        {"+3 printer port does not page", ModelPlus3, {{0x0FFD, 0x07}}, "8 5 2 0"},
        {"+2A disk controller port does not page", ModelPlus2A, {{0x3FFD, 0x07}}, "8 5 2 0"},
        {"+3 disk controller port does not page", ModelPlus3, {{0x3FFD, 0x07}}, "8 5 2 0"},
        {"+3 0x7FFD still pages", ModelPlus3, {{0x7FFD, 0x03}}, "8 5 2 3"},
    };
    // A fresh Spectrum per case, so the lock and latches from one case never reach the next.
    for (const PagingCase& c : cases) {
        Spectrum s(c.model);
        for (auto [port, value] : c.writes) s.out(port, value);
        EXPECT_EQ(s.slots(), c.slots) << c.what;
        EXPECT_EQ(s.m->screenOffset, c.screen) << c.what;
    }
}

// 0x02 maps bank 2 into slot 3 as well as slot 2, so a byte poked at 0x8000 must read back at
// 0xC000, since both slots point at one bank.
TEST(Ports, PagedMemoryIsTheSameBankWhereverItIsMapped) {
    Spectrum s(Model128);
    s.out(0x7FFD, 0x02); // bank 2 in slot 3 as well as slot 2
    s.poke(0x8000, {0x5A});
    EXPECT_EQ(s.m->memory.map.readByte(0xC000), 0x5A);
    // Special paging puts RAM in slot 0, and writes reach it.
    Spectrum p(ModelPlus3);
    p.out(0x1FFD, 0x01);
    p.poke(0x0000, {0xA5});
    EXPECT_EQ(p.m->memory.store.page(0)[0], 0xA5);
}

// One read scenario: writes on a freshly reset machine, then a read of port and the exact byte
// expected.
struct ReadCase {
    const char* what;
    MachineModel model;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    uint16_t port;
    uint8_t expected;
};

// In these tables, AY register 7 with bit 6 set makes port A an output and with bit 7 set makes
// port B one. The 128 reads port A output with bit 6 low (0xFF reads 0xBF, 0xF1 reads 0xB1), while
// the +3 reads 0xFF back as 0xFF. Register width is applied on write: 0x13 selects register 3 by
// its low 4 bits, and 0xAB is kept as 0x0B. With no key held, bit 6 of the ULA read is high once
// EAR (0x10) or MIC (0x08) was last written high, and low otherwise (0xBF).
TEST(Ports, ReadsFollowEachModelsDecoding) {
    // AY register 7 selects the I/O ports' direction; 14 and 15 are the ports.
    const std::vector<std::pair<uint16_t, uint8_t>> portAOutputFF = {
        {0xFFFD, 7}, {0xBFFD, 0x40}, {0xFFFD, 14}, {0xBFFD, 0xFF}};
    const std::vector<std::pair<uint16_t, uint8_t>> portAInput = {
        {0xFFFD, 7}, {0xBFFD, 0x00}, {0xFFFD, 14}, {0xBFFD, 0xFF}};
    const std::vector<std::pair<uint16_t, uint8_t>> portAOutputF1 = {
        {0xFFFD, 7}, {0xBFFD, 0x40}, {0xFFFD, 14}, {0xBFFD, 0xF1}};
    const std::vector<std::pair<uint16_t, uint8_t>> portAOutput5A = {
        {0xFFFD, 7}, {0xBFFD, 0x40}, {0xFFFD, 14}, {0xBFFD, 0x5A}};
    const ReadCase cases[] = {
        {"no key, EAR and MIC low: bit 6 low", Model48K, {}, 0x00FE, 0xBF},
        {"no key, EAR high", Model48K, {{0x00FE, 0x10}}, 0x00FE, 0xFF},
        {"no key, MIC high", Model128, {{0x00FE, 0x08}}, 0x00FE, 0xFF},
        {"128 paging port reads the idle bus, 0xFF in the border", Model128, {}, 0x7FFD, 0xFF},
        {"AY data port reads 0xFF", Model128, {}, 0xBFFD, 0xFF},
        {"AY register 1 keeps 4 bits", Model128, {{0xFFFD, 1}, {0xBFFD, 0xFF}}, 0xFFFD, 0x0F},
        {"AY register 7 keeps 8 bits", Model128, {{0xFFFD, 7}, {0xBFFD, 0xFF}}, 0xFFFD, 0xFF},
        {"AY select uses its low 4 bits", Model128, {{0xFFFD, 0x13}, {0xBFFD, 0xAB}}, 0xFFFD, 0x0B},
        {"port A output on the 128 reads bit 6 low", Model128, portAOutputFF, 0xFFFD, 0xBF},
        {"port A output on the 128, other bits pass", Model128, portAOutputF1, 0xFFFD, 0xB1},
        {"port A input on the 128", Model128, portAInput, 0xFFFD, 0xBF},
        {"port A output on the +3", ModelPlus3, portAOutputFF, 0xFFFD, 0xFF},
        {"port A output on the +3, mirrored nibble", ModelPlus3, portAOutputF1, 0xFFFD, 0x81},
        {"port A output on the +3, mirrored nibble 2", ModelPlus2A, portAOutput5A, 0xFFFD, 0x5A},
        {"port A input on the +3", ModelPlus3, portAInput, 0xFFFD, 0xBF},
        {"port B output",
         Model128,
         {{0xFFFD, 7}, {0xBFFD, 0x80}, {0xFFFD, 15}, {0xBFFD, 0x3C}},
         0xFFFD,
         0x3C},
        {"port B input",
         Model128,
         {{0xFFFD, 7}, {0xBFFD, 0x7F}, {0xFFFD, 15}, {0xBFFD, 0x3C}},
         0xFFFD,
         0xFF},
        {"48K has no AY: writes vanish, reads see the idle bus",
         Model48K,
         {{0xFFFD, 1}, {0xBFFD, 0x03}},
         0xFFFD,
         0xFF},
        {"+3 printer port: the gate array's last byte, bit 0 set", ModelPlus3, {}, 0x0FFD, 0x01},
        {"+3 paging port reads 0xFF", ModelPlus3, {}, 0x1FFD, 0xFF},
        {"+3 disk status without a controller", ModelPlus3, {}, 0x2FFD, 0xFF},
        {"+2A has no disk controller", ModelPlus2A, {}, 0x2FFD, 0xFF},
        {"+2A has no disk controller data", ModelPlus2A, {}, 0x3FFD, 0xFF},
        {"128: 0x1FFD reads as the paging port", Model128, {}, 0x1FFD, 0xFF},
        {"+3 reads the selected AY register at 0xBFFD",
         ModelPlus3,
         {{0xFFFD, 8}, {0xBFFD, 0x0C}},
         0xBFFD,
         0x0C},
        {"+2A reads the selected AY register at 0xBFFD",
         ModelPlus2A,
         {{0xFFFD, 1}, {0xBFFD, 0xFF}},
         0xBFFD,
         0x0F},
    };
    // Every case starts from a fresh machine and calls in() with no T-state argument.
    for (const ReadCase& c : cases) {
        Spectrum s(c.model);
        for (auto [port, value] : c.writes) s.out(port, value);
        EXPECT_EQ(s.in(c.port), c.expected) << c.what;
    }
}

// The 128's AY is not read at 0xBFFD: the bus floats, carrying the screen
// byte the ULA fetches (the bitmap byte at 0x4000 is on it at 14364).
TEST(Ports, The128Reads0xBFFDFromTheIdleBus) {
    // For both models, the same port read with a second argument gives the screen byte near the
    // fetch time and 0xFF at T-state 100, so what is read depends on when the read happens.
    for (MachineModel model : {Model128, ModelPlus2}) {
        Spectrum s(model);
        s.out(0xFFFD, 8), s.out(0xBFFD, 0x0C);
        s.m->displayedScreen()[0] = 0x5A;
        EXPECT_EQ(s.in(0xBFFD, 14364 + 1), 0x5A) << ModelName(model);
        EXPECT_EQ(s.in(0xBFFD, 100), 0xFF) << ModelName(model);
    }
}

// All four addresses have A5 low; 0x00DE is also even and 0x7FDD has A15 and A1 low, yet each
// returns the Kempston byte, so Kempston is decoded before the ULA and paging ports on every
// model.
TEST(Ports, KempstonAnswersEveryAddressWithA5LowFirst) {
    for (MachineModel model : kAllModels) {
        Spectrum s(model);
        s.m->kempstonByte.store(0x15);
        for (uint16_t port : {0x001F, 0xFFDF, 0x00DE, 0x7FDD})
            EXPECT_EQ(s.in(port), 0x15) << ModelName(model) << " port " << port;
    }
}

// Writing 0x10 first sets EAR high, so bit 6 reads high and only the key bits go low. A held key
// clears its column bit in the answer: A and CAPS SHIFT both clear bit 0, so 0xFE. After 0x00, bit
// 6 also drops: 0xFE becomes 0xBE.
TEST(Ports, UlaReadShowsTheSelectedHalfRows) {
    Spectrum s(Model48K);
    s.out(0x00FE, 0x10);
    PressZxKey(s.m->keyboard, kKeyA, true);
    PressZxKey(s.m->keyboard, kKeyCapsShift, true);
    EXPECT_EQ(s.in(0xFDFE), 0xFE); // A in half-row 1
    EXPECT_EQ(s.in(0xFEFE), 0xFE); // CAPS SHIFT in half-row 0
    EXPECT_EQ(s.in(0xFBFE), 0xFF); // nothing in half-row 2
    EXPECT_EQ(s.in(0x00FE), 0xFE); // all rows: both keys share bit 0
    s.out(0x00FE, 0x00);
    EXPECT_EQ(s.in(0xFDFE), 0xBE);
}

// The hooks find the Log through disk.user. On the +3, a write to 0x3FFD reaches writeData, while
// the write to 0x2FFD leaves the count at 1; reads of 0x2FFD and 0x3FFD come from readStatus and
// readData. On the +2A, no hook is reached and both reads give 0xFF.
TEST(Ports, DiskControllerPortsReachTheHookOnlyOnThePlus3) {
    struct Log {
        int writes = 0;
        uint8_t last = 0;
    };
    for (MachineModel model : {ModelPlus2A, ModelPlus3}) {
        Spectrum s(model);
        Log log;
        s.m->disk.user = &log;
        s.m->disk.readStatus = [](MachineState&) -> uint8_t { return 0x80; };
        s.m->disk.readData = [](MachineState&) -> uint8_t { return 0x42; };
        s.m->disk.writeData = [](MachineState& m, uint8_t v) {
            auto* l = static_cast<Log*>(m.disk.user);
            ++l->writes, l->last = v;
        };
        s.out(0x3FFD, 0x99);
        s.out(0x2FFD, 0x77); // not a controller register
        const bool plus3 = model == ModelPlus3;
        EXPECT_EQ(log.writes, plus3 ? 1 : 0) << ModelName(model);
        EXPECT_EQ(log.last, plus3 ? 0x99 : 0x00) << ModelName(model);
        EXPECT_EQ(s.in(0x2FFD), plus3 ? 0x80 : 0xFF) << ModelName(model);
        EXPECT_EQ(s.in(0x3FFD), plus3 ? 0x42 : 0xFF) << ModelName(model);
    }
}

} // namespace
} // namespace quib::test
