// Machine reset, model changes, ROM loading and the start-up screen.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "automation/screen_text.h"
#include "machine/rom_images.h"
#include "machine/roms.h"
#include "tests/machine/machine_fixture.h"

namespace quib::test {
namespace {

namespace fs = std::filesystem;

// crc32(0, nullptr, 0) returns zlib's initial CRC value, so this computes the standard CRC-32 of
// the n bytes.
uint32_t crcOf(const uint8_t* bytes, size_t n) {
    return uint32_t(crc32(crc32(0, nullptr, 0), bytes, uInt(n)));
}

TEST(Reset, ClearsProcessorLatchesAndKeysButNotMemoryOrTstate) {
    Spectrum s(Model128);
    Z80State& cpu = s.m->cpu;
    // Every register, latch, port and key is set non-zero first, so each check after the reset
    // shows it was cleared.
    cpu.AF = cpu.BC = cpu.DE = cpu.HL = cpu.IX = cpu.IY = cpu.SP = cpu.PC = 0x1234;
    cpu.AF_ = cpu.BC_ = cpu.DE_ = cpu.HL_ = 0x4321;
    cpu.I = 0x3F, cpu.R = 0x85, cpu.IM = 2, cpu.IFF1 = cpu.IFF2 = 1, cpu.halted = 1;
    cpu.tstate = 1234;
    s.out(0x7FFD, 0x3F); // bank 7, shadow screen, ROM 1, locked
    // 0xFFFD selects AY register 8 and 0xBFFD writes 0x0F to it; the reset brings it back to 8.
    s.out(0xFFFD, 0x08), s.out(0xBFFD, 0x0F);
    s.out(0x00FE, 0x15);
    s.m->kempstonByte.store(0x1F);
    // Q sits on half-row 0xFB, which is rows[2] below.
    PressZxKey(s.m->keyboard, kKeyQ, true);
    s.m->memory.store.page(7)[100] = 0xAB;

    ResetMachine(*s.m);

    EXPECT_EQ(cpu.PC, 0);
    EXPECT_EQ(cpu.SP, 0);
    EXPECT_EQ(cpu.AF | cpu.BC | cpu.DE | cpu.HL | cpu.IX | cpu.IY, 0);
    EXPECT_EQ(cpu.AF_ | cpu.BC_ | cpu.DE_ | cpu.HL_, 0);
    EXPECT_EQ(cpu.I | cpu.R | cpu.IM | cpu.IFF1 | cpu.IFF2 | cpu.halted, 0);
    // The T-state within the frame survives the reset, as does RAM (page 7 is checked below).
    EXPECT_EQ(cpu.tstate, 1234u);
    EXPECT_EQ(s.m->ports.paging128 | s.m->ports.pagingPlus3 | s.m->ports.aySelect, 0);
    EXPECT_EQ(s.m->ports.ula, 0);
    EXPECT_EQ(s.m->kempstonByte.load(), 0);
    EXPECT_EQ(s.m->keyboard.rows[2].load(), 0);
    // Tones and noise off in the mixer, amplitude 8 on the three channels.
    const uint8_t ayAtReset[16] = {0, 0, 0, 0, 0, 0, 0, 0xFF, 8, 8, 8, 0, 0, 0, 0, 0};
    for (unsigned r = 0; r < 16; ++r) EXPECT_EQ(s.m->ports.ay[r], ayAtReset[r]) << r;
    EXPECT_EQ(s.m->memory.store.page(7)[100], 0xAB);
    // slots() lists the page in each of the four 16K slots: ROM page 8, then banks 5, 2 and 0.
    EXPECT_EQ(s.slots(), "8 5 2 0");
    EXPECT_EQ(s.m->screenOffset, kNormalScreenOffset);
    // The lock is gone with the reset, and the core's port hooks reach the
    // paging, the border and the keyboard.
    ASSERT_TRUE(s.m->hooks.portWrite && s.m->hooks.portRead);
    // 0x03 takes effect here, which it could not while bit 5 of the earlier 0x3F held the lock.
    s.m->hooks.portWrite(*s.m, 0x7FFD, 0x03);
    EXPECT_EQ(s.slots(), "8 5 2 3");
    s.m->hooks.portWrite(*s.m, 0x00FE, 0x05);
    EXPECT_EQ(s.m->ports.ula & 7, 5);
    // Key bits read active low: 1 while Q is up, 0 once it is pressed.
    EXPECT_EQ(s.m->hooks.portRead(*s.m, 0xFBFE) & 0x01, 0x01);
    PressZxKey(s.m->keyboard, kKeyQ, true); // half-row 0xFB, bit 0
    EXPECT_EQ(s.m->hooks.portRead(*s.m, 0xFBFE) & 0x01, 0x00);
}

TEST(Reset, MapsTheFirstRomOfEachModel) {
    // Model48K and ModelPlus map page 11 in the bottom slot; the other models map page 8.
    EXPECT_EQ(Spectrum(Model48K).slots(), "11 5 2 0");
    EXPECT_EQ(Spectrum(ModelPlus).slots(), "11 5 2 0");
    for (MachineModel model : {Model128, ModelPentagon, ModelPlus2, ModelPlus2A, ModelPlus3})
        EXPECT_EQ(Spectrum(model).slots(), "8 5 2 0") << ModelName(model);
}

TEST(Reset, ResetFromAHaltWithInterruptsOffRestartsTheRom) {
    Spectrum s(Model48K);
    LoadRoms(*s.m);
    // With interrupts off, HALT never ends by itself, so only the reset can clear halted.
    s.poke(0x8000, {0xF3, 0x76}); // DI; HALT
    s.m->cpu.PC = 0x8000;
    SelectHandlerSet(*s.m, true);
    RunFrame(*s.m);
    ASSERT_EQ(s.m->cpu.halted, 1);
    ResetMachine(*s.m);
    EXPECT_EQ(s.m->cpu.halted, 0);
    EXPECT_EQ(s.m->cpu.PC, 0);
    for (int f = 0; f < 150; ++f) RunFrame(*s.m);
    // The ROM has come up, and each frame's interrupt is taken in IM 1 from
    // ROM code, to which it returns.
    EXPECT_EQ(ScreenText(*s.m)[23], "\u00A9 1982 Sinclair Research Ltd");
    EXPECT_EQ(s.m->cpu.IM, 1);
    EXPECT_EQ(s.m->cpu.PC, 0x0038);
    const uint16_t sp = s.m->cpu.SP;
    const uint16_t back =
        uint16_t(s.m->memory.map.readByte(sp) | s.m->memory.map.readByte(uint16_t(sp + 1)) << 8);
    // A return address below 0x4000 means the interrupt broke into ROM code. 0x8001 would be the
    // byte after the old HALT.
    EXPECT_LT(back, 0x4000);
    EXPECT_NE(back, 0x8001); // not the HALT of before the reset
}

TEST(Reset, ChangeModelAppliesOnlyWhenAsked) {
    Spectrum s(Model48K);
    LoadRoms(*s.m);
    const FrameTiming before = s.m->timing;
    // With false, the model is only recorded in iZXModel; model, timing and the mapping stay those
    // of the 48K.
    ASSERT_TRUE(ChangeModel(*s.m, ModelPlus3, false));
    EXPECT_EQ(s.m->iZXModel, ModelPlus3);
    EXPECT_EQ(s.m->model, Model48K);
    EXPECT_EQ(s.m->timing.frameLength, before.frameLength);
    EXPECT_EQ(s.slots(), "11 5 2 0");

    // With true, the 128's timing and ROMs are applied, and page 8 holds the ROM1280 image.
    ASSERT_TRUE(ChangeModel(*s.m, Model128, true));
    EXPECT_EQ(s.m->iZXModel, Model128);
    EXPECT_EQ(s.m->model, Model128);
    EXPECT_EQ(s.m->timing.frameLength, 70908u);
    EXPECT_EQ(s.slots(), "8 5 2 0");
    const uint8_t* editorRom = BuiltinRomImage("ROM1280");
    ASSERT_NE(editorRom, nullptr);
    EXPECT_EQ(std::memcmp(s.m->memory.store.page(8), editorRom, kRomImageSize), 0);

    // 17 is not a model, so the call fails and changes neither field.
    EXPECT_FALSE(ChangeModel(*s.m, 17, true));
    EXPECT_EQ(s.m->iZXModel, Model128);
    EXPECT_EQ(s.m->model, Model128);
}

TEST(Reset, StartUpScreenIsTheSameNoiseEveryTime) {
    Spectrum a(Model48K), b(Model48K);
    FillStartupScreen(*a.m);
    FillStartupScreen(*b.m);
    EXPECT_EQ(std::memcmp(a.m->displayedScreen(), b.m->displayedScreen(), kScreenBytes), 0);
    // The generator, started from 0, yields 38, 7719, 21238, 2437, 8855, 11797.
    const uint8_t first[] = {0, 30, 82, 9, 34, 46};
    // Each byte is the generator's value divided by 256: 7719 / 256 = 30, 21238 / 256 = 82, and 38
    // gives 0.
    EXPECT_EQ(std::memcmp(a.m->displayedScreen(), first, sizeof first), 0);
    for (uint32_t i = 0; i < kScreenBytes; ++i) ASSERT_LT(a.m->displayedScreen()[i], 0x80) << i;
    // The byte just past kScreenBytes stays 0, so the fill stops at the screen's end.
    EXPECT_EQ(a.m->displayedScreen()[kScreenBytes], 0); // and nothing beyond
}

TEST(Roms, BuiltInImagesAreTheMachinesOwn) {
    const struct {
        const char* name;
        uint32_t crc;
    } images[] = {{"ROM0480", 0xddee531f}, {"ROM1280", 0xe76799d2}, {"ROM1281", 0xb96a36be},
                  {"ROMP2_0", 0x5d2e8c66}, {"ROMP2_1", 0x98b1320b}, {"ROMP3_0", 0x17373da2},
                  {"ROMP3_1", 0xf1d1d99e}, {"ROMP3_2", 0x3dbf351d}, {"ROMP3_3", 0x04448eaa}};
    // Each built-in image must have exactly the listed CRC-32 over kRomImageSize bytes, and a name
    // with no image gives nullptr.
    for (const auto& image : images) {
        const uint8_t* bytes = BuiltinRomImage(image.name);
        ASSERT_NE(bytes, nullptr) << image.name;
        EXPECT_EQ(crcOf(bytes, kRomImageSize), image.crc) << image.name;
    }
    EXPECT_EQ(BuiltinRomImage("ROM0481"), nullptr);
}

TEST(Roms, EachModelLoadsItsPagesAndLeavesTheOthers) {
    Spectrum s(Model48K);
    s.m->tape.bRomTraps = false; // the images exactly as loaded, without the tape traps
    s.m->memory.store.page(8)[0] = 0x11;
    LoadRoms(*s.m);
    EXPECT_EQ(crcOf(s.m->memory.store.page(11), kRomImageSize), 0xddee531fu);
    // The 48K load writes only page 11, leaving the marker in page 8 as it was.
    EXPECT_EQ(s.m->memory.store.page(8)[0], 0x11);

    s.m->model = ModelPlus3;
    // ModelPlus3 loads four images into pages 8 to 11, checked below against the CRCs of ROMP3_0
    // to ROMP3_3.
    LoadRoms(*s.m);
    EXPECT_EQ(crcOf(s.m->memory.store.page(8), kRomImageSize), 0x17373da2u);
    EXPECT_EQ(crcOf(s.m->memory.store.page(9), kRomImageSize), 0xf1d1d99eu);
    EXPECT_EQ(crcOf(s.m->memory.store.page(10), kRomImageSize), 0x3dbf351du);
    EXPECT_EQ(crcOf(s.m->memory.store.page(11), kRomImageSize), 0x04448eaau);
}

} // namespace
} // namespace quib::test
