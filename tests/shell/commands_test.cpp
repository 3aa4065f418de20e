// Every command of the main window, triggered through its action on a real
// program under Qt's offscreen platform: what it changes in the machine, the
// settings and the window, and whether the emulation is paused afterwards.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "host/recent_files.h"
#include "machine/reset.h"
#include "shell/command_actions.h"
#include "shell/main_window.h"
#include "shell/qt_host.h"
#include "shell/video_widget.h"
#include "tests/shell/main_window_rig.h"
#include "tests/shell/wait_for.h"

namespace quib {
namespace {

// The trailing slash lets file names be appended straight onto this folder.
const std::string kSoftware = std::string(QUIB_TESTDATA_DIR) + "/corpus/software/";

// This is a global because the chooser lambda installed in SetUp captures nothing, so it can only
// count through file-scope state. Tests that check the count reset it first.
int filesAsked = 0; // times a drive asked for a disk image

struct CommandsTest : testing::Test, test::MainWindowRig {
    void SetUp() override {
        startWindow(Model48K, [](Program& p) {
            // The drives ask this instead of a file dialog; notices are not shown.
            p.host.chooseFileToOpen = [](void*, std::string_view, std::string_view, std::string&) {
                ++filesAsked;
                // False answers that no file was chosen, so each request from a drive is counted
                // and ends without a file.
                return false;
            };
            p.host.showNotice = [](void*, std::string_view, std::string_view, uint32_t) {
                return false;
            };
        });
    }

    // Fires a command's action and then processes pending Qt events, so queued effects are
    // finished before the checks. ASSERT_NE returns from this helper only, so the calling test
    // goes on after a missing action.
    void trigger(CommandId id) {
        QAction* a = window->actions()->action(id);
        ASSERT_NE(a, nullptr) << int(id);
        a->trigger();
        QApplication::processEvents();
    }
    // This is the model in the atomic setting, not the model of the running machine.
    MachineModel configuredModel() const { return MachineModel(program.settings.iZXModel.load()); }
};

// The screen memory as a machine just switched on shows it.
bool screenHasStartupNoise(MachineState& m) {
    // Builds a second machine of the same model, resets it and fills its screen as at switch-on,
    // then compares the shown screen bytes. A match means the machine under test was just reset
    // rather than left with its earlier picture.
    auto fresh = std::make_unique<MachineState>();
    fresh->model = m.model;
    ResetMachine(*fresh);
    FillStartupScreen(*fresh);
    return std::memcmp(m.displayedScreen(), fresh->displayedScreen(), kScreenBytes) == 0;
}

TEST_F(CommandsTest, MachineAndSettingsCommands) {
    struct Case {
        const char* name;
        CommandId command;
        // This is the pause state set just before the command is triggered.
        bool pausedBefore;
        std::function<void(Program&)> before;
        std::function<void(Program&, MainWindow&)> check;
        // This is the pause state the window must be in once the command and its events are
        // processed.
        bool pausedAfter;
    };
    using C = CommandId;
    // Sets both the configured model and the machine's own iZXModel, so that next-model and reset
    // start from the same model.
    const auto model = [](MachineModel configured) {
        return [configured](Program& p) {
            p.settings.iZXModel = configured;
            p.machine.iZXModel = configured;
        };
    };
    // A model change counts as done only when the settings and the machine agree on the model, the
    // current file name is empty and the screen matches a freshly switched-on machine.
    const auto expectModel = [](MachineModel wanted) {
        return [wanted](Program& p, MainWindow&) {
            EXPECT_EQ(p.settings.iZXModel.load(), wanted);
            EXPECT_EQ(p.machine.model, wanted);
            EXPECT_TRUE(p.files.currentFileName.empty());
            EXPECT_TRUE(screenHasStartupNoise(p.machine));
        };
    };
    // The speed cases below show the steps: faster takes 20 ms to 18, slower takes 38 to 40, and
    // each stops at its end, 0 or 40. Maximum speed sets 0 and normal speed sets 20.
    const auto cycle = [](uint32_t ms) { return [ms](Program& p) { p.settings.dwCycleMS = ms; }; };
    const auto expectCycle = [](uint32_t ms) {
        return [ms](Program& p, MainWindow&) { EXPECT_EQ(p.settings.dwCycleMS.load(), ms); };
    };
    const auto nothing = [](Program&) {};
    // The next-model cases show that the order wraps from the +3 to the 48K and that the Pentagon
    // is followed by the +2. Model and reset cases that start paused stay paused, while "model +3,
    // running" stays running.
    const Case cases[] = {
        {"next model after the Pentagon is the +2", C::NextModel, true, model(ModelPentagon),
         expectModel(ModelPlus2), true},
        {"next model after the +3 is the 48K", C::NextModel, true, model(ModelPlus3),
         expectModel(Model48K), true},
        {"next model after the 48K is the +", C::NextModel, true, model(Model48K),
         expectModel(ModelPlus), true},
        {"model +", C::ModelPlus, true, nothing, expectModel(ModelPlus), true},
        {"model +2", C::ModelPlus2, true, nothing, expectModel(ModelPlus2), true},
        {"model +3, running", C::ModelPlus3, false, nothing,
         [](Program& p, MainWindow&) { EXPECT_EQ(p.machine.model, ModelPlus3); }, false},
        {"reset takes the configured model and forgets the file", C::Reset, true,
         [](Program& p) {
             // Both fields are set to 128, so the reset's result shows it took the configured
             // model. The file name set here must be gone afterwards.
             p.settings.iZXModel = Model128;
             p.machine.iZXModel = Model128;
             p.files.currentFileName = "/somewhere/game.tap";
         },
         expectModel(Model128), true},
        {"faster", C::Faster, false, cycle(20), expectCycle(18), false},
        {"faster stops at 0", C::Faster, false, cycle(0), expectCycle(0), false},
        {"slower", C::Slower, false, cycle(38), expectCycle(40), false},
        {"slower stops at 40", C::Slower, false, cycle(40), expectCycle(40), false},
        {"maximum speed", C::MaximumSpeed, false, cycle(20), expectCycle(0), false},
        {"normal speed", C::NormalSpeed, true, cycle(4), expectCycle(20), true},
        {"pause", C::Pause, false, nothing, [](Program&, MainWindow&) {}, true},
        {"pause again resumes", C::Pause, true, nothing, [](Program&, MainWindow&) {}, false},
        {"sound off", C::Sound, false, [](Program& p) { p.settings.bSound = 1; },
         [](Program& p, MainWindow&) { EXPECT_EQ(p.settings.bSound.load(), 0); }, false},
        {"sound on", C::Sound, true, [](Program& p) { p.settings.bSound = 0; },
         [](Program& p, MainWindow&) { EXPECT_EQ(p.settings.bSound.load(), 1); }, true},
        {"48K keyboard help on", C::KeyboardHelp, false, nothing,
         [](Program& p, MainWindow&) { EXPECT_TRUE(p.machine.video.keyboardHelp); }, false},
        {"48K keyboard help off", C::KeyboardHelp, true,
         [](Program& p) { p.machine.video.keyboardHelp = true; },
         [](Program& p, MainWindow&) { EXPECT_FALSE(p.machine.video.keyboardHelp); }, true},
        {"statistics on", C::Statistics, false, nothing,
         [](Program&, MainWindow& w) { EXPECT_TRUE(w.statisticsOn()); }, false},
        {"TZX play with no TZX does nothing", C::TzxPlayStop, false, nothing,
         [](Program& p, MainWindow&) { EXPECT_FALSE(p.machine.tape.player.playing); }, false},
        {"Alt+Page Up does nothing", C::SpareInsertDisk, false, nothing,
         [](Program&, MainWindow&) {}, false},
        {"help topics pause and stay paused", C::HelpTopics, false, nothing,
         [](Program&, MainWindow&) {}, true},
        {"Alt+F2 with no recent file does nothing", C::RecentLast, false,
         [](Program& p) { p.recentFiles = {}; },
         [](Program& p, MainWindow&) { EXPECT_TRUE(p.files.currentFileName.empty()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is first paused, so its before-hook changes the machine while the emulation is
        // held. Only then is the case's own pause state set.
        window->SetPaused(true);
        c.before(program);
        window->SetPaused(c.pausedBefore);
        trigger(c.command);
        c.check(program, *window);
        EXPECT_EQ(window->isPaused(), c.pausedAfter);
        // The checks follow the state.
        EXPECT_EQ(window->actions()->action(C::Pause)->isChecked(), window->isPaused());
    }
    // Closes every other top-level widget, among them the window that help topics opened, so it
    // does not remain for later tests.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window.get()) w->close(); // the help window
}

// Inserting a disk asks for a file only on a +3, and drive B only asks when two drives are set.
// Every insert leaves the emulation paused.
TEST_F(CommandsTest, DisksOnlyWhereTheModelAndSettingsHaveThem) {
    struct Case {
        MachineModel model;
        bool twoDrives;
        CommandId command;
        int asked; // times the file chooser was asked
    };
    using C = CommandId;
    const Case cases[] = {
        {Model48K, true, C::InsertDiskA, 0},    {Model128, true, C::InsertDiskA, 0},
        {ModelPlus3, false, C::InsertDiskA, 1}, {ModelPlus3, false, C::InsertDiskB, 0},
        {ModelPlus3, true, C::InsertDiskB, 1},
    };
    for (const Case& c : cases) {
        // The trace packs both values into one number, command times 1000 plus model, so a failure
        // shows which case it was.
        SCOPED_TRACE(int(c.command) * 1000 + c.model);
        program.settings.iZXModel = c.model;
        program.machine.iZXModel = c.model;
        // The reset makes the machine take the model just configured. The two-drives flag is set
        // after it, directly on the machine's disk state.
        trigger(C::Reset);
        program.machine.diskState.bTwoDrives = c.twoDrives;
        window->SetPaused(true);
        // The count is cleared per case, so it covers only this command's requests.
        filesAsked = 0;
        trigger(c.command);
        EXPECT_EQ(filesAsked, c.asked);
        EXPECT_TRUE(window->isPaused());
    }
    // Eject: any model; drive B only with two drives.
    program.machine.diskState.bTwoDrives = false;
    DiskImage& b = program.machine.diskState.drive[1];
    b.fileName = "/somewhere/disk.dsk";
    // With one drive, ejecting B leaves its file name alone. With two drives, the eject below
    // clears it.
    trigger(C::EjectDiskB);
    EXPECT_FALSE(b.fileName.empty());
    program.machine.diskState.bTwoDrives = true;
    trigger(C::EjectDiskB);
    EXPECT_TRUE(b.fileName.empty());
}

TEST_F(CommandsTest, WindowCommands) {
    using C = CommandId;
    window->SetPaused(false);
    // With the border in the window the sizes are of the bordered picture.
    const struct {
        int border;
        CommandId command;
        QSize size;
    } sizes[] = {{0, C::DoubleSize, {512, 384}},
                 {0, C::NormalSize, {256, 192}},
                 {1, C::DoubleSize, {640, 480}},
                 {1, C::NormalSize, {320, 240}},
                 {0, C::NormalSize, {256, 192}}};
    // Double size is twice normal: 256 by 192 without the border and 320 by 240 with it, so 512 by
    // 384 and 640 by 480. WaitFor allows for the resize arriving after trigger returns.
    for (const auto& c : sizes) {
        program.settings.bWindowBorder = c.border;
        trigger(c.command);
        EXPECT_TRUE(test::WaitFor([&] { return window->video()->size() == c.size; }))
            << c.border << " " << int(c.command) << ": " << window->video()->width() << "x"
            << window->video()->height();
    }

    // The bars come and go, the picture keeps its size.
    for (C bar : {C::Toolbar, C::StatusBar}) {
        // Two triggers per bar: the first toggles the bar and the second restores it, so both bars
        // are back as they started before the full-screen part.
        for (int i = 0; i < 2; ++i) {
            const bool wasOn = bar == C::Toolbar ? program.settings.bToolbar.load()
                                                 : program.settings.bStatus.load();
            trigger(bar);
            const bool on = bar == C::Toolbar ? program.settings.bToolbar.load()
                                              : program.settings.bStatus.load();
            EXPECT_NE(on, wasOn);
            QWidget* widget =
                bar == C::Toolbar ? static_cast<QWidget*>(window->toolBar()) : window->statusBar();
            EXPECT_EQ(widget->isVisible(), on);
            // The picture stays 256 by 192 whether or not the bar is shown.
            EXPECT_TRUE(test::WaitFor([&] { return window->video()->size() == QSize(256, 192); }));
            EXPECT_EQ(window->actions()->action(bar)->isChecked(), on);
        }
    }

    // Full screen: the sizes are ignored, the bars greyed; back leaves the emulation paused.
    EXPECT_FALSE(window->isPaused());
    trigger(C::FullScreen);
    ASSERT_TRUE(window->inFullScreen());
    // Entering full screen paused the emulation, which was running just before.
    EXPECT_TRUE(window->isPaused());
    EXPECT_TRUE(test::WaitFor([&] { return window->video()->width() > 256; }));
    const QSize full = window->video()->size();
    trigger(C::DoubleSize);
    trigger(C::NormalSize);
    // Without this wait, the equality could hold only because a deferred resize had not been
    // processed yet.
    QTest::qWait(50); // time to show a change, were there one
    EXPECT_EQ(window->video()->size(), full);
    EXPECT_FALSE(window->actions()->action(C::Toolbar)->isEnabled());
    EXPECT_FALSE(window->actions()->action(C::HelpTopics)->isEnabled());
    EXPECT_TRUE(window->actions()->action(C::FullScreen)->isChecked());
    // Pause toggles, so this resumes the emulation that entering full screen paused. Leaving full
    // screen then pauses it again.
    trigger(C::Pause);
    trigger(C::FullScreen);
    EXPECT_FALSE(window->inFullScreen());
    EXPECT_TRUE(window->isPaused());
    EXPECT_TRUE(window->actions()->action(C::Toolbar)->isEnabled());
    EXPECT_TRUE(test::WaitFor([&] { return window->video()->size() == QSize(256, 192); }));
}

// Each dialog opens with the emulation paused, and closing it brings back
// the state before.
TEST_F(CommandsTest, DialogCommandsPauseAroundTheirDialog) {
    using C = CommandId;
    const C commands[] = {
        C::Open,        C::SaveAs, C::PokeMemory,       C::Properties,  C::Options,
        C::TipOfTheDay, C::About,  C::ContentionTiming, C::TapeBrowser, C::DisplayInformation};
    // For each command the emulation runs first. A 20 ms timer waits for a modal dialog, records
    // whether the window is paused and the dialog's class, and rejects the dialog.
    for (C command : commands) {
        SCOPED_TRACE(int(command));
        window->SetPaused(false);
        bool pausedInDialog = false;
        QString dialog;
        QTimer poll;
        // A timer is needed because trigger does not return while a modal dialog runs its own
        // event loop. The timer's callback fires inside that loop.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                pausedInDialog = window->isPaused();
                dialog = d->metaObject()->className();
                d->reject();
            }
        });
        poll.start(20);
        trigger(command);
        poll.stop();
        EXPECT_FALSE(dialog.isEmpty()) << "no dialog";
        EXPECT_TRUE(pausedInDialog) << dialog.toStdString();
        // After the reject, the running state from before the dialog must be back.
        EXPECT_FALSE(window->isPaused());
    }
}

TEST_F(CommandsTest, RecentFilesOpenTheNewestAndKeepAFailedEntry) {
    using C = CommandId;
    const std::string older = kSoftware + "hello_sna_00.sna";
    const std::string newer = kSoftware + "hello_z80_00_v1.z80";
    AddRecentFile(program.recentFiles, older);
    AddRecentFile(program.recentFiles, newer);
    window->rebuildRecentFiles();
    window->SetPaused(false);
    // The newer file was added last, so it is the one Alt+F2 opens. Save becomes enabled because
    // there is now a current file.
    trigger(C::RecentLast); // Alt+F2: the newer of two
    EXPECT_EQ(program.files.currentFileName, newer);
    EXPECT_FALSE(window->isPaused());
    EXPECT_TRUE(window->actions()->action(C::Save)->isEnabled());

    // The older entry from its menu item: it becomes the newest.
    QList<QAction*> items = window->recentFileActions();
    // The menu holds one action per file plus a separator after them.
    ASSERT_EQ(items.size(), 3); // two files and the separator
    EXPECT_EQ(items[0]->text(), "hello_z80_00_v1.z80");
    EXPECT_EQ(items[0]->statusTip(), QString::fromStdString("Opens '" + newer + "'"));
    items[1]->trigger();
    QApplication::processEvents();
    EXPECT_EQ(program.files.currentFileName, older);
    EXPECT_EQ(RecentFilePath(program.recentFiles, 122), older);
    EXPECT_EQ(window->recentFileActions()[0]->text(), "hello_sna_00.sna");

    // A file that went away: greyed in the menu; opening it keeps the entry
    // and the current name.
    const std::string gone = (std::filesystem::temp_directory_path() / "quib-gone.sna").string();
    // The file does not exist. Added last, it becomes the newest entry, so Alt+F2 tries to open
    // it.
    AddRecentFile(program.recentFiles, gone);
    window->rebuildRecentFiles();
    EXPECT_FALSE(window->recentFileActions()[0]->isEnabled());
    trigger(C::RecentLast);
    EXPECT_EQ(program.files.currentFileName, older);
    // The failed open leaves all three entries in the list and keeps the older file as the current
    // one.
    EXPECT_EQ(RecentFileCount(program.recentFiles), 3);
    EXPECT_EQ(RecentFilePath(program.recentFiles, 123), gone);
}

TEST_F(CommandsTest, SaveIsGreyedWithoutAFileAndSavesTheCurrentOne) {
    QAction* save = window->actions()->action(CommandId::Save);
    EXPECT_FALSE(save->isEnabled());
    const auto file = std::filesystem::temp_directory_path() / "quib-commands-save.zxs";
    // The file is removed first, so its existence afterwards shows that Save wrote it. The
    // emulation is paused beforehand and must still be paused after saving.
    std::filesystem::remove(file);
    window->SetPaused(true);
    program.files.currentFileName = file.string();
    window->refreshView();
    EXPECT_TRUE(save->isEnabled());
    trigger(CommandId::Save);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(window->isPaused());
    std::filesystem::remove(file);
}

TEST_F(CommandsTest, ExitClosesTheWindowWithTheEmulationPaused) {
    window->SetPaused(false);
    // The action is fired without the trigger helper, so the pause can be checked before any
    // events run.
    window->actions()->action(CommandId::Exit)->trigger();
    // The pause takes effect at once, while the window is still open.
    EXPECT_TRUE(window->isPaused());
    QApplication::processEvents(); // the close comes as a posted event
    EXPECT_FALSE(window->isVisible());
}

// The list lives in the settings: a program started again on the same
// settings file shows the same entries.
TEST(RecentFilesMenu, SameAfterARestart) {
    // Each run builds a whole program on the same settings file. Only the first run adds files, so
    // the second must read the list back from the settings.
    const auto file = std::filesystem::temp_directory_path() / "quib-recent-restart.reg";
    std::filesystem::remove(file);
    const std::vector<std::string> names = {"hello_sna_00.sna", "jetpaco.tap",
                                            "hello_z80_00_v1.z80"};
    QStringList shown[2];
    // Each run's objects are local to the loop body. The first program and window are destroyed,
    // after shutDown, before the second run loads the settings.
    for (int run = 0; run < 2; ++run) {
        QtHost desktop;
        Program program{file};
        LoadProgramSettings(program);
        InstallQtHost(program, desktop);
        MakeEmulation(program);
        MainWindow window(program, desktop);
        if (run == 0)
            for (const std::string& name : names) program.addRecentFile(kSoftware + name);
        for (QAction* a : window.recentFileActions())
            if (!a->isSeparator()) shown[run] << a->text();
        window.shutDown();
    }
    // Newest first: the file added last heads the menu.
    EXPECT_EQ(shown[0], QStringList({"hello_z80_00_v1.z80", "jetpaco.tap", "hello_sna_00.sna"}));
    EXPECT_EQ(shown[1], shown[0]);
    std::filesystem::remove(file);
}

} // namespace
} // namespace quib
