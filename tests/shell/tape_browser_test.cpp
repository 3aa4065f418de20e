// The tape browser: its columns, preselection, OK, Esc and Cancel, the
// "playing" box, and a choice placing the tape through the browse command.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "files/file_door.h"
#include "files/file_state.h"
#include "files/open_media.h"
#include "host/host.h"
#include "host/settings.h"
#include "shell/dialogs/tape_browser_dialog.h"
#include "tape/auto_load.h"
#include "tape/tape_deck.h"
#include "tests/shell/dialog_test_support.h"

namespace quib {
namespace {

// Three TAP entries: a program, a code file whose third value is 0, and a headerless block.
TapeBrowserList tapList() {
    TapeBrowserList list;
    list.entries = {{0, "ONE", 100, 0, 0, ""},
                    {3, "CODE", 0, 40, 0, ""},
                    {TapeEntryHeaderless, "HEADERLESS", 7, 80, 0, ""}};
    // Entry 1 is highlighted on opening, so Return alone chooses it.
    list.preselected = 1;
    return list;
}

TEST(TapeBrowser, ColumnsByTapeKindAndQuestionMarksForZero) {
    TapeBrowserList tap = tapList();
    // A TAP list gets three columns and no playing box; a zero in column 1 is shown as "?".
    TapeBrowserDialog d(nullptr, tap, true, false);
    ASSERT_EQ(d.list()->columnCount(), 3);
    EXPECT_EQ(d.list()->headerItem()->text(2), QStringLiteral("Type"));
    QTreeWidgetItem* code = d.list()->topLevelItem(1);
    EXPECT_EQ(code->text(1), QStringLiteral("?"));
    EXPECT_EQ(code->text(2), QStringLiteral("Code File"));
    EXPECT_EQ(d.list()->topLevelItem(2)->text(2), QStringLiteral("Data Block"));
    EXPECT_FALSE(code->icon(0).isNull());
    EXPECT_FALSE(d.playingBox()->isVisibleTo(&d));

    TapeBrowserList tzx;
    tzx.tzx = true;
    tzx.entries = {{TapeEntryGroup, "GROUP", 300, 0, 1500, "Side A"},
                   {TapeEntryWaveform, "WAVEFORM", 0, 9, 0, ""}};
    // A TZX list gets five columns, and the playing box is shown and checked; zero again shows as
    // "?", as in the sample's column 3.
    TapeBrowserDialog t(nullptr, tzx, false, true);
    ASSERT_EQ(t.list()->columnCount(), 5);
    EXPECT_EQ(t.list()->topLevelItem(0)->text(3), QStringLiteral("1500"));
    EXPECT_EQ(t.list()->topLevelItem(0)->text(4), QStringLiteral("Side A"));
    EXPECT_EQ(t.list()->topLevelItem(0)->text(2), QStringLiteral("File Group"));
    EXPECT_EQ(t.list()->topLevelItem(1)->text(2), QStringLiteral("Sample"));
    EXPECT_EQ(t.list()->topLevelItem(1)->text(3), QStringLiteral("?"));
    EXPECT_TRUE(t.playingBox()->isVisibleTo(&t));
    EXPECT_TRUE(t.playingBox()->isChecked());
}

TEST(TapeBrowser, OkEscAndCancel) {
    struct Case {
        bool withCancel;
        Qt::Key key;
        int chosen;
    };
    // Esc returns -1 only when there is a Cancel button; without one it acts as OK and returns the
    // preselected 1.
    const Case cases[] = {
        {true, Qt::Key_Return, 1},  // the preselected entry
        {true, Qt::Key_Escape, -1}, // Cancel
        {false, Qt::Key_Escape, 1}, // without Cancel, Esc is OK
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.withCancel ? "with" : "without") + " Cancel, key " +
                     std::to_string(c.key));
        test::WhenShown<TapeBrowserDialog>(
            [key = c.key](TapeBrowserDialog* d) { QTest::keyClick(d->list(), key); });
        bool playing = false;
        EXPECT_EQ(ShowTapeBrowser(nullptr, tapList(), c.withCancel, playing), c.chosen);
    }
}

TEST(TapeBrowser, OkTakesThePlayingBoxADoubleClickLeavesIt) {
    TapeBrowserList tzx;
    tzx.tzx = true;
    // With nothing preselected, one Down moves from entry 0 to entry 1.
    tzx.entries = {{0, "A", 1, 0, 1350, ""}, {0, "B", 1, 5, 1350, ""}};
    test::WhenShown<TapeBrowserDialog>([](TapeBrowserDialog* d) {
        // OK copies the box's state into playing, so unchecking it turns playing off.
        d->playingBox()->setChecked(false);
        QTest::keyClick(d->list(), Qt::Key_Down);
        QTest::keyClick(d->list(), Qt::Key_Return);
    });
    bool playing = true;
    EXPECT_EQ(ShowTapeBrowser(nullptr, tzx, false, playing), 1);
    EXPECT_FALSE(playing);

    test::WhenShown<TapeBrowserDialog>([](TapeBrowserDialog* d) {
        d->playingBox()->setChecked(false);
        QTreeWidgetItem* b = d->list()->topLevelItem(1);
        d->list()->setCurrentItem(b);
        // A double-click still chooses entry 1, but playing keeps its earlier true.
        emit d->list()->itemDoubleClicked(b, 0);
    });
    playing = true;
    EXPECT_EQ(ShowTapeBrowser(nullptr, tzx, false, playing), 1);
    EXPECT_TRUE(playing) << "a double-click does not take the box";
}

// Builds a TAP block: a two-byte length (payload + flag + checksum, high byte always 0), then the
// flag, the payload and an XOR checksum; e.g. flag 0xFF with {0,1,2} gives length 5 and checksum
// 0xFF^0^1^2 = 0xFC.
std::vector<uint8_t> block(uint8_t flag, std::vector<uint8_t> payload) {
    std::vector<uint8_t> b{uint8_t(payload.size() + 2), 0, flag};
    uint8_t sum = flag;
    for (uint8_t v : payload) b.push_back(v), sum ^= v;
    b.push_back(sum);
    return b;
}

TEST(TapeBrowser, TheBrowseCommandPlacesTheTapeAtTheChosenFile) {
    auto m = test::ResetSpectrum(Model48K);
    std::vector<uint8_t> tap;
    // Three data blocks whose first payload bytes differ, so each block is distinct.
    for (int i = 0; i < 3; ++i) {
        const auto b = block(0xFF, {uint8_t(i), 1, 2});
        tap.insert(tap.end(), b.begin(), b.end());
    }
    InsertTapFile(*m, tap);
    Settings settings;
    FileState files;
    Host host;
    // BrowseTape goes through the host's browseTape hook, so the hook must be set before the
    // dialog can appear.
    host.browseTape = BrowseTapeService;
    FileContext c{*m, host, settings, files, {}};
    const TapeBrowserList list = BuildTapList(m->tape.tap);
    ASSERT_EQ(list.entries.size(), 3u);
    test::WhenShown<TapeBrowserDialog>([](TapeBrowserDialog* d) {
        // The tape is at its start, so entry 0 is preselected.
        EXPECT_EQ(d->chosenIndex(), 0) << "the first file at or beyond the position";
        QTest::keyClick(d->list(), Qt::Key_Down);
        QTest::keyClick(d->list(), Qt::Key_Down);
        QTest::keyClick(d->list(), Qt::Key_Return);
    });
    // BrowseTape returns the chosen entry's offset and moves the tape position to that offset.
    EXPECT_EQ(BrowseTape(c, true), int(list.entries[2].offset));
    EXPECT_EQ(m->tape.tap.position, list.entries[2].offset);

    test::WhenShown<TapeBrowserDialog>([](TapeBrowserDialog* d) {
        // The position now sits at entry 2, so the next browse preselects it.
        EXPECT_EQ(d->chosenIndex(), 2);
        QTest::keyClick(d->list(), Qt::Key_Escape);
    });
    // With Cancel offered, Esc gives a negative result.
    EXPECT_LT(BrowseTape(c, true), 0);
    EXPECT_EQ(m->tape.tap.position, list.entries[2].offset) << "Cancel changes nothing";
}

} // namespace
} // namespace quib
