/*
 * Tests how CenterDialog places a dialog. It centres the dialog over its parent's frame and pushes
 * it back inside the primary screen's work area. With centring off it leaves the dialog where it
 * is unless the dialog is shown as a sheet. With no parent it centres on the screen, and in full
 * screen it drops the context help button. The fixture installs the placement rules as two
 * callbacks that read its own flags, so each test switches centring or full screen by assigning a
 * field.
 */
#include "shell/center_dialog.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace quib {
namespace {

struct CenterDialogTest : testing::Test {
    bool centring = true;
    bool fullScreen = false;
    QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget parent;
    CenterDialogTest() {
        // The callbacks capture this, so the destructor replaces them with an empty set. That
        // keeps them from outliving the fields they read.
        SetDialogPlacementRules({[this] { return centring; }, [this] { return fullScreen; }});
        parent.setGeometry(work.left() + 100, work.top() + 80, 400, 300);
    }
    ~CenterDialogTest() override { SetDialogPlacementRules({}); }
};

TEST_F(CenterDialogTest, CentredOverTheParentWindow) {
    QDialog dialog(&parent);
    dialog.resize(200, 100);
    CenterDialog(&dialog);
    const QRect p = parent.frameGeometry();
    // Worked example: for a frame at x 100 that is 400 wide, a 200 wide dialog goes to 100 + (400
    // - 200) / 2 = 200, and the same sum gives y.
    EXPECT_EQ(dialog.pos(),
              QPoint(p.left() + (p.width() - 200) / 2, p.top() + (p.height() - 100) / 2));
}

TEST_F(CenterDialogTest, KeptInsideTheWorkArea) {
    QDialog dialog(&parent);
    // Near the right and bottom edges: moved back so it ends at them.
    parent.move(work.right() - 150, work.bottom() - 100);
    dialog.resize(300, 250);
    CenterDialog(&dialog);
    // QRect::right() is left + width - 1, hence the + 1. A 300 wide dialog whose right edge
    // touches the work area's right edge starts at right() + 1 - 300.
    EXPECT_EQ(dialog.pos(), QPoint(work.right() + 1 - 300, work.bottom() + 1 - 250));
    // Larger than the work area: its left and top edges win.
    dialog.resize(work.width() + 50, work.height() + 40);
    CenterDialog(&dialog);
    EXPECT_EQ(dialog.pos(), work.topLeft());
}

TEST_F(CenterDialogTest, CentringOffLeavesDialogsButNotSheets) {
    centring = false;
    QDialog dialog(&parent);
    dialog.resize(200, 100);
    dialog.move(5, 6);
    CenterDialog(&dialog);
    EXPECT_EQ(dialog.pos(), QPoint(5, 6));
    // The sheet frame moves the dialog even while the centring rule is off.
    CenterDialog(&dialog, DialogFrame::Sheet);
    EXPECT_NE(dialog.pos(), QPoint(5, 6));
}

TEST_F(CenterDialogTest, NoContextHelpButtonInFullScreen) {
    QDialog dialog(&parent);
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    CenterDialog(&dialog);
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    fullScreen = true;
    // Only the full-screen rule removes the hint. The first call, made with that rule off, kept
    // the hint that the test had set.
    CenterDialog(&dialog);
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
}

TEST_F(CenterDialogTest, WithoutAParentOnTheScreen) {
    QDialog dialog;
    dialog.resize(200, 100);
    CenterDialog(&dialog);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(dialog.pos(), QPoint(screen.left() + (screen.width() - 200) / 2,
                                   screen.top() + (screen.height() - 100) / 2));
}

} // namespace
} // namespace quib
