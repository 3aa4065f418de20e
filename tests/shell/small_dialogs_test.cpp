// Poke Memory, Tip of the Day, the contention timing dialog, Properties and
// About, driven through their controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest/QTest>

#include "machine/contention.h"
#include "shell/dialogs/about_dialog.h"
#include "shell/dialogs/contention_dialog.h"
#include "shell/dialogs/poke_dialog.h"
#include "shell/dialogs/properties_dialog.h"
#include "shell/dialogs/tip_dialog.h"
#include "tests/shell/dialog_test_support.h"

namespace quib {
namespace {

// Replaces the text of a field or a spin box as the user would.
template <class Field> void typeInto(Field* field, const QString& text) {
    // Selecting all and pressing Delete empties the field first, so the keys that follow replace
    // the old text; each key then goes through the field's own checks, so refused keys leave the
    // text shorter than what was typed.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// Fills both boxes and clicks Poke, which adds or updates a row in the dialog's table; memory is
// written only when OK is pressed.
void poke(PokeDialog& d, const QString& address, const QString& value) {
    typeInto(d.addressBox(), address);
    typeInto(d.valueBox(), value);
    QTest::mouseClick(d.pokeButton(), Qt::LeftButton);
}

TEST(PokeDialog, SameAddressTwiceGivesOneRowAndOkWritesTheNewValue) {
    auto m = test::ResetSpectrum(Model48K);
    m->memory.map.writeByte(16384, 0x55);
    PokeDialog d(nullptr, *m);
    // The address box opens at 16384, the lowest address the dialog accepts on a 48K.
    EXPECT_EQ(d.addressBox()->text(), QStringLiteral("16384"));
    // OK stays disabled while the table has no rows.
    EXPECT_FALSE(d.okButton()->isEnabled());
    poke(d, QStringLiteral("16384"), QStringLiteral("255"));
    // A second poke to the same address updates the existing row, so the table keeps one row
    // holding the later value, 0.
    poke(d, QStringLiteral("16384"), QStringLiteral("0"));
    ASSERT_EQ(d.table()->rowCount(), 1);
    EXPECT_EQ(d.table()->item(0, 0)->text(), QStringLiteral("16384"));
    EXPECT_EQ(d.table()->item(0, 1)->text(), QStringLiteral("0"));
    // The third column reads the byte now in memory, not the poked value: 0x55 written above is
    // shown as 85.
    EXPECT_EQ(d.table()->item(0, 2)->text(), QStringLiteral("85")) << "the byte there now";
    EXPECT_TRUE(d.okButton()->isEnabled());
    EXPECT_EQ(m->memory.map.readByte(16384), 0x55) << "nothing written before OK";
    QTest::mouseClick(d.okButton(), Qt::LeftButton);
    EXPECT_EQ(m->memory.map.readByte(16384), 0);
}

TEST(PokeDialog, AddressesOutsideTheRamAreRefused) {
    auto m = test::ResetSpectrum(Model48K);
    PokeDialog d(nullptr, *m);
    // 16383 and 0 lie below 16384, 65536 is past the 16-bit range and the empty text is no
    // address; none of them adds a row, so OK stays disabled.
    for (const char* address : {"16383", "65536", "0", ""}) poke(d, QLatin1String(address), "1");
    EXPECT_EQ(d.table()->rowCount(), 0);
    EXPECT_FALSE(d.okButton()->isEnabled());
    // A value beyond a byte cannot be typed; an address beyond the memory neither.
    typeInto(d.valueBox(), QStringLiteral("256"));
    // Keys are checked one at a time: "2" and "5" pass, but "6" would make 256, which is above
    // 255, so the box keeps "25".
    EXPECT_EQ(d.valueBox()->text(), QStringLiteral("25"));
    typeInto(d.addressBox(), QStringLiteral("65536"));
    // In the same way, the last "6" of 65536 is refused and the box keeps "6553".
    EXPECT_EQ(d.addressBox()->text(), QStringLiteral("6553"));
}

TEST(PokeDialog, TheTwentiethPokeDisablesPokeAndCancelWritesNothing) {
    auto m = test::ResetSpectrum(Model48K);
    PokeDialog d(nullptr, *m);
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(d.pokeButton()->isEnabled()) << i;
        // Twenty distinct addresses, 30000 to 30019, each poked with 201; Poke is checked as
        // enabled before every click.
        poke(d, QString::number(30000 + i), QStringLiteral("201"));
    }
    EXPECT_EQ(d.table()->rowCount(), 20);
    // Twenty rows is the limit, so Poke turns off after the twentieth.
    EXPECT_FALSE(d.pokeButton()->isEnabled());
    d.reject();
    // Every address still reads 0, so Cancel wrote none of the queued 201s.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(m->memory.map.readByte(uint16_t(30000 + i)), 0);
}

TEST(PokeDialog, ArrowsStepTheAddressWithinTheRamAndSpeedUpWhenHeld) {
    auto m = test::ResetSpectrum(Model48K);
    PokeDialog d(nullptr, *m);
    // Both boxes are accelerated, so holding an arrow steps faster and faster.
    EXPECT_TRUE(d.addressBox()->isAccelerated());
    EXPECT_TRUE(d.valueBox()->isAccelerated());
    QTest::keyClick(d.addressBox(), Qt::Key_Up);
    EXPECT_EQ(d.addressBox()->text(), QStringLiteral("16385"));
    QTest::keyClick(d.addressBox(), Qt::Key_Down);
    QTest::keyClick(d.addressBox(), Qt::Key_Down);
    // Up then two Downs: 16384 → 16385 → 16384, and the second Down stays at 16384 instead of
    // going below it.
    EXPECT_EQ(d.addressBox()->text(), QStringLiteral("16384"));
    typeInto(d.addressBox(), QStringLiteral("100"));
    QTest::keyClick(d.addressBox(), Qt::Key_Down);
    // Down from 100 does not go to 99 but jumps to 16384, the lowest accepted address.
    EXPECT_EQ(d.addressBox()->text(), QStringLiteral("16384")) << "from the ROM into the RAM";
    typeInto(d.addressBox(), QStringLiteral("65535"));
    QTest::keyClick(d.addressBox(), Qt::Key_Up);
    // 65535 is the highest address, so Up leaves it unchanged; in the same way, 255 is the value
    // box's top.
    EXPECT_EQ(d.addressBox()->text(), QStringLiteral("65535"));
    typeInto(d.valueBox(), QStringLiteral("255"));
    QTest::keyClick(d.valueBox(), Qt::Key_Up);
    EXPECT_EQ(d.valueBox()->text(), QStringLiteral("255"));
}

TEST(TipDialog, WrapsAfterTheLastTipAndRemembersTheNext) {
    Settings settings;
    // With iNextTip at 14 the dialog opens on tip 14; Next wraps to tip 1, so 14 is the last tip.
    settings.iNextTip = 14;
    {
        TipDialog d(nullptr, settings);
        EXPECT_EQ(d.shownTip(), 14);
        EXPECT_EQ(d.header()->text(), QStringLiteral("When all else fails..."));
        EXPECT_TRUE(d.showAtStartupBox()->isChecked());
        QTest::mouseClick(d.nextButton(), Qt::LeftButton);
        EXPECT_EQ(d.shownTip(), 1);
        d.reject(); // Esc
    }
    // Even after Esc the stored next tip is the one after the tip last shown: tip 1 was shown, so
    // 2 is stored.
    EXPECT_EQ(settings.iNextTip.load(), 2);
    {
        TipDialog d(nullptr, settings);
        // Clearing the show-at-startup box and accepting stores 0, which turns the start-up tips
        // off.
        QTest::mouseClick(d.showAtStartupBox(), Qt::LeftButton);
        d.accept();
    }
    EXPECT_EQ(settings.iNextTip.load(), 0) << "no tips at start-up";
    TipDialog d(nullptr, settings);
    // With 0 stored, the dialog still opens on tip 1 and shows the box unchecked.
    EXPECT_EQ(d.shownTip(), 1);
    EXPECT_FALSE(d.showAtStartupBox()->isChecked());
}

TEST(ContentionDialog, NumbersStayInRangeAndOkRebuildsTheTable) {
    auto m = test::ResetSpectrum(Model48K);
    // A copy of the machine's table, compared later to show that the table changes only when OK is
    // pressed.
    const ContentionTable own = m->contention;
    ContentionTimingValues values;
    ContentionDialog d(nullptr, *m, values);
    EXPECT_EQ(d.startBox()->text(), QStringLiteral("4"));
    EXPECT_EQ(d.copyBox()->text(), QStringLiteral("56"));
    typeInto(d.startBox(), QStringLiteral("10"));
    // Out of range cannot be typed: the box refuses the last digit.
    typeInto(d.stopBox(), QStringLiteral("201"));
    EXPECT_EQ(d.stopBox()->text(), QStringLiteral("20"));
    typeInto(d.copyBox(), QStringLiteral("221"));
    EXPECT_EQ(d.copyBox()->text(), QStringLiteral("22"));
    EXPECT_TRUE(m->contention == own) << "nothing rebuilt before OK";
    typeInto(d.stopBox(), QStringLiteral("200"));
    QTest::keyClick(d.stopBox(), Qt::Key_Up);
    EXPECT_EQ(d.stopBox()->text(), QStringLiteral("200")) << "the arrows stop at the top";
    // The final settings are start 10, stop 200, copy 0, with the enhance box clicked on, as the
    // expected values below show.
    typeInto(d.copyBox(), QStringLiteral("0"));
    QTest::mouseClick(d.enhanceBox(), Qt::LeftButton);
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(values, (ContentionTimingValues{10, 200, 0, true}));
    // OK also updates the machine's timing, and this test checks it against the stated figure.
    EXPECT_EQ(m->timing.firstLineEvent, 14336u);
    EXPECT_NE(m->contention, own);
}

TEST(PropertiesDialog, ShowsAndStoresTheDetails) {
    FileDetails details;
    details.name = "Game";
    details.comments = "line one\nline two";
    // The Pentagon is listed under the ZX Spectrum 128 name; the model list has six entries and is
    // disabled.
    PropertiesDialog d(nullptr, details, ModelPentagon);
    EXPECT_EQ(d.nameEdit()->text(), QStringLiteral("Game"));
    EXPECT_FALSE(d.modelList()->isEnabled());
    EXPECT_EQ(d.modelList()->count(), 6);
    EXPECT_EQ(d.modelList()->currentText(), QStringLiteral("ZX Spectrum 128"));
    EXPECT_EQ(d.commentsEdit()->font(), QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The first date choice is today's date in the system's short format, and accepting stores
    // that exact text.
    const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    EXPECT_EQ(d.dateList()->itemText(0), today);
    EXPECT_GE(d.dateList()->count(), 2);
    d.dateList()->setCurrentIndex(0);
    typeInto(d.genreEdit(), QStringLiteral("Arcade"));
    d.accept();
    EXPECT_EQ(details.genre, "Arcade");
    EXPECT_EQ(details.creationDate, today.toStdString());
    // Comments pass through OK unchanged, newline included.
    EXPECT_EQ(details.comments, "line one\nline two");

    FileDetails empty;
    PropertiesDialog e(nullptr, empty, Model48K);
    // An empty name is shown as placeholder text, and Cancel leaves every field at its default.
    EXPECT_EQ(e.nameEdit()->text(), QStringLiteral("No Name Information"));
    e.reject();
    EXPECT_EQ(empty, FileDetails{});
}

TEST(AboutDialog, LicenceButtonIsOffInFullScreen) {
    // Constructed for full screen (true), the licence button is disabled.
    AboutDialog windowed(nullptr, false);
    EXPECT_TRUE(windowed.licenceButton()->isEnabled());
    AboutDialog full(nullptr, true);
    EXPECT_FALSE(full.licenceButton()->isEnabled());
}

} // namespace
} // namespace quib
