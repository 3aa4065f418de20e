// The debugger window on a real program under Qt's offscreen platform:
// registers and memory edited in place with key and mouse events, ROM left
// alone as the machine leaves it, and every pane usable in a window the size
// of a 1024 x 768 screen at twice the scale.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "shell/command_actions.h"
#include "shell/debugger/debugger_window.h"
#include "shell/debugger/memory_view.h"
#include "shell/debugger/register_panel.h"
#include "tests/shell/main_window_rig.h"

namespace quib {
namespace {

struct DebuggerWindowTest : testing::Test, test::MainWindowRig {
    DebuggerWindow* debugger = nullptr;
    MachineState& m = program.machine;

    // Opens the debugger with the main window's command, `size` big.
    void open(QSize size = {}) {
        startWindow(Model48K);
        for (int i = 0; i < 20 && m.cpu.PC < 0x0010; ++i) QTest::qWait(20);
        // Made hidden first, so that it opens at the size asked for.
        window->actions()->action(CommandId::Debugger)->trigger();
        debugger = window->findChild<DebuggerWindow*>();
        ASSERT_NE(debugger, nullptr);
        if (size.isValid()) {
            debugger->hide();
            debugger->resize(size);
            debugger->openStopped();
        }
        QApplication::processEvents();
    }
    // Types `text` into a register's field and presses `key`.
    void typeRegister(const char* name, const char* text, Qt::Key key = Qt::Key_Return) {
        QLineEdit* field = debugger->registerPanel()->field(name);
        ASSERT_NE(field, nullptr) << name;
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, key);
        QApplication::processEvents();
    }
    void showMemory(const QString& address, const QString& source = "As paged") {
        QComboBox* sources = debugger->memorySource();
        sources->setCurrentIndex(sources->findText(source));
        ASSERT_GE(sources->currentIndex(), 0) << source.toStdString();
        debugger->memoryAddress()->setText(address);
        QTest::keyClick(debugger->memoryAddress(), Qt::Key_Return);
    }
    void saveScreenshot(const char* name) {
        QDir().mkpath(QUIB_ARTIFACTS_DIR);
        debugger->grab().save(QString(QUIB_ARTIFACTS_DIR) + "/" + name);
    }
};

TEST_F(DebuggerWindowTest, RegistersAreEditedInPlace) {
    open();
    const Z80State before = m.cpu;
    const struct {
        const char* name;
        const char* typed;
        uint16_t Z80State::*pair;
        uint16_t expected; // in the record's own layout
    } cases[] = {
        {"HL", "4000", &Z80State::HL, 0x4000}, {"BC'", "beef", &Z80State::BC_, 0xBEEF},
        {"AF", "12C5", &Z80State::AF, 0xC512}, {"IX", "7", &Z80State::IX, 0x0007},
        {"SP", "FF00", &Z80State::SP, 0xFF00}, {"PC", "8000", &Z80State::PC, 0x8000},
    };
    for (const auto& c : cases) {
        typeRegister(c.name, c.typed);
        EXPECT_EQ(m.cpu.*c.pair, c.expected) << c.name;
    }
    typeRegister("I", "3F");
    EXPECT_EQ(m.cpu.I, 0x3F);
    typeRegister("IM", "2");
    EXPECT_EQ(m.cpu.IM, 2);
    typeRegister("IM", "3"); // no such mode: refused, said so and shown as it is
    EXPECT_EQ(m.cpu.IM, 2);
    EXPECT_TRUE(debugger->statusLine()->text().contains("IM"));
    EXPECT_EQ(debugger->registerPanel()->field("IM")->text(), "2");
    // Escape puts the value back; nothing is changed.
    typeRegister("DE", "1234", Qt::Key_Escape);
    EXPECT_EQ(m.cpu.DE, before.DE);
    EXPECT_EQ(debugger->registerPanel()->field("DE")->text(),
              QStringLiteral("%1").arg(before.DE, 4, 16, QLatin1Char('0')).toUpper());
    // Each flag and flip-flop flips on its own.
    const uint8_t f = m.cpu.F();
    QTest::mouseClick(debugger->registerPanel()->flagButton(0), Qt::LeftButton);
    EXPECT_EQ(m.cpu.F(), f ^ 0x01);
    QTest::mouseClick(debugger->registerPanel()->flagButton(6), Qt::LeftButton);
    EXPECT_EQ(m.cpu.F(), f ^ 0x41);
    EXPECT_EQ(debugger->registerPanel()->flagButton(6)->isChecked(), bool((f ^ 0x41) & 0x40));
    EXPECT_TRUE(window->isPaused());
}

TEST_F(DebuggerWindowTest, MemoryIsEditedInPlaceWhereTheMachineCanWrite) {
    open();
    MemoryView* view = debugger->memoryView();
    // Hex over the bytes, a nibble at a time.
    showMemory("$8000");
    EXPECT_EQ(view->cursorOffset(), 0x8000u);
    view->setFocus();
    QTest::keyClicks(view, "a53");
    EXPECT_EQ(m.memory.map.readByte(0x8000), 0xA5);
    EXPECT_EQ(m.memory.map.readByte(0x8001) >> 4, 0x3);
    // Characters over the characters: click the character column of 8004.
    const int cw = view->fontMetrics().horizontalAdvance('0');
    const int perRow = view->bytesPerRow();
    const unsigned row = (0x8004 - view->topOffset()) / unsigned(perRow);
    const QPoint at(4 + (6 + 3 * perRow + 1 + 4) * cw + cw / 2,
                    4 + int(row) * view->fontMetrics().height() + 2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(view->cursorInCharacters());
    EXPECT_EQ(view->cursorOffset(), 0x8004u);
    QTest::keyClicks(view, "Hi");
    EXPECT_EQ(m.memory.map.readByte(0x8004), 'H');
    EXPECT_EQ(m.memory.map.readByte(0x8005), 'i');

    // A RAM bank chosen: written into the bank (bank 2 is 8000 on the 48K).
    showMemory("$10", "bank 2");
    EXPECT_EQ(view->cursorOffset(), 0x10u);
    view->setFocus();
    QTest::keyClicks(view, "5a");
    EXPECT_EQ(m.memory.store.page(2)[0x10], 0x5A);
    EXPECT_EQ(m.memory.map.readByte(0x8010), 0x5A);

    // ROM, as paged or chosen, stays as it is, and the window says why.
    const uint8_t rom = m.memory.map.readByte(0x0010);
    for (const char* source : {"As paged", "ROM"}) {
        SCOPED_TRACE(source);
        showMemory("$10", source);
        view->setFocus();
        QTest::keyClicks(view, "00");
        EXPECT_EQ(m.memory.map.readByte(0x0010), rom);
        EXPECT_EQ(uint8_t(view->bytes()[0x10]), rom); // the view shows what is there
        EXPECT_TRUE(debugger->statusLine()->text().contains("read-only"));
    }
    EXPECT_TRUE(window->isPaused());
}

// 1024 x 768 at twice the scale is a 512 x 384 screen; the window frame takes its share.
TEST_F(DebuggerWindowTest, EveryPaneIsUsableOnASmallScreen) {
    for (const QSize size : {QSize(504, 348), QSize(760, 540)}) {
        SCOPED_TRACE(size.width());
        if (!debugger) {
            open(size);
        } else {
            debugger->hide();
            debugger->resize(size);
            debugger->openStopped();
            QApplication::processEvents();
        }
        ASSERT_EQ(debugger->size(), size);
        // Every control on the bar, none behind an overflow button.
        QToolBar* bar = debugger->toolBar();
        for (QAction* a : bar->actions()) {
            QWidget* w = bar->widgetForAction(a);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible()) << a->text().toStdString();
            EXPECT_TRUE(bar->rect().contains(w->geometry())) << a->text().toStdString();
        }
        // The register pairs on view, not behind the scroll bar.
        for (const char* name : {"AF", "HL'", "SP", "PC", "I", "R"}) {
            QLineEdit* field = debugger->registerPanel()->field(name);
            EXPECT_EQ(field->visibleRegion().boundingRect().size(), field->size()) << name;
        }
        // The page chooser as wide as its longest name, memory eight bytes a row at least.
        QComboBox* sources = debugger->memorySource();
        EXPECT_GE(sources->width(), sources->sizeHint().width());
        EXPECT_GE(debugger->memoryView()->bytesPerRow(), 8);
        EXPECT_GE(debugger->memoryView()->viewport()->height(),
                  4 * debugger->memoryView()->fontMetrics().height());
        saveScreenshot(size.width() < 600 ? "debugger-small.png" : "debugger-large.png");
    }
}

} // namespace
} // namespace quib
