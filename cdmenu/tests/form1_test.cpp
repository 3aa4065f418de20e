// The main window without media: start-up, layout, texts, the timer's work, the other
// buttons. Runs under Qt's offscreen platform, beside the built disc files.

#include "click_label.h"
#include "form1.h"
#include "form2.h"
#include "media_player.h"
#include "modal_watcher.h"
#include "text_file.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTime>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>

using cdmenu::TForm1;
using cdmenu::TForm2;

namespace {

// The texts the buttons show in the message memo.
constexpr const char* kMessageFiles[] = {"Author1.txt", "Author2.txt", "Author3.txt",
                                         "TZX.txt",     "TRD.txt",     "OthrEXT.txt"};

// Reads a Qt resource and decodes it the way the program does. If the resource cannot be opened,
// it returns a marker naming the path, so a comparison fails and shows which file it was instead
// of silently comparing empty strings.
QString resourceText(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<cannot read %1>").arg(path);
    return cdmenu::decodeDiscText(file.readAll());
}

// Does the same for a file beside the test executable, where the built disc files lie.
// ProgramFolder is expected to point at this same folder.
QString discText(const QString& name) {
    QFile file(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<cannot read %1>").arg(name);
    return cdmenu::decodeDiscText(file.readAll());
}

// A fresh main window whose timer only runs when the test says so.
struct Form1Test : ::testing::Test {
    // The form's timer would otherwise move the greetings on its own. With it stopped, tick()
    // calls Timer1Timer by hand, so the positions after n ticks are exact.
    void SetUp() override { form.Timer1->stop(); }
    void tick(int times = 1) {
        for (int i = 0; i < times; ++i) form.Timer1Timer();
    }
    int top() const { return form.GRX->y(); }
    int position() const { return form.ScrollBar1->value(); }
    TForm1 form;
};

TEST_F(Form1Test, StartsWithTheFirstAuthorsNotesAndTheGreetingsAtTheTop) {
    // ProgramFolder ends with a separator, so a bare file name can be appended to it directly.
    EXPECT_EQ(form.ProgramFolder, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    EXPECT_EQ(form.Mess->toPlainText(), discText(QStringLiteral("Author1.txt")));
    EXPECT_EQ(form.ScrollDirection, 1);
    EXPECT_EQ(form.LabelAnimationOn, 0);
    EXPECT_EQ(form.LabelDirection, 0);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ZX Sunduk CD-ROM [ZXS-0299]"));
    EXPECT_EQ(form.minimumSize(), QSize(673, 347));
    EXPECT_EQ(form.maximumSize(), QSize(673, 347));
    EXPECT_FALSE(form.windowIcon().isNull());
    EXPECT_EQ(form.focusWidget(), form.AuthorButton1);
    EXPECT_FALSE(form.Panel2->isVisibleTo(&form));
    EXPECT_TRUE(form.MP1->isHidden());
    EXPECT_EQ(form.Timer1->interval(), 50);

    // Panel1 is 276 pixels high and GRX starts at y 300, so the greetings begin just out of sight
    // below the panel. The bar shows the negated top, -300, which is also its minimum.
    EXPECT_EQ(top(), 300);
    EXPECT_EQ(position(), -300);
    EXPECT_EQ(form.ScrollBar1->minimum(), -300);
    // The maximum of 13250 lies past 12900, the list's height, so dragging the bar can push the
    // list beyond the point where scrolling up wraps around.
    EXPECT_EQ(form.ScrollBar1->maximum(), 13250);
    EXPECT_EQ(form.ScrollBar1->singleStep(), 10);
    EXPECT_EQ(form.ScrollBar1->pageStep(), 200);

    // The greetings: entries closed by "---", centred, on a panel that takes no clicks.
    const QTextDocument* greetings = form.GRX->document();
    // The ranges for block count and separators allow edits to greetz.txt but still catch a wrong
    // or unread file.
    EXPECT_GE(greetings->blockCount(), 580);
    EXPECT_LE(greetings->blockCount(), 600);
    int separators = 0;
    for (QTextBlock b = greetings->begin(); b.isValid(); b = b.next()) {
        if (b.text() == QStringLiteral("---")) ++separators;
        if (!b.text().isEmpty()) {
            EXPECT_EQ(b.blockFormat().alignment(), Qt::AlignHCenter);
        }
    }
    EXPECT_GE(separators, 200);
    EXPECT_FALSE(form.Panel1->isEnabled());
    EXPECT_TRUE(form.GRX->isReadOnly());
    // The disabled panel must not grey out the greetings: the disabled text colour must equal the
    // active one.
    EXPECT_EQ(form.GRX->palette().color(QPalette::Disabled, QPalette::Text),
              form.GRX->palette().color(QPalette::Active, QPalette::Text));
}

TEST_F(Form1Test, ControlsSitWhereDesignedWithTheirTextsAndHints) {
    struct Control {
        const char* name;
        const char* parent;
        QRect geometry;
        QString text;
        QString hint;
    };
    const Control controls[] = {
        {"GroupBox4", "Form1", {8, 8, 81, 295}, "Bonus GreEtz", ""},
        {"Panel1", "GroupBox4", {4, 13, 73, 276}, "", ""},
        {"GRX", "Panel1", {5, 300, 65, 12900}, "", ""},
        {"ScrollBar1", "Form1", {8, 312, 81, 9}, "", ""},
        {"GroupBox5", "Form1", {96, 8, 369, 313}, "Messagesû", ""},
        {"Mess", "GroupBox5", {16, 24, 337, 273}, "", ""},
        {"Panel2", "GroupBox5", {8, 16, 352, 288}, "", ""},
        {"GroupBox3", "Form1", {472, 8, 97, 113}, "About", ""},
        {"AuthorButton1", "GroupBox3", {8, 16, 81, 25}, "Barsuk", ""},
        {"AuthorButton2", "GroupBox3", {8, 48, 81, 25}, "Kefirych", ""},
        {"AuthorButton3", "GroupBox3", {8, 80, 81, 25}, "Shurshun", ""},
        {"GroupBox2", "Form1", {472, 128, 97, 113}, "Help", ""},
        {"Tzx", "GroupBox2", {8, 16, 81, 25}, "*.TZX Help", "Как и где запускать TZX'ы"},
        {"Trd",
         "GroupBox2",
         {8, 48, 81, 25},
         "*.TRD Help",
         "Инфо, как, где и зачем запускать TRD'шки"},
        {"Oth", "GroupBox2", {8, 80, 81, 25}, "*.* Help", "Инфа и других форматах"},
        {"GroupBox1", "Form1", {472, 248, 97, 49}, "Otherz", ""},
        {"Ex", "GroupBox1", {8, 16, 81, 25}, "Exit", "Нажав это вы свалите отсюда!"},
        {"GroupBox6", "Form1", {576, 8, 89, 289}, "Other Stuff", ""},
        {"Button1", "GroupBox6", {8, 16, 73, 25}, "Сенсация !", ""},
        {"Button2", "GroupBox6", {8, 48, 73, 25}, "RealGr8x", ""},
        {"Button3", "GroupBox6", {8, 80, 73, 25}, "D5-Reliz", ""},
        {"Button4", "GroupBox6", {8, 112, 73, 25}, "7 Rulezzov", ""},
        {"NotU1", "GroupBox6", {8, 152, 73, 25}, "Not Used", ""},
        {"NotU2", "GroupBox6", {8, 184, 73, 25}, "Not Used", ""},
        {"PlayB", "GroupBox6", {8, 224, 73, 25}, "Play", ""},
        {"StopB", "GroupBox6", {8, 256, 73, 25}, "Stop", ""},
        {"MP1", "Form1", {368, 304, 29, 20}, "", ""},
    };
    // Each control is found by object name and must have its designed parent and geometry. A
    // button's caption and a group box's title are checked against the same text field, and every
    // tooltip must match, including the empty ones.
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        auto* w = form.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(c.parent));
        EXPECT_EQ(w->geometry(), c.geometry);
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_EQ(button->text(), c.text);
        }
        if (auto* box = qobject_cast<QGroupBox*>(w)) {
            EXPECT_EQ(box->title(), c.text);
        }
        EXPECT_EQ(w->toolTip(), c.hint);
    }

    // Labels keep their designed place; they only grow when their text needs more room.
    struct Label {
        QLabel* label;
        QRect designed;
        QString text;
        bool italic;
    };
    // One tick runs first, so the clock labels hold texts and their size hints reflect real
    // content.
    tick();
    const Label labels[] = {
        {form.LDate, {496, 304, 51, 13}, form.LDate->text(), false},
        {form.LTime, {592, 304, 51, 13}, form.LTime->text(), false},
        {form.LCrom, {472, 328, 196, 13}, "CD-Rom Release Date: 06.02.99.", true},
        {form.CreditLabel, {8, 328, 324, 13}, "(c) 1999 Barsuk, Kefirych & Shurshun", true},
    };
    for (const Label& l : labels) {
        SCOPED_TRACE(l.label->objectName().toStdString());
        EXPECT_EQ(l.label->pos(), l.designed.topLeft());
        // A label may be wider than designed only when its text needs the room: its width must be
        // at least the larger of the designed width and its size hint.
        EXPECT_GE(l.label->width(), std::max(l.designed.width(), l.label->sizeHint().width()));
        EXPECT_GE(l.label->height(), l.designed.height());
        EXPECT_EQ(l.label->text(), l.text);
        EXPECT_FALSE(l.label->text().isEmpty());
        EXPECT_TRUE(l.label->font().bold());
        EXPECT_EQ(l.label->font().italic(), l.italic);
        EXPECT_EQ(l.label->palette().color(QPalette::WindowText), QColor(Qt::black));
    }
    EXPECT_EQ(form.LCrom->toolTip(), QStringLiteral("Дата последней коррекции содержания CD."));

    // Fonts: the nearest this platform has.
    EXPECT_TRUE(QFontInfo(form.Mess->font()).fixedPitch());
    EXPECT_FALSE(QFontInfo(form.font()).fixedPitch());
    EXPECT_EQ(form.font().pointSize(), 8);
    EXPECT_TRUE(form.Mess->isReadOnly());
    EXPECT_EQ(form.Mess->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form.Mess->viewport()->cursor().shape(), Qt::ArrowCursor);
}

// Runs with several font sets (see CMakeLists.txt): a family name asked for need not be
// the one the font set answers with.
TEST_F(Form1Test, MessageFontIsFixedPitchAndHoldsEveryLetterOfTheTexts) {
    const QFont font = form.Mess->font();
    const QFontInfo info(font);
    std::printf("message memo font: %s %dpx\n", qPrintable(info.family()), info.pixelSize());
    EXPECT_TRUE(info.fixedPitch()) << info.family().toStdString();

    // Every letter from the font itself, not from a fallback of another width.
    const QRawFont own = QRawFont::fromFont(font, QFontDatabase::Cyrillic);
    EXPECT_EQ(own.familyName(), info.family());
    QString letters = QStringLiteral("ЁёЂђЃѓЄєЅѕІіЇїЈјЉљЊњЋћЌќЎўЏџ№");
    // The set to check is the whole Cyrillic alphabet block plus a few extra letters, followed by
    // every text the memo can show.
    for (char16_t c = u'А'; c <= u'я'; ++c) letters += QChar(c);
    for (const char* file : kMessageFiles) letters += discText(QString::fromLatin1(file));
    letters += resourceText(":/content/letter.txt");
    const QFontMetricsF metrics(font);
    const qreal cell = metrics.horizontalAdvance(QLatin1Char('M'));
    QSet<QChar> seen;
    for (const QChar c : std::as_const(letters)) {
        // Control characters such as line ends are skipped, and each distinct character is checked
        // only once.
        if (c.category() == QChar::Other_Control || seen.contains(c)) continue;
        seen.insert(c);
        EXPECT_TRUE(own.supportsCharacter(c)) << QString(c).toStdString();
        // Every checked character must advance exactly as far as 'M'. Otherwise the columns laid
        // out in the disc's texts would drift apart.
        EXPECT_EQ(metrics.horizontalAdvance(c), cell) << QString(c).toStdString();
    }
    // More than 120 distinct characters shows that the real texts were read, not just the short
    // markers returned for unreadable files.
    EXPECT_GT(seen.size(), 120);
}

// A line wider than its memo wraps, and a name or an indented column breaks apart.
TEST_F(Form1Test, EveryLineOfTheDiscsTextsFitsItsMemo) {
    TForm2 form2;
    form.show();
    form2.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form2));
    // The width a line may use is the viewport's width minus the document margin on both sides.
    const auto lineWidth = [](QAbstractScrollArea* memo, const QTextDocument* document) {
        return memo->viewport()->width() - 2 * document->documentMargin();
    };
    struct Memo {
        const char* what;
        QFont font;
        qreal width;
        QStringList texts;
    };
    QStringList messages;
    for (const char* file : kMessageFiles) messages << discText(QString::fromLatin1(file));
    messages << resourceText(":/content/letter.txt");
    const Memo memos[] = {
        {"Mess", form.Mess->font(), lineWidth(form.Mess, form.Mess->document()), messages},
        {"GRX",
         form.GRX->font(),
         lineWidth(form.GRX, form.GRX->document()),
         {resourceText(":/content/greetz.txt")}},
        {"Form2 Memo1",
         form2.Memo1->font(),
         lineWidth(form2.Memo1, form2.Memo1->document()),
         {resourceText(":/content/sensation.txt")}},
    };
    for (const Memo& memo : memos) {
        SCOPED_TRACE(memo.what);
        const QFontMetricsF metrics(memo.font);
        int lines = 0;
        for (const QString& text : memo.texts) {
            for (const QString& line : text.split(QLatin1Char('\n'))) {
                ++lines;
                // A line no wider than that width does not wrap in the memo's font.
                EXPECT_LE(metrics.horizontalAdvance(line), memo.width)
                    << '"' << line.toStdString() << "\" in "
                    << QFontInfo(memo.font).family().toStdString();
            }
        }
        // More than ten lines per memo guards against an unread text, which would pass every width
        // check trivially.
        EXPECT_GT(lines, 10);
    }

    // The greetings as laid out: no line wraps, and a name takes at most two lines.
    int nameLines = 0;
    for (QTextBlock b = form.GRX->document()->begin(); b.isValid(); b = b.next()) {
        // As laid out in GRX, every block must fit on one line. nameLines counts the lines since
        // the last "---" and resets there; for example, "name", "group", "---" gives 1, 2, 0.
        EXPECT_EQ(b.layout()->lineCount(), 1) << b.text().toStdString();
        nameLines = b.text() == QStringLiteral("---") ? 0 : nameLines + 1;
        EXPECT_LE(nameLines, 2) << b.text().toStdString();
    }
}

TEST_F(Form1Test, WindowIsCentredOnTheScreen) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPoint centre = form.screen()->geometry().center();
    // Two pixels of tolerance allow for halving an odd frame or screen size. The failure message
    // prints both geometries.
    EXPECT_LE((form.frameGeometry().center() - centre).manhattanLength(), 2)
        << "frame " << form.frameGeometry().x() << "," << form.frameGeometry().y() << " "
        << form.frameGeometry().width() << "x" << form.frameGeometry().height() << " screen "
        << form.screen()->geometry().width() << "x" << form.screen()->geometry().height();
}

TEST_F(Form1Test, TextButtonsShowTheirFiles) {
    // This order differs from the buttons' placement and ends with AuthorButton1. Each click must
    // therefore replace the memo's text, and the last click brings back the text the form started
    // with.
    const std::pair<QPushButton*, const char*> buttons[] = {
        {form.Tzx, "TZX.txt"},     {form.AuthorButton2, "Author2.txt"},
        {form.Trd, "TRD.txt"},     {form.AuthorButton3, "Author3.txt"},
        {form.Oth, "OthrEXT.txt"}, {form.AuthorButton1, "Author1.txt"},
    };
    ModalWatcher watcher;
    for (const auto& [button, file] : buttons) {
        SCOPED_TRACE(file);
        button->click();
        const QString expected = discText(QString::fromLatin1(file));
        EXPECT_GT(expected.size(), 200);
        EXPECT_EQ(form.Mess->toPlainText(), expected);
    }
    // Readable files must not cause any modal message box.
    EXPECT_EQ(watcher.modalCount, 0);
}

TEST_F(Form1Test, MissingTextFileReportsItAndLeavesTheMemoAsItWas) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // Every name joined onto this empty temporary folder points to a file that does not exist.
    form.ProgramFolder = empty.path() + QLatin1Char('/');
    const QString before = form.Mess->toPlainText();

    const std::pair<QPushButton*, const char*> buttons[] = {
        {form.AuthorButton1, "Author1.txt"},
        {form.AuthorButton2, "Author2.txt"},
        {form.AuthorButton3, "Author3.txt"},
        {form.Tzx, "TZX.txt"},
        {form.Trd, "TRD.txt"},
        {form.Oth, "OthrEXT.txt"},
    };
    for (const auto& [button, file] : buttons) {
        SCOPED_TRACE(file);
        ModalWatcher watcher;
        button->click();
        // Each click must show exactly one message naming the full path and the system's error
        // text, and the memo must keep the text it had.
        ASSERT_EQ(watcher.messages.size(), 1);
        EXPECT_TRUE(watcher.messages[0].contains(form.ProgramFolder + QString::fromLatin1(file)));
        EXPECT_TRUE(watcher.messages[0].contains(QStringLiteral("No such file or directory")));
        EXPECT_EQ(form.Mess->toPlainText(), before);
    }
}

// Per the expected results, decodeDiscText passes UTF-8 through and drops a byte order mark. Text
// that is not UTF-8 comes out as Windows-1251, and both CR LF and a lone CR become LF.
TEST(DiscText, DecodesUtf8AndWindows1251) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"UTF-8", QByteArray("Привет, Speccy!\n"), QStringLiteral("Привет, Speccy!\n")},
        {"UTF-8 with a byte order mark", QByteArray("\xEF\xBB\xBFЁж"), QStringLiteral("Ёж")},
        {"Windows-1251", QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, Speccy!"),
         QStringLiteral("Привет, Speccy!")},
        {"Windows-1251 letters outside the alphabet block",
         QByteArray("\xA8\xB8 \xB9"
                    "1 \xAB\xBB \x96"),
         QStringLiteral("Ёё №1 «» –")},
        {"DOS and old Mac line ends", QByteArray("a\r\nb\rc\n"), QStringLiteral("a\nb\nc\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cdmenu::decodeDiscText(c.bytes), c.text);
    }
}

TEST_F(Form1Test, ShowsAWindows1251TextFromTheDisc) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("Author2.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is written with DOS line ends, and the memo must show LF ones.
    file.write("\xCF\xF0\xE8\xE2\xE5\xF2!\r\n\xCF\xEE\xEA\xE0!\r\n");
    file.close();
    form.ProgramFolder = folder.path() + QLatin1Char('/');
    form.AuthorButton2->click();
    EXPECT_EQ(form.Mess->toPlainText(), QStringLiteral("Привет!\nПока!\n"));
}

TEST_F(Form1Test, GreetingsScrollUpWrapToTheTopAndTheBarFollows) {
    // Up by one each tick: 300, 299, ... -12900, then below -12900 it starts again at 300.
    for (int k = 1; k <= 13200; ++k) {
        tick();
        ASSERT_EQ(top(), 300 - k) << "tick " << k;
        ASSERT_EQ(position(), -top()) << "tick " << k;
    }
    EXPECT_EQ(top(), -12900);
    // The first tick past -12900 wraps the list back to 300.
    tick();
    EXPECT_EQ(top(), 300);
    // The bar shows the list's last place until the next tick; then it follows again.
    EXPECT_EQ(position(), 12901);
    tick();
    EXPECT_EQ(top(), 299);
    EXPECT_EQ(position(), -299);
}

TEST_F(Form1Test, AfterTheSecondNotUsedGreetingsRunDownAndWrapToTheBottom) {
    form.NotU2->click();
    EXPECT_TRUE(form.NotU2->isHidden());
    EXPECT_EQ(form.ScrollDirection, 0);
    // Already at the top: the first tick wraps to the bottom.
    tick();
    EXPECT_EQ(top(), -12900);
    for (int k = 1; k <= 13200; ++k) {
        tick();
        ASSERT_EQ(top(), -12900 + k) << "tick " << k;
        ASSERT_EQ(position(), -top()) << "tick " << k;
    }
    EXPECT_EQ(top(), 300);
    tick();
    EXPECT_EQ(top(), -12900);
}

TEST_F(Form1Test, NotUsedButtonsHideThemselves) {
    form.NotU1->click();
    EXPECT_TRUE(form.NotU1->isHidden());
    EXPECT_FALSE(form.NotU2->isHidden());
    EXPECT_EQ(form.ScrollDirection, 1); // only the second one turns the greetings round
    // The direction is unchanged, so one tick moves the list up from 300 to 299.
    tick();
    EXPECT_EQ(top(), 299);
}

TEST_F(Form1Test, MovingTheBarMovesTheListAtOnceAndTheTimerGoesOnFromThere) {
    // Trace: five ticks move the list from 300 to 295. setValue(5000) moves it to -5000 at once,
    // and three ticks give -5003 with the bar at 5003. A page step of 200 back gives 4803, and a
    // single step of 10 forward gives 4813. After NotU2Click, two ticks down give -4811.
    tick(5);
    form.ScrollBar1->setValue(5000); // as if dragged
    EXPECT_EQ(top(), -5000);
    tick(3);
    EXPECT_EQ(top(), -5003);
    EXPECT_EQ(position(), 5003);

    form.ScrollBar1->triggerAction(QAbstractSlider::SliderPageStepSub); // a click beside the thumb
    EXPECT_EQ(top(), -4803);
    form.ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd); // an arrow click
    EXPECT_EQ(top(), -4813);

    form.NotU2Click();
    tick(2);
    EXPECT_EQ(top(), -4811);
    EXPECT_EQ(position(), 4811);

    // Past the list's bottom the next tick up starts again at the top.
    form.ScrollDirection = 1;
    // A bar value of 13250 puts the list at -13250, past the wrap point, so one tick up restarts
    // it at 300.
    form.ScrollBar1->setValue(13250);
    EXPECT_EQ(top(), -13250);
    tick();
    EXPECT_EQ(top(), 300);
}

TEST_F(Form1Test, CreditLabelClickMovesTheLabelsOutAndBack) {
    const auto tops = [this] {
        return std::array{form.LCrom->y(), form.LDate->y(), form.LTime->y()};
    };
    using Tops = std::array<int, 3>;
    // The tops of LCrom, LDate and LTime, in that order, at home and when moved out.
    const Tops home{328, 304, 304};
    const Tops out{314, 300, 300};

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // Nothing moves before the credit label is clicked, not even after a click on the date.
    QTest::mouseClick(form.LCrom, Qt::LeftButton);
    EXPECT_EQ(form.LabelDirection, 1);
    tick(50);
    EXPECT_EQ(form.CreditLabel->x(), 8);
    EXPECT_EQ(tops(), home);

    // The first click turns the animation on, but turned the direction back: still nothing.
    QTest::mouseClick(form.CreditLabel, Qt::LeftButton);
    EXPECT_EQ(form.LabelAnimationOn, 1);
    EXPECT_EQ(form.LabelDirection, 0);
    tick(50);
    EXPECT_EQ(form.CreditLabel->x(), 8);
    EXPECT_EQ(tops(), home);

    QTest::mouseClick(form.CreditLabel, Qt::LeftButton);
    EXPECT_EQ(form.LabelDirection, 1);
    // Each tick moves the credit label right by 1 and every other label up by 1 until it reaches
    // its out place. After 4 ticks x is 12 and LCrom is at 324, while the clock labels have
    // already stopped at 300.
    tick(4);
    EXPECT_EQ(form.CreditLabel->x(), 12);
    EXPECT_EQ(tops(), (Tops{324, 300, 300}));
    tick(10);
    EXPECT_EQ(tops(), out);
    // x was 22 after the previous 14 ticks. 318 more ticks bring it to 340, where it stops.
    tick(318);
    EXPECT_EQ(form.CreditLabel->x(), 340);
    tick(20);
    EXPECT_EQ(form.CreditLabel->x(), 340);
    EXPECT_EQ(tops(), out);

    // Back: the three labels wait until the credit label has passed 150.
    QTest::mouseClick(form.CreditLabel, Qt::LeftButton);
    EXPECT_EQ(form.LabelDirection, 0);
    // 190 ticks bring x from 340 down to 150. The other labels start back only once x is below
    // 150, one pixel per tick: 315, 301, 301.
    tick(190);
    EXPECT_EQ(form.CreditLabel->x(), 150);
    EXPECT_EQ(tops(), out);
    tick();
    EXPECT_EQ(form.CreditLabel->x(), 149);
    EXPECT_EQ(tops(), (Tops{315, 301, 301}));

    // A click on the release date sends them out again from wherever they are.
    QTest::mouseClick(form.LCrom, Qt::LeftButton);
    EXPECT_EQ(form.LabelDirection, 1);
    // Two ticks move x from 149 to 151. LCrom goes back to 314 and the clock labels to 300, where
    // they stop.
    tick(2);
    EXPECT_EQ(form.CreditLabel->x(), 151);
    EXPECT_EQ(tops(), out);

    form.CreditLabelClick();
    // 400 ticks are more than either move needs: x takes 143 ticks to go from 151 to 8, and LCrom
    // takes 14 ticks to go from 314 to 328 once x is below 150.
    tick(400);
    EXPECT_EQ(form.CreditLabel->x(), 8);
    EXPECT_EQ(tops(), home);
}

TEST(Clock, ShowsTheLocaleTimeWithSecondsAndNoZoneAndTheShortDate) {
    const QTime time(13, 5, 9);
    const QDate date(1999, 2, 6);
    struct Case {
        QLocale locale;
        QString time;
        QString date;
    };
    // The German short date has a two-digit year and the Russian one a four-digit year. The US
    // time uses a 12-hour clock with no leading zero on the hour.
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "13:05:09", "06.02.99"},
        {QLocale(QLocale::Russian, QLocale::Russia), "13:05:09", "06.02.1999"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1:05:09 PM", "2/6/99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(cdmenu::clockTime(time, c.locale), c.time);
        EXPECT_EQ(cdmenu::clockDate(date, c.locale), c.date);
    }
}

TEST_F(Form1Test, EachTickShowsThePresentTimeAndDate) {
    // The clock labels stay empty until the first tick.
    EXPECT_TRUE(form.LTime->text().isEmpty());
    const QLocale locale = QLocale::system();
    const QTime before = QTime::currentTime();
    tick();
    const QTime after = QTime::currentTime();
    const QString shown = form.LTime->text();
    // Either reading is accepted in case the second changes during the tick.
    EXPECT_TRUE(shown == cdmenu::clockTime(before, locale) ||
                shown == cdmenu::clockTime(after, locale))
        << shown.toStdString();
    EXPECT_EQ(form.LDate->text(), cdmenu::clockDate(QDate::currentDate(), locale));

    // The timer itself does the same every 50 ms.
    form.LTime->clear();
    form.Timer1->start();
    // qWaitFor runs the event loop for up to one second. The top was 299 after the manual tick, so
    // a value below 299 proves the real timer scrolled the list too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.LTime->text().isEmpty(); }, 1000));
    EXPECT_LT(top(), 299);
}

TEST_F(Form1Test, SensationButtonShowsForm2ModallyUntilItsButtonIsPressed) {
    TForm2 form2;
    form.Form2 = &form2;
    QString caption;
    bool pictureShown = false;
    QString memo;
    // The callback runs for each modal window that is shown. Any window other than Form2 is closed
    // so the loop cannot hang; for Form2 it records what is shown and presses its button.
    ModalWatcher watcher([&](QWidget* modal) {
        caption = modal->windowTitle();
        if (modal != &form2) return modal->close(), void();
        pictureShown = !form2.Image1->pixmap().isNull() && form2.Image1->isVisible();
        memo = form2.Memo1->toPlainText();
        form2.Button1->click();
    });
    form.show();
    form.Button1->click(); // returns once Form2 has been closed
    EXPECT_EQ(watcher.modalCount, 1);
    EXPECT_EQ(caption, QStringLiteral("Сенсация !"));
    EXPECT_TRUE(pictureShown);
    EXPECT_TRUE(memo.contains(QStringLiteral("СЕНСАЦИЯ")));
    EXPECT_FALSE(form2.isVisible());
    EXPECT_TRUE(form.isVisible());
}

TEST(Form2, IsLaidOutAsDesigned) {
    TForm2 form2;
    EXPECT_EQ(form2.minimumSize(), QSize(376, 274));
    EXPECT_EQ(form2.maximumSize(), QSize(376, 274));
    EXPECT_EQ(form2.Panel1->geometry(), QRect(8, 8, 186, 260));
    EXPECT_EQ(form2.Image1->geometry(), QRect(4, 4, 176, 250));
    // The picture resource's own size equals the designed 176 x 250, so resizing the label to the
    // picture keeps the designed layout.
    EXPECT_EQ(form2.Image1->pixmap().size(), QSize(176, 250));
    EXPECT_EQ(form2.Panel2->geometry(), QRect(200, 8, 169, 225));
    EXPECT_FALSE(form2.Panel2->isEnabled());
    EXPECT_EQ(form2.Memo1->geometry(), QRect(4, 16, 160, 193));
    EXPECT_EQ(form2.Button1->geometry(), QRect(200, 240, 169, 25));
    EXPECT_EQ(form2.Button1->text(), QStringLiteral("Я насмотрелся, хочу назад!"));
    // Only the system menu and close button are allowed; there is no minimize or maximize button.
    const Qt::WindowFlags flags = form2.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

TEST_F(Form1Test, ExitClosesTheWindow) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.Ex->click();
    // The Exit button hides the main window.
    EXPECT_FALSE(form.isVisible());
}

} // namespace
