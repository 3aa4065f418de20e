// The Play menu on a real program under Qt's offscreen platform: quick
// saves round trip through their keys' actions and show in the submenus, an
// empty slot says so and changes nothing, fast-forward latches from the menu
// with the toolbar button and the status bar following, and Rewind from the
// menu goes back a second.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>

#include "shell/command_actions.h"
#include "shell/held_play_keys.h"
#include "shell/main_status_bar.h"
#include "shell/main_window.h"
#include "tests/scratch_dir.h"
#include "tests/shell/main_window_rig.h"

namespace quib {
namespace {

struct PlayTest : testing::Test, test::MainWindowRig {
    test::ScratchDir settingsFolder;

    void SetUp() override {
        program.slotsFolder = settingsFolder.path / "slots";
        startWindow(Model48K);
    }
    void trigger(CommandId id) {
        QAction* a = window->actions()->action(id);
        ASSERT_NE(a, nullptr) << int(id);
        a->trigger();
        QApplication::processEvents();
    }
    void run(int ms) { QTest::qWait(ms); }
    QMenu* menu(const char* name) { return window->findChild<QMenu*>(name); }
    std::vector<uint8_t> screen() {
        window->SetPaused(true);
        const uint8_t* s = program.machine.displayedScreen();
        std::vector<uint8_t> bytes(s, s + kScreenBytes);
        return bytes;
    }
};

CommandId Slot(CommandId first, int n) {
    return CommandId(int(first) + n - 1);
}

TEST_F(PlayTest, QuickSlotsRoundTripAndAnEmptyOneChangesNothing) {
    run(3000); // the copyright screen
    const std::vector<uint8_t> saved = screen();
    trigger(Slot(CommandId::QuickSaveFirst, 3));
    EXPECT_EQ(window->statusBar()->currentMessage(), "Saved to slot 3");

    // Something else on the screen, then slot 4 (empty) and slot 3.
    std::memset(program.machine.displayedScreen(), 0x55, 6144);
    const std::vector<uint8_t> changed = screen();
    trigger(Slot(CommandId::QuickLoadFirst, 4));
    EXPECT_EQ(window->statusBar()->currentMessage(), "Slot 4 is empty");
    EXPECT_EQ(screen(), changed);
    trigger(Slot(CommandId::QuickLoadFirst, 3));
    EXPECT_EQ(window->statusBar()->currentMessage(), "Loaded slot 3");
    EXPECT_EQ(screen(), saved);

    // The submenus tell the used slot from the empty ones.
    QMenu* load = menu("quickLoadMenu");
    ASSERT_NE(load, nullptr);
    emit load->aboutToShow();
    const QList<QAction*> items = load->actions();
    ASSERT_EQ(items.size(), 9);
    EXPECT_FALSE(items[2]->text().contains("empty")) << items[2]->text().toStdString();
    EXPECT_FALSE(items[2]->icon().isNull());
    EXPECT_TRUE(items[3]->text().contains("(empty)")) << items[3]->text().toStdString();
    EXPECT_EQ(items[2]->shortcut(), QKeySequence("Ctrl+F3"));
    EXPECT_EQ(window->actions()->action(Slot(CommandId::QuickSaveFirst, 9))->shortcut(),
              QKeySequence("Shift+F9"));
}

TEST_F(PlayTest, FastForwardLatchesFromTheMenuAndTheBarsFollow) {
    Emulation& e = *program.emulation;
    QAction* fast = window->actions()->action(CommandId::FastForward);
    auto* button = qobject_cast<QToolButton*>(window->toolBar()->widgetForAction(fast));
    ASSERT_NE(button, nullptr);
    trigger(CommandId::FastForward);
    EXPECT_TRUE(e.fastForward.load());
    EXPECT_TRUE(fast->isChecked());
    EXPECT_TRUE(button->isChecked());
    run(2500);
    // The load figure gives the speed reached while fast-forwarding.
    EXPECT_TRUE(window->mainStatusBar()->loadText().startsWith("x"))
        << window->mainStatusBar()->loadText().toStdString();
    trigger(CommandId::FastForward);
    EXPECT_FALSE(e.fastForward.load());
    EXPECT_FALSE(button->isChecked());
    run(2500);
    EXPECT_TRUE(window->mainStatusBar()->loadText().endsWith("%"))
        << window->mainStatusBar()->loadText().toStdString();
}

TEST_F(PlayTest, RewindFromTheMenuGoesBackASecond) {
    run(2500);
    window->SetPaused(true);
    const uint32_t before = HistoryFrames(program.history);
    ASSERT_GT(before, 60u);
    trigger(CommandId::Rewind);
    EXPECT_EQ(HistoryFrames(program.history), before - kHistoryFramesPerSecond);
    EXPECT_TRUE(window->isPaused());
}

} // namespace
} // namespace quib
