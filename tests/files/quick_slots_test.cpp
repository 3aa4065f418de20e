// Quick-save slots: a slot gives back the machine saved in it, also to a
// program started afresh; an empty slot changes nothing; each opened file has
// its own set; a slot shows its screen and time.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "files/quick_slots.h"
#include "tests/files/notice_log.h"
#include "tests/machine_rigs.h"
#include "tests/scratch_dir.h"

namespace quib {
namespace {

namespace fs = std::filesystem;

const std::string kSoftware = std::string(QUIB_TESTDATA_DIR) + "/corpus/software/";

// The parts the container keeps: registers, the RAM of the model, paging and AY.
void ExpectSameSavedMachine(const MachineState& a, const MachineState& b) {
    EXPECT_EQ(a.model, b.model);
    EXPECT_EQ(a.cpu.PC, b.cpu.PC);
    EXPECT_EQ(a.cpu.SP, b.cpu.SP);
    EXPECT_EQ(a.cpu.AF, b.cpu.AF);
    EXPECT_EQ(a.cpu.HL, b.cpu.HL);
    EXPECT_EQ(a.cpu.IX, b.cpu.IX);
    EXPECT_EQ(a.cpu.IY, b.cpu.IY);
    EXPECT_EQ(a.cpu.tstate, b.cpu.tstate);
    for (int page = 0; page < kFirstRomPage; ++page)
        EXPECT_EQ(std::memcmp(a.memory.store.page(page), b.memory.store.page(page), kPageSize), 0)
            << "RAM bank " << page;
    EXPECT_EQ(a.ports.paging128, b.ports.paging128);
    EXPECT_EQ(a.ports.ay, b.ports.ay);
    EXPECT_EQ(BorderColour(a), BorderColour(b));
}

struct Program {
    test::Spectrum s;
    test::NoticeLog log;
    explicit Program(MachineModel model) : s(model, test::Rig::Booted) { s.host = log.host(); }
    FileContext files() { return {*s.m, s.host, s.settings, s.files, {}}; }
};

TEST(QuickSlots, ASlotGivesBackTheMachineSavedInItAlsoAfterARestart) {
    test::ScratchDir root;
    auto saved = std::make_unique<MachineState>();
    fs::path folder;
    {
        Program p(Model128);
        ASSERT_TRUE(p.s.open(kSoftware + "impossamal128-RC2.tap"));
        p.s.frames(900);
        folder = QuickSlotFolder(root.path, p.s.files.currentFileName);
        FileContext c = p.files();
        ASSERT_EQ(SaveQuickSlot(c, folder, 4), SlotOutcome::Done);
        CloneMachine(*saved, *p.s.m);
        p.s.frames(300);
        ASSERT_EQ(LoadQuickSlot(c, folder, 4), SlotOutcome::Done);
        ExpectSameSavedMachine(*p.s.m, *saved);
        EXPECT_EQ(p.log.only(), "");
        // The tape went with the machine, and the file stays the current one.
        EXPECT_TRUE(p.s.m->tape.tapeLoaded);
        EXPECT_EQ(QuickSlotFolder(root.path, p.s.files.currentFileName), folder);
    }
    // A new program, with the same file opened: the slot is still there.
    Program q(Model48K);
    ASSERT_TRUE(q.s.open(kSoftware + "impossamal128-RC2.tap"));
    ASSERT_EQ(QuickSlotFolder(root.path, q.s.files.currentFileName), folder);
    FileContext c = q.files();
    ASSERT_EQ(LoadQuickSlot(c, folder, 4), SlotOutcome::Done);
    ExpectSameSavedMachine(*q.s.m, *saved);
    q.s.frames(50); // and it runs
    EXPECT_EQ(q.log.only(), "");
}

TEST(QuickSlots, AnEmptySlotChangesNothing) {
    test::ScratchDir root;
    Program p(Model48K);
    p.s.type("10 print 1\n");
    auto before = std::make_unique<MachineState>();
    CloneMachine(*before, *p.s.m);
    FileContext c = p.files();
    const fs::path folder = QuickSlotFolder(root.path, "");
    EXPECT_EQ(LoadQuickSlot(c, folder, 1), SlotOutcome::Empty); // no folder yet
    ASSERT_EQ(SaveQuickSlot(c, folder, 2), SlotOutcome::Done);
    EXPECT_EQ(LoadQuickSlot(c, folder, 1), SlotOutcome::Empty); // another slot used
    ExpectSameSavedMachine(*p.s.m, *before);
    EXPECT_EQ(p.log.only(), "");
    EXPECT_FALSE(ViewQuickSlot(folder, 1));
    for (int bad : {0, 10, -1}) {
        EXPECT_EQ(SaveQuickSlot(c, folder, bad), SlotOutcome::Failed);
        EXPECT_EQ(LoadQuickSlot(c, folder, bad), SlotOutcome::Failed);
    }
}

TEST(QuickSlots, ASavedSlotShowsItsScreenAndTimeAndIsReplacedWhole) {
    test::ScratchDir root;
    Program p(Model48K);
    const fs::path folder = QuickSlotFolder(root.path, "/games/a game.tap");
    FileContext c = p.files();
    const auto start = std::chrono::system_clock::now() - std::chrono::seconds(2);
    ASSERT_EQ(SaveQuickSlot(c, folder, 9), SlotOutcome::Done);
    p.s.type("10 print 12345\n");
    ASSERT_EQ(SaveQuickSlot(c, folder, 9), SlotOutcome::Done);
    const std::optional<QuickSlotView> view = ViewQuickSlot(folder, 9);
    ASSERT_TRUE(view);
    EXPECT_EQ(std::memcmp(view->screen.data(), p.s.m->displayedScreen(), kScreenBytes), 0);
    EXPECT_GE(view->saved, start);
    EXPECT_LE(view->saved, std::chrono::system_clock::now() + std::chrono::seconds(2));
    // The save went through a temporary file: only the slot is left.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        ++files;
        EXPECT_EQ(entry.path().filename(), "slot9.zxs");
    }
    EXPECT_EQ(files, 1);
}

TEST(QuickSlots, EachFileHasASetOfItsOwn) {
    const fs::path root = "/cfg/slots";
    const fs::path a = QuickSlotFolder(root, "/one/game.tap");
    const fs::path b = QuickSlotFolder(root, "/two/game.tap");
    const fs::path none = QuickSlotFolder(root, "");
    EXPECT_NE(a, b);
    EXPECT_NE(a, none);
    EXPECT_EQ(a, QuickSlotFolder(root, "/one/game.tap")); // stable from run to run
    EXPECT_EQ(a.parent_path(), root);
    EXPECT_EQ(a.filename().string().rfind("game.tap-", 0), 0u) << a;
    // Nothing of the name leaves the slots folder.
    EXPECT_EQ(QuickSlotFolder(root, "/x/../../etc/passwd").parent_path(), root);
    EXPECT_EQ(QuickSlotFile(a, 3), a / "slot3.zxs");
}

} // namespace
} // namespace quib
