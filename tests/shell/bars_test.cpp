// The toolbar and the status bar of the running window, on Qt's offscreen
// screen: the buttons and their states, the model badge, the load text and
// the lamps as the emulation thread reports them.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "shell/command_actions.h"
#include "shell/dialogs/dialog_pictures.h"
#include "shell/main_status_bar.h"
#include "shell/main_window.h"
#include "shell/qt_host.h"
#include "tests/shell/main_window_rig.h"
#include "tests/shell/wait_for.h"

namespace quib {
namespace {

struct BarsTest : testing::Test, test::MainWindowRig {
    void start(MachineModel model, const std::string& file = {}) {
        program.settings.bBrowseTapes = 0; // a tape named at start-up just plays
        program.files.currentFileName = file;
        startWindow(model);
    }
    MainStatusBar& bar() { return *window->mainStatusBar(); }
};

using test::WaitFor;

TEST_F(BarsTest, TheItemsShareTheCommandActions) {
    start(Model48K);
    QStringList items, tips;
    for (QAction* a : window->toolBar()->actions()) {
        if (a->isSeparator()) {
            items << "|";
            continue;
        }
        QWidget* button = window->toolBar()->widgetForAction(a);
        items << button->objectName();
        tips << button->toolTip();
        EXPECT_FALSE(a->isIconVisibleInMenu() && !a->icon().isNull())
            << a->objectName().toStdString();
    }
    EXPECT_EQ(items.join(" "),
              "command112 command102 command103 | command111 command241 command242 | "
              "command251 command284");
    EXPECT_EQ(tips.join(", "), "Reset [F5], Open [F2], Save [F7], Pause [F3], Full Screen [F4], "
                               "Sound [F8], Options [F9], Fast-Forward [F12]");
    // Every button shows a picture, crisp at twice the size too.
    for (QToolButton* b : window->toolBar()->findChildren<QToolButton*>()) {
        if (b->objectName().startsWith("command")) {
            EXPECT_FALSE(b->icon().isNull());
            EXPECT_EQ(b->icon().pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));
        }
    }
}

TEST_F(BarsTest, ButtonsFollowPauseSoundFullScreenAndTheCurrentFile) {
    start(Model48K);
    MainToolBar& t = *window->toolBar();
    QAction* save = window->actions()->action(CommandId::Save);
    QWidget* saveButton = t.widgetForAction(save);
    EXPECT_FALSE(saveButton->isEnabled()); // no current file
    EXPECT_FALSE(t.showsPaused());

    const QImage running = t.pauseButton()->icon().pixmap(16, 16).toImage();
    window->SetPaused(true);
    EXPECT_TRUE(t.showsPaused());
    EXPECT_NE(t.pauseButton()->icon().pixmap(16, 16).toImage(), running);
    EXPECT_FALSE(t.pauseButton()->isChecked()); // shown by the image, not pressed
    t.pauseButton()->click();                   // the button resumes
    EXPECT_FALSE(window->isPaused());
    EXPECT_FALSE(t.showsPaused());

    const bool soundOn = program.settings.bSound.load() != 0;
    EXPECT_EQ(t.showsSoundOn(), soundOn);
    t.soundButton()->click();
    EXPECT_EQ(program.settings.bSound.load() != 0, !soundOn);
    EXPECT_EQ(t.showsSoundOn(), !soundOn);

    program.files.currentFileName = "/somewhere/game.z80";
    window->refreshView();
    EXPECT_TRUE(saveButton->isEnabled());

    QToolButton* fullScreen = qobject_cast<QToolButton*>(
        t.widgetForAction(window->actions()->action(CommandId::FullScreen)));
    window->commandFullScreen();
    EXPECT_TRUE(fullScreen->isChecked());
    EXPECT_FALSE(t.isVisible());
    EXPECT_FALSE(bar().isVisible());
    window->commandFullScreen();
    EXPECT_FALSE(fullScreen->isChecked());
    EXPECT_TRUE(t.isVisible());
    EXPECT_TRUE(bar().isVisible());
}

TEST_F(BarsTest, LoadShownEverySecondAndKeptWhilePaused) {
    start(Model48K);
    EXPECT_EQ(bar().loadText(), "99%");
    // The load's part is wide enough for its widest text.
    const auto* load = bar().findChild<QLabel*>("load");
    ASSERT_NE(load, nullptr);
    EXPECT_GE(load->contentsRect().width(), load->fontMetrics().horizontalAdvance("99%"));
    const QRegularExpression twoDigits("^\\d\\d%$");
    ASSERT_TRUE(WaitFor([&] { return bar().loadText() != "99%"; })) << "no load shown";
    EXPECT_TRUE(twoDigits.match(bar().loadText()).hasMatch()) << bar().loadText().toStdString();
    window->SetPaused(true);
    // The emulation posts its updates with the lock held: all are queued now.
    QApplication::processEvents();
    const QString paused = bar().loadText();
    QTest::qWait(2500); // two seconds' updates, were there any
    EXPECT_EQ(bar().loadText(), paused);
}

TEST_F(BarsTest, PentagonShowsThe128Badge) {
    start(ModelPentagon);
    ASSERT_TRUE(WaitFor([&] { return bar().shownModel() == ModelPentagon; }));
    EXPECT_EQ(ModelBadgeText(bar().shownModel()), "128");
    EXPECT_EQ(ModelBadge(ModelPentagon).pixmap(kModelBadgeSize, 2.0).toImage(),
              ModelBadge(Model128).pixmap(kModelBadgeSize, 2.0).toImage());
    // The six badges differ from each other.
    const MachineModel models[] = {Model48K,   ModelPlus,   Model128,
                                   ModelPlus2, ModelPlus2A, ModelPlus3};
    for (MachineModel a : models)
        for (MachineModel b : models)
            if (a < b) {
                EXPECT_NE(ModelBadge(a).pixmap(kModelBadgeSize).toImage(),
                          ModelBadge(b).pixmap(kModelBadgeSize).toImage())
                    << a << " " << b;
            }
}

TEST_F(BarsTest, TapeLampFollowsATapeLoadAndCatchesUpWhenShownAgain) {
    const std::filesystem::path tzx =
        std::filesystem::path(QUIB_TESTDATA_DIR) / "corpus/software/hello_tzx_00.tzx";
    start(Model48K, tzx.string());
    // Each lamp has words for the pointer and for screen readers.
    QWidget* tapeLamp = bar().findChild<QWidget*>("tapeLamp");
    QWidget* diskLamp = bar().findChild<QWidget*>("diskLamp");
    ASSERT_TRUE(tapeLamp && diskLamp);
    EXPECT_EQ(tapeLamp->accessibleName(), "TAPE lamp");
    EXPECT_EQ(diskLamp->accessibleName(), "DISK lamp");
    EXPECT_EQ(diskLamp->toolTip(), "DISK: the disk drive's motor is off");
    // Over their own lamps, side by side.
    EXPECT_LT(diskLamp->geometry().right(), tapeLamp->geometry().left());
    EXPECT_GT(tapeLamp->width(), 0);
    ASSERT_TRUE(WaitFor([&] { return bar().tapeLit(); })) << "the lamp never lit";
    EXPECT_FALSE(bar().diskLit());
    EXPECT_EQ(tapeLamp->toolTip(), "TAPE: the tape is in use");
    EXPECT_EQ(tapeLamp->accessibleDescription(), tapeLamp->toolTip());
    // Hidden while the tape plays on: nothing reaches the bar, and it shows
    // the lamp as it is once it is back.
    program.settings.bStatus = 0;
    bar().hide();
    const auto machineLamp = [&] {
        std::lock_guard lock(program.emulation->emulationLock);
        return ReadMachineStatus(program.machine).tape;
    };
    ASSERT_TRUE(WaitFor([&] { return !machineLamp(); })) << "the lamp never went out";
    EXPECT_TRUE(bar().tapeLit()); // as it was when hidden
    program.settings.bStatus = 1;
    bar().show();
    EXPECT_TRUE(WaitFor([&] { return !bar().tapeLit(); }));
}

} // namespace
} // namespace quib
