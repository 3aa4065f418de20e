// The main window on a real X server (run_under_xvfb.sh): the menu bar as the
// user sees it, and every accelerator sent as a real key event (xdotool)
// reaching its command and not the Spectrum, while an Alt letter that is no
// command does reach the Spectrum. Screenshots of the open ZX menu are kept
// in the build folder.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "input/keyboard_matrix.h"
#include "shell/command_actions.h"
#include "shell/main_window.h"
#include "shell/qt_host.h"
#include "shell/video_widget.h"

namespace quib {
namespace {

void wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs xdotool while the window keeps handling its events.
void xdotool(const QStringList& arguments) {
    QProcess p;
    p.start("xdotool", arguments);
    ASSERT_TRUE(p.waitForStarted());
    // A key may open a dialog whose own loop sees the process end.
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(10))
        QApplication::processEvents();
    ASSERT_EQ(p.exitCode(), 0) << arguments.join(' ').toStdString();
    wait(150);
}

QString artifact(const QString& name) {
    QDir().mkpath(QUIB_ARTIFACTS_DIR);
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
    return QString(QUIB_ARTIFACTS_DIR) + "/" + name + "_" + scale + "x.png";
}

struct MenuKeysTest : testing::Test {
    QtHost desktop;
    Program program{std::filesystem::path()};
    std::unique_ptr<MainWindow> window;
    QList<CommandId> commands;
    QTimer dialogCloser;

    void SetUp() override {
        program.settings.iZXModel = Model48K;
        ApplyMachineSettings(program.machine, program.settings);
        InstallQtHost(program, desktop);
        program.host.showNotice = [](void*, std::string_view, std::string_view, uint32_t) {
            return false;
        };
        MakeEmulation(program);
        window = std::make_unique<MainWindow>(program, desktop);
        for (const auto& [id, action] : window->actions()->all())
            QObject::connect(action, &QAction::triggered, [this, id] { commands << id; });
        // A command's dialog is closed as soon as it shows.
        QObject::connect(&dialogCloser, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
        dialogCloser.start(50);
        window->show();
        activate();
        window->startEmulation();
        window->SetPaused(false);
        wait(500);
    }
    void TearDown() override {
        dialogCloser.stop();
        window->shutDown();
    }
    void activate() {
        xdotool({"windowactivate", "--sync", QString::number(window->winId())});
        QElapsedTimer t;
        t.start();
        while (!window->isActiveWindow() && t.elapsed() < 5000) wait(20);
        ASSERT_TRUE(window->isActiveWindow());
    }
};

// One line per item: text, the shortcut shown, and its state.
QStringList describe(QMenu* menu) {
    QStringList lines;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            lines << "-";
            continue;
        }
        QString line = a->text();
        const QString keys = a->shortcut().toString(QKeySequence::NativeText);
        if (!keys.isEmpty()) line += "\t" + keys;
        if (a->isCheckable()) line += a->isChecked() ? " [on]" : " [off]";
        if (!a->isEnabled()) line += " [grey]";
        lines << line;
    }
    return lines;
}

TEST_F(MenuKeysTest, MenuBarAsShown) {
    wait(2500); // the copyright screen, for the screenshot
    window->SetPaused(true);
    program.settings.bSound = 1;
    window->refreshView();
    const QList<QAction*> popups = window->menuBar()->actions();
    ASSERT_EQ(popups.size(), 4);
    const struct {
        const char* title;
        const char* help;
        QStringList items;
    } expected[] = {
        {"&ZX",
         "Contains commands for the emulated ZX Spectrum",
         {"&Open...\tF2", "&Save\tF7 [grey]", "Save &As...\tAlt+F7", "-", "&Pause\tF3 [on]",
          "&Reset\tF5", "Poke &Memory...", "-", "Properties", "-", "E&xit", "-",
          "Start &Recording...\tAlt+F11", "Roll&back Recording\tAlt+F12 [grey]"}},
        {"&Options",
         "Contains commands for customizing the emulator",
         {"&Toolbar [on]", "Status &Bar [on]", "-", "&Full Screen\tF4 [off]", "&Sound\tF8 [on]",
          "-", "&Options...\tF9", "-", "&Debugger...\tF6"}},
        {"&Help",
         "Contains commands for displaying Help",
         {"&Help Topics", "-", "Tip of the &Day...", "&48K Keyboard \tAlt+F1 [off]", "-",
          "&About quib"}},
        {"&Play",
         "Contains commands for rewinding, fast-forwarding and quick saves",
         {"&Rewind One Second\tF11 (hold)", "&Fast-Forward\tF12 (hold) [off]", "-", "Quick &Save",
          "Quick &Load"}},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(popups[i]->text(), expected[i].title);
        EXPECT_EQ(popups[i]->statusTip(), expected[i].help);
        EXPECT_EQ(describe(popups[i]->menu()).join(" | ").toStdString(),
                  expected[i].items.join(" | ").toStdString());
    }

    // Alt+Z opens the ZX menu, with a file in the recent list above Exit.
    program.addRecentFile(std::string(QUIB_TESTDATA_DIR) + "/corpus/software/jetpaco.tap");
    xdotool({"key", "alt+z"});
    QMenu* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->title(), "&ZX");
    EXPECT_EQ(describe(open).mid(10).join(" | ").toStdString(),
              "jetpaco.tap | - | E&xit | - | Start &Recording...\tAlt+F11 | Roll&back "
              "Recording\tAlt+F12 [grey]");
    wait(300);
    QProcess::execute("import", {"-window", "root", artifact("menu_zx")});
    xdotool({"key", "Escape"});
    xdotool({"key", "Escape"});

    // The pointer on a popup's title shows the popup's help.
    const QRect options = window->menuBar()->actionGeometry(popups[1]);
    // xdotool counts device pixels.
    const QPoint at = window->menuBar()->mapToGlobal(options.center()) * window->devicePixelRatio();
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    EXPECT_EQ(window->statusBar()->currentMessage(), expected[1].help);
}

TEST_F(MenuKeysTest, AcceleratorsReachTheirCommandsAndNotTheSpectrum) {
    using C = CommandId;
    // F7 saves the current file: one in a scratch folder.
    const QTemporaryDir scratchDir; // goes with the test, however it ends
    ASSERT_TRUE(scratchDir.isValid());
    const QString scratch = scratchDir.path();
    window->SetPaused(true);
    program.files.currentFileName = (scratch + "/saved.zxs").toStdString();
    window->SetPaused(false);
    window->refreshView();

    const struct {
        const char* keys;
        CommandId command;
    } cases[] = {
        {"F2", C::Open},
        {"F7", C::Save},
        {"alt+F7", C::SaveAs},
        {"F3", C::Pause},
        {"F3", C::Pause},
        {"F5", C::Reset},
        {"F4", C::FullScreen},
        {"alt+Return", C::FullScreen},
        {"alt+KP_Enter", C::FullScreen},
        {"F4", C::FullScreen},
        {"F8", C::Sound},
        {"F8", C::Sound},
        {"F9", C::Options},
        {"alt+F1", C::KeyboardHelp},
        {"alt+F1", C::KeyboardHelp},
        {"alt+F2", C::RecentLast},
        {"alt+F10", C::NextModel},
        {"alt+KP_Add", C::Faster},
        {"alt+KP_Subtract", C::Slower},
        {"alt+KP_Multiply", C::MaximumSpeed},
        {"alt+KP_Divide", C::NormalSpeed},
        {"alt+Pause", C::TzxPlayStop},
        {"alt+Insert", C::InsertDiskA},
        {"alt+Home", C::InsertDiskB},
        {"alt+Prior", C::SpareInsertDisk},
        {"alt+Delete", C::EjectDiskA},
        {"alt+End", C::EjectDiskB},
        {"alt+Next", C::SpareEjectDisk},
        {"ctrl+alt+End", C::ModelPlus},
        {"ctrl+alt+KP_1", C::ModelPlus},
        {"ctrl+alt+Down", C::ModelPlus2},
        {"ctrl+alt+KP_2", C::ModelPlus2},
        {"ctrl+alt+Next", C::ModelPlus3},
        {"ctrl+alt+KP_3", C::ModelPlus3},
        {"alt+d", C::Statistics},
        {"alt+d", C::Statistics},
        {"alt+t", C::TapeBrowser},
        {"alt+u", C::ContentionTiming},
        {"alt+x", C::DisplayInformation},
        {"alt+2", C::DoubleSize},
        {"alt+1", C::NormalSize},
        {"shift+F1", C::QuickSaveFirst},
        {"ctrl+F9", C::QuickLoadLast},
    };
    // Alt, Ctrl and Shift themselves are Spectrum keys, and so is Num Lock,
    // which xdotool presses to reach the keypad digits; nothing else may be held.
    const std::set<unsigned> modifiers = {0x10, 0x11, 0x12, 0x90};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        activate();
        commands.clear();
        xdotool({"keydown", c.keys});
        for (const auto& [identity, vk] : window->video()->heldKeys())
            EXPECT_TRUE(modifiers.count(vk)) << "a Spectrum key is held: " << vk;
        xdotool({"keyup", c.keys});
        EXPECT_EQ(commands, QList<CommandId>({c.command}));
        EXPECT_TRUE(window->video()->heldKeys().empty());
    }
    EXPECT_EQ(window->video()->size(), QSize(256, 192));
    EXPECT_FALSE(window->inFullScreen());
}

// Rewind and fast-forward follow their keys while held, and nothing else sees them.
TEST_F(MenuKeysTest, F11AndF12ActWhileHeld) {
    activate();
    commands.clear();
    for (const char* key : {"F11", "F12"}) {
        SCOPED_TRACE(key);
        const bool rewind = std::string(key) == "F11";
        xdotool({"keydown", key});
        EXPECT_EQ(program.emulation->rewinding.load(), rewind);
        EXPECT_EQ(program.emulation->fastForward.load(), !rewind);
        EXPECT_TRUE(window->video()->heldKeys().empty());
        xdotool({"keyup", key});
        EXPECT_FALSE(program.emulation->rewinding.load());
        EXPECT_FALSE(program.emulation->fastForward.load());
    }
    EXPECT_TRUE(commands.isEmpty());
}

TEST_F(MenuKeysTest, AltWithALetterThatIsNoCommandReachesTheSpectrum) {
    commands.clear();
    // Alt alone leaves the keyboard with the Spectrum: no menu takes the next key.
    xdotool({"key", "alt"});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), window->video());
    xdotool({"keydown", "w"});
    EXPECT_TRUE(program.machine.keyboard.rows[kKeyW.row].load() & (1 << kKeyW.bit));
    xdotool({"keyup", "w"});

    xdotool({"keydown", "alt+q"});
    bool heldQ = false;
    for (const auto& [identity, vk] : window->video()->heldKeys()) heldQ |= vk == 'Q';
    EXPECT_TRUE(heldQ);
    EXPECT_TRUE(program.machine.keyboard.rows[kKeyQ.row].load() & (1 << kKeyQ.bit));
    xdotool({"keyup", "alt+q"});
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_FALSE(program.machine.keyboard.rows[kKeyQ.row].load() & (1 << kKeyQ.bit));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

} // namespace
} // namespace quib
