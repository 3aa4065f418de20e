// Every model saved in every snapshot format that can hold it comes back as
// the same machine: at its start-up screen and with a line typed, through the
// program's own Save As and open.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "automation/screen_text.h"
#include "automation/typing.h"
#include "files/file_door.h"
#include "files/z80_snapshot.h"
#include "tests/files/notice_log.h"
#include "tests/files/snapshot_fixture.h"
#include "tests/scratch_dir.h"

namespace quib::test {
namespace {

// A machine of the program: the file door's state with it, the configured
// model the one it runs.
struct Program {
    std::unique_ptr<MachineState> machine;
    NoticeLog log;
    Host host = log.host();
    Settings settings;
    FileState files;
    FileContext c;

    explicit Program(MachineModel model)
        : machine(PoweredOn(model)), c{*machine, host, settings, files, {}} {
        settings.iZXModel = model;
        InitFileBuffers(c);
    }
    MachineState& m() { return *machine; }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) RunFrame(m());
    }
    void type(std::string_view text) {
        std::vector<KeyChord> chords;
        std::string error;
        ASSERT_TRUE(ParseKeys(text, chords, error)) << error;
        TypeKeys(m(), chords);
    }
};

// What a snapshot must bring back. SNA files keep no sound chip, and the 48K
// form keeps PC on the stack, so the two bytes below SP are the loader's.
void ExpectSameMachine(const MachineState& a, const MachineState& b, bool sna) {
    const bool pcOnStack = sna && a.model < Model128;
    EXPECT_EQ(b.model, a.model);
    const Z80State& x = a.cpu;
    const Z80State& y = b.cpu;
    using Words = std::array<uint16_t, 12>;
    EXPECT_EQ((Words{y.AF, y.BC, y.DE, y.HL, y.AF_, y.BC_, y.DE_, y.HL_, y.IX, y.IY, y.SP, y.PC}),
              (Words{x.AF, x.BC, x.DE, x.HL, x.AF_, x.BC_, x.DE_, x.HL_, x.IX, x.IY, x.SP, x.PC}));
    using Bytes = std::array<int, 4>;
    EXPECT_EQ((Bytes{y.I, y.R, y.IM, y.IFF1}), (Bytes{x.I, x.R, x.IM, x.IFF1}));
    EXPECT_EQ(b.ports.paging128, a.ports.paging128);
    EXPECT_EQ(b.ports.pagingPlus3, a.ports.pagingPlus3);
    EXPECT_TRUE(std::equal(std::begin(a.memory.map.page), std::end(a.memory.map.page),
                           std::begin(b.memory.map.page)));
    EXPECT_EQ(b.screenOffset, a.screenOffset);
    EXPECT_EQ(BorderColour(b), BorderColour(a));
    if (a.model >= Model128 && !sna) {
        EXPECT_EQ(b.ports.ay, a.ports.ay);
        EXPECT_EQ(b.ports.aySelect, a.ports.aySelect);
    }
    const int banks = a.model >= Model128 ? 8 : 0;
    for (int bank = 0; bank < banks; ++bank) {
        EXPECT_TRUE(std::equal(a.memory.store.page(bank), a.memory.store.page(bank) + kPageSize,
                               b.memory.store.page(bank)))
            << "bank " << bank;
    }
    for (uint32_t address = 0x4000; address < 0x10000; ++address) {
        const bool loaders = pcOnStack && uint16_t(address - b.cpu.SP + 2) < 2;
        if (loaders) continue;
        if (a.memory.map.readByte(uint16_t(address)) != b.memory.map.readByte(uint16_t(address))) {
            ADD_FAILURE() << "memory differs at 0x" << std::hex << address;
            break;
        }
    }
}

struct Format {
    const char* extension;
    bool holds(MachineModel model) const {
        return std::string(extension) != ".sna" || model < ModelPlus2A;
    }
};

constexpr Format kFormats[] = {{".sna"}, {".z80"}, {".slt"}, {".zxs"}};

// The two moments: the start-up screen (128 menu, 48 BASIC prompt), and a
// BASIC line typed and listed. 128-type models pick their BASIC from the menu.
void TypeALine(Program& p) {
    if (p.m().model >= Model128) {
        p.type("{CS+6}\n");
        p.run(50);
    }
    p.type(p.m().model >= Model128 ? "10 print 42\n" : "10p42\n");
    p.run(50);
}

TEST(SnapshotModels, EveryModelComesBackFromEveryFormatThatHoldsIt) {
    ScratchDir dir;
    for (MachineModel model : kAllModels) {
        for (bool typed : {false, true}) {
            Program saved(model);
            saved.run(200);
            if (typed) TypeALine(saved);
            for (const Format& format : kFormats) {
                if (!format.holds(model)) continue;
                SCOPED_TRACE(std::string(ModelName(model)) + (typed ? ", typed, " : ", ") +
                             format.extension);
                const std::string name =
                    (dir.path / (std::to_string(model) + format.extension)).string();
                ASSERT_TRUE(SaveFileAs(saved.c, name, 0)) << saved.log.only();
                EXPECT_EQ(saved.log.only(), "");

                Program opened(model);
                opened.run(10);
                ASSERT_TRUE(OpenFileByName(opened.c, name, 0)) << opened.log.only();
                ExpectSameMachine(saved.m(), opened.m(), std::string(format.extension) == ".sna");
                // Both go on as one machine: the same text on the screen.
                const std::string before = ScreenTextBlock(saved.m());
                EXPECT_EQ(ScreenTextBlock(opened.m()), before);
                Program again(model);
                ASSERT_TRUE(OpenFileByName(again.c, name, 0));
                again.run(25);
                opened.run(25);
                EXPECT_EQ(ScreenTextBlock(opened.m()), ScreenTextBlock(again.m()));
                // 48 BASIC marks the current line with ">".
                if (typed) {
                    EXPECT_TRUE(before.find("10 PRINT 42") != std::string::npos ||
                                before.find("10>PRINT 42") != std::string::npos)
                        << before;
                }
            }
        }
    }
}

// An SNA file has no room for the +2A/+3's second paging latch: Save As .sna
// writes the program's own container instead, with the warning.
TEST(SnapshotModels, SnaOfAPlus2AOrPlus3IsWrittenInTheDefaultFormat) {
    ScratchDir dir;
    for (MachineModel model : {ModelPlus2A, ModelPlus3}) {
        Program p(model);
        p.run(200);
        const std::string sna = (dir.path / "game.sna").string();
        ASSERT_TRUE(SaveFileAs(p.c, sna, 0));
        EXPECT_EQ(p.log.only().rfind("WARNING: Unsupported file type.", 0), 0u) << p.log.only();
        EXPECT_FALSE(std::filesystem::exists(sna));
        EXPECT_EQ(p.files.currentFileName, (dir.path / "game.zxs").string());
        EXPECT_TRUE(std::filesystem::exists(dir.path / "game.zxs"));
        std::filesystem::remove(dir.path / "game.zxs");
    }
}

// Reading other programs' files: the hardware codes of both versions, and the
// flag byte that turns a 128 into a +2 and a +3 into a +2A.
TEST(SnapshotModels, Z80HardwareCodesNameTheirModels) {
    const struct {
        uint16_t extraLength;
        uint8_t mode, flags37;
        MachineModel model;
    } cases[] = {
        {23, 3, 0, Model128},       {23, 4, 0, Model128},      {54, 4, 0, Model128},
        {54, 5, 0, Model128},       {23, 3, 0x80, ModelPlus2}, {54, 7, 0, ModelPlus3},
        {55, 7, 0x80, ModelPlus2A}, {55, 8, 0, ModelPlus3},    {54, 9, 0, ModelPentagon},
        {54, 12, 0, ModelPlus2},    {55, 13, 0, ModelPlus2A},  {54, 3, 0, Model48K},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> file(32 + c.extraLength, 0);
        file[30] = uint8_t(c.extraLength);
        file[32] = 0x00, file[33] = 0x80; // PC
        file[34] = c.mode;
        file[37] = c.flags37;
        // One raw bank 0 block: a file needs memory to be one.
        file.insert(file.end(), {0xFF, 0xFF, 3});
        file.insert(file.end(), kPageSize, 0x5A);
        auto m = PoweredOn(Model48K);
        ASSERT_TRUE(LoadZ80(*m, file)) << int(c.mode);
        EXPECT_EQ(m->model, c.model) << "mode " << int(c.mode) << " length " << c.extraLength;
    }
}

} // namespace
} // namespace quib::test
