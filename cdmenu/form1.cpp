/*
 * Builds the disc menu's main window at fixed pixel positions and drives it from one 50 ms timer.
 * Each tick updates the clock and date labels and scrolls the greetings list one pixel. Once a
 * credit click has turned the animation on, each tick also slides the credit, release-date and
 * clock labels a pixel toward their out or home places. The author and help buttons load text
 * files from the program's folder into the memo, and the video buttons hand a file name to the
 * media player, which draws onto a panel laid over the memo. The handlers share ScrollDirection,
 * LabelDirection, LabelAnimationOn and ProgramFolder, which FormCreate sets; its values are in
 * place before the first tick because timeouts arrive only through the event loop.
 */
#include "form1.h"

#include "click_label.h"
#include "disc_content.h"
#include "error_report.h"
#include "form2.h"
#include "look.h"
#include "media_player.h"
#include "text_file.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextOption>
#include <QTime>
#include <QTimer>

#include <algorithm>

namespace cdmenu {

namespace {

// The greetings list runs between these tops.
constexpr int kGreetingsTop = 300;
// The bottom is minus the list's height, so the list wraps only after it has left the top of its
// panel entirely; the top of 300 lies below the 276-pixel panel, so it re-enters from beneath. At
// a pixel per tick a full pass is 13 201 moves, about 11 minutes.
constexpr int kGreetingsBottom = -12900;

// Where the animated labels go when they move out, and where they rest.
constexpr int kCreditHome = 8;
// The credit slides right from x 8 to 340, the release-date label up from 328 to 314, and both
// clock labels up from 304 to 300.
constexpr int kCreditOut = 340;
// On the way back the other labels lower only once the credit is left of x 150: from 340 that
// takes 191 ticks, about 9.5 seconds.
constexpr int kCreditLowersBelow = 150;
constexpr int kCromHome = 328;
constexpr int kCromOut = 314;
constexpr int kClockHome = 304;
constexpr int kClockOut = 300;

// Names and positions a freshly made widget and returns it with its own type, so each call can be
// assigned straight to a typed member.
template <class W> W* place(W* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QString text(const char16_t* s) {
    return QString::fromUtf16(s);
}

QString resourceText(const char* path) {
    QFile file(QString::fromLatin1(path));
    // A resource that fails to open gives an empty string, leaving its control blank with no
    // report.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return decodeDiscText(file.readAll());
}

// Labels size themselves to their text: never narrower than designed, never clipped.
void fitLabel(QLabel* label, QSize designed) {
    // The hint follows the current text, so calling this after each setText widens the label to
    // fit, but never below the designed size.
    const QSize hint = label->sizeHint();
    label->resize(std::max(designed.width(), hint.width()),
                  std::max(designed.height(), hint.height()));
}

// Black text on no filled background, so the window shows through; returns the label so it can be
// passed on to place.
QLabel* makeLabel(QLabel* label, bool italic) {
    label->setFont(msSansSerif(8, true, italic));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setAutoFillBackground(false);
    return label;
}

} // namespace

QString clockTime(const QTime& time, const QLocale& locale) {
    // Drop the time zone ('t' outside quoted text) from the long format.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString shown;
    bool quoted = false;
    // A quote mark toggles the state before the check and is itself kept; for "HH:mm:ss t" the
    // loop gives "HH:mm:ss ", which simplified trims to "HH:mm:ss".
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) continue;
        shown += c;
    }
    return locale.toString(time, shown.simplified());
}

QString clockDate(const QDate& date, const QLocale& locale) {
    return locale.toString(date, QLocale::ShortFormat);
}

// The controls must exist before connectEvents wires them; FormCreate's first author text then
// replaces the letter that createControls put in the memo.
TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("%1 [%2]").arg(text(disc::kTitle), text(disc::kProductCode)));
    setWindowIcon(QIcon(QString::fromLatin1(disc::kIconResource)));
    setFont(msSansSerif(8));
    // Fixed size because every control is placed at absolute coordinates, with no layout to reflow
    // them.
    setFixedSize(673, 347);
    createControls();
    connectEvents();
    Timer1->start();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::createControls() {
    GroupBox4 =
        place(new QGroupBox(QStringLiteral("Bonus GreEtz"), this), "GroupBox4", 8, 8, 81, 295);
    Panel1 = place(new QFrame(GroupBox4), "Panel1", 4, 13, 73, 276);
    Panel1->setFrameShape(QFrame::NoFrame);
    // Disabling the panel disables the list inside it too, so it cannot be clicked into or
    // scrolled by hand; only the timer and the scroll bar move it.
    Panel1->setEnabled(false);
    clipToGroupFrame(Panel1);
    // Its own scroll bars are off: the list scrolls by being moved inside the clipping panel.
    GRX = place(new QTextEdit(Panel1), "GRX", 5, kGreetingsTop, 65, 12900);
    GRX->setFrameShape(QFrame::NoFrame);
    GRX->setReadOnly(true);
    GRX->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GRX->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GRX->document()->setDocumentMargin(1);
    // Never inside a name: the list breaks long names itself, where a word ends.
    GRX->setWordWrapMode(QTextOption::WordWrap);
    GRX->setPlainText(resourceText(disc::kGreetingsResource));
    {
        // Merges centred alignment into every paragraph of the list at once.
        QTextCursor all(GRX->document());
        all.select(QTextCursor::Document);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        all.mergeBlockFormat(centred);
    }
    keepEnabledColours(GRX);
    ScrollBar1 = place(new QScrollBar(Qt::Horizontal, this), "ScrollBar1", 8, 312, 81, 9);
    // The bar's value is minus the list's top, so -300 matches the starting top of 300; a drag
    // past 12 900 puts the list beyond the wrap point, and the next tick wraps it.
    ScrollBar1->setRange(-300, 13250);
    ScrollBar1->setSingleStep(10);
    ScrollBar1->setPageStep(200);
    ScrollBar1->setValue(-kGreetingsTop);

    GroupBox5 =
        place(new QGroupBox(QStringLiteral("Messagesû"), this), "GroupBox5", 96, 8, 369, 313);
    Mess = place(new QPlainTextEdit(GroupBox5), "Mess", 16, 24, 337, 273);
    Mess->setFont(fixedsys());
    Mess->viewport()->setCursor(Qt::ArrowCursor);
    Mess->setReadOnly(true);
    Mess->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Mess->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Mess->setPlainText(resourceText(disc::kLetterResource));
    // The media player's display, over the memo's area, hidden until a video plays.
    Panel2 = place(new QFrame(GroupBox5), "Panel2", 8, 16, 352, 288);
    Panel2->setFrameShape(QFrame::NoFrame);
    Panel2->hide();

    GroupBox3 = place(new QGroupBox(QStringLiteral("About"), this), "GroupBox3", 472, 8, 97, 113);
    AuthorButton1 =
        place(new QPushButton(text(disc::kAuthor1), GroupBox3), "AuthorButton1", 8, 16, 81, 25);
    AuthorButton2 =
        place(new QPushButton(text(disc::kAuthor2), GroupBox3), "AuthorButton2", 8, 48, 81, 25);
    AuthorButton3 =
        place(new QPushButton(text(disc::kAuthor3), GroupBox3), "AuthorButton3", 8, 80, 81, 25);

    GroupBox2 = place(new QGroupBox(QStringLiteral("Help"), this), "GroupBox2", 472, 128, 97, 113);
    Tzx = place(new QPushButton(QStringLiteral("*.TZX Help"), GroupBox2), "Tzx", 8, 16, 81, 25);
    Tzx->setToolTip(QStringLiteral("Как и где запускать TZX'ы"));
    Trd = place(new QPushButton(QStringLiteral("*.TRD Help"), GroupBox2), "Trd", 8, 48, 81, 25);
    Trd->setToolTip(QStringLiteral("Инфо, как, где и зачем запускать TRD'шки"));
    Oth = place(new QPushButton(QStringLiteral("*.* Help"), GroupBox2), "Oth", 8, 80, 81, 25);
    Oth->setToolTip(QStringLiteral("Инфа и других форматах"));

    GroupBox1 = place(new QGroupBox(QStringLiteral("Otherz"), this), "GroupBox1", 472, 248, 97, 49);
    Ex = place(new QPushButton(QStringLiteral("Exit"), GroupBox1), "Ex", 8, 16, 81, 25);
    Ex->setToolTip(QStringLiteral("Нажав это вы свалите отсюда!"));

    GroupBox6 =
        place(new QGroupBox(QStringLiteral("Other Stuff"), this), "GroupBox6", 576, 8, 89, 289);
    Button1 =
        place(new QPushButton(QStringLiteral("Сенсация !"), GroupBox6), "Button1", 8, 16, 73, 25);
    Button2 =
        place(new QPushButton(QStringLiteral("RealGr8x"), GroupBox6), "Button2", 8, 48, 73, 25);
    Button3 =
        place(new QPushButton(QStringLiteral("D5-Reliz"), GroupBox6), "Button3", 8, 80, 73, 25);
    Button4 =
        place(new QPushButton(QStringLiteral("7 Rulezzov"), GroupBox6), "Button4", 8, 112, 73, 25);
    NotU1 = place(new QPushButton(QStringLiteral("Not Used"), GroupBox6), "NotU1", 8, 152, 73, 25);
    NotU2 = place(new QPushButton(QStringLiteral("Not Used"), GroupBox6), "NotU2", 8, 184, 73, 25);
    PlayB = place(new QPushButton(QStringLiteral("Play"), GroupBox6), "PlayB", 8, 224, 73, 25);
    StopB = place(new QPushButton(QStringLiteral("Stop"), GroupBox6), "StopB", 8, 256, 73, 25);

    // Both clock labels start empty; the first tick fills them.
    LDate = place(makeLabel(new QLabel(this), false), "LDate", 496, kClockHome, 51, 13);
    LTime = place(makeLabel(new QLabel(this), false), "LTime", 592, kClockHome, 51, 13);
    LCrom = place(new ClickLabel(QStringLiteral("CD-Rom Release Date: 06.02.99."), this), "LCrom",
                  472, kCromHome, 196, 13);
    makeLabel(LCrom, true);
    LCrom->setToolTip(QStringLiteral("Дата последней коррекции содержания CD."));
    fitLabel(LCrom, {196, 13});
    CreditLabel =
        place(new ClickLabel(text(disc::kCredit), this), "CreditLabel", kCreditHome, 328, 324, 13);
    makeLabel(CreditLabel, true);
    fitLabel(CreditLabel, {324, 13});

    // Hidden and never takes focus; the Play and Stop buttons drive it and only its display panel
    // shows.
    MP1 = place(new TMediaPlayer(this), "MP1", 368, 304, 29, 20);
    MP1->setFocusPolicy(Qt::NoFocus);
    MP1->hide();
    MP1->setDisplay(Panel2);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The step rate of every scroll and slide and of the clock refresh.
    Timer1->setInterval(50);

    // The video area lies over the memo.
    Panel2->raise();
    AuthorButton1->setFocus();
}

void TForm1::connectEvents() {
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TForm1::ScrollBar1Change);
    connect(Ex, &QPushButton::clicked, this, &TForm1::ExClick);
    connect(AuthorButton1, &QPushButton::clicked, this, &TForm1::AuthorButton1Click);
    connect(AuthorButton2, &QPushButton::clicked, this, &TForm1::AuthorButton2Click);
    connect(AuthorButton3, &QPushButton::clicked, this, &TForm1::AuthorButton3Click);
    connect(Tzx, &QPushButton::clicked, this, &TForm1::TzxClick);
    connect(Trd, &QPushButton::clicked, this, &TForm1::TrdClick);
    connect(Oth, &QPushButton::clicked, this, &TForm1::OthClick);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(PlayB, &QPushButton::clicked, this, &TForm1::PlayBClick);
    connect(StopB, &QPushButton::clicked, this, &TForm1::StopBClick);
    connect(NotU1, &QPushButton::clicked, this, &TForm1::NotU1Click);
    connect(NotU2, &QPushButton::clicked, this, &TForm1::NotU2Click);
    connect(CreditLabel, &ClickLabel::clicked, this, &TForm1::CreditLabelClick);
    connect(LCrom, &ClickLabel::clicked, this, &TForm1::LCromClick);
}

void TForm1::showEvent(QShowEvent* event) {
    // Centres only on the first show, so a window that has been moved stays put when shown again.
    if (!centred_) {
        centred_ = true;
        // Centre the whole window, frame included, where the platform knows the frame.
        const QRect frame = frameGeometry();
        if (QScreen* s = screen())
            move(s->geometry().center() -
                 QPoint((frame.width() - 1) / 2, (frame.height() - 1) / 2));
    }
    QWidget::showEvent(event);
}

void TForm1::FormCreate() {
    ScrollDirection = 1;
    LabelDirection = 0;
    LabelAnimationOn = 0;
    // The trailing slash lets file names be appended directly.
    ProgramFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // Fills the memo with the first author's text; if that file cannot be read, an error box shows
    // and the letter stays.
    AuthorButton1Click();
}

void TForm1::showTextFile(const QString& name) {
    const QString path = ProgramFolder + name;
    QString content;
    QString error;
    // On failure the memo keeps its previous text and the message gives the full path and
    // readTextFile's error.
    if (!readTextFile(path, content, error)) {
        reportError(this, tr("Cannot open file \"%1\". %2").arg(path, error));
        return;
    }
    Mess->setPlainText(content);
}

void TForm1::AuthorButton1Click() {
    showTextFile(QString::fromLatin1(disc::kAuthor1File));
}
void TForm1::AuthorButton2Click() {
    showTextFile(QString::fromLatin1(disc::kAuthor2File));
}
void TForm1::AuthorButton3Click() {
    showTextFile(QString::fromLatin1(disc::kAuthor3File));
}
void TForm1::TzxClick() {
    showTextFile(QString::fromLatin1(disc::kTzxFile));
}
void TForm1::TrdClick() {
    showTextFile(QString::fromLatin1(disc::kTrdFile));
}
void TForm1::OthClick() {
    showTextFile(QString::fromLatin1(disc::kOtherFile));
}

void TForm1::Timer1Timer() {
    const QLocale locale = QLocale::system();
    LTime->setText(clockTime(QTime::currentTime(), locale));
    // Refitting after every update widens the label whenever a longer time or date appears.
    fitLabel(LTime, {51, 13});
    LDate->setText(clockDate(QDate::currentDate(), locale));
    fitLabel(LDate, {51, 13});

    // Setting the bar's position calls ScrollBar1Change, which puts the list where it
    // already is.
    if (ScrollDirection == 1) {
        // The wrap check follows the bar update, so for one tick the bar reads 12 901 before the
        // list jumps back to the top.
        GRX->move(GRX->x(), GRX->y() - 1);
        ScrollBar1->setValue(-GRX->y());
        if (GRX->y() < kGreetingsBottom) GRX->move(GRX->x(), kGreetingsTop);
    } else {
        // Downward, once NotU2 is clicked: past the top the list jumps to the bottom and re-enters
        // from above.
        GRX->move(GRX->x(), GRX->y() + 1);
        ScrollBar1->setValue(-GRX->y());
        if (GRX->y() > kGreetingsTop) GRX->move(GRX->x(), kGreetingsBottom);
    }

    // Until the first credit click nothing below runs, so the labels stay home.
    if (LabelAnimationOn == 0) return;
    auto moveTop = [](QWidget* w, int by) { w->move(w->x(), w->y() + by); };
    // Each label steps until it reaches its out place, so they arrive at different ticks: the
    // clocks after 4, the release date after 14 and the credit after 332.
    if (LabelDirection == 1) {
        if (CreditLabel->x() < kCreditOut)
            CreditLabel->move(CreditLabel->x() + 1, CreditLabel->y());
        if (LCrom->y() > kCromOut) moveTop(LCrom, -1);
        if (LDate->y() > kClockOut) moveTop(LDate, -1);
        if (LTime->y() > kClockOut) moveTop(LTime, -1);
    } else {
        if (CreditLabel->x() > kCreditHome)
            CreditLabel->move(CreditLabel->x() - 1, CreditLabel->y());
        // Lowering waits for the credit to pass x 150 on its way back, while the credit itself
        // moves every tick.
        if (CreditLabel->x() < kCreditLowersBelow) {
            if (LCrom->y() < kCromHome) moveTop(LCrom, 1);
            if (LDate->y() < kClockHome) moveTop(LDate, 1);
            if (LTime->y() < kClockHome) moveTop(LTime, 1);
        }
    }
}

void TForm1::ScrollBar1Change() {
    GRX->move(GRX->x(), -ScrollBar1->value());
}

// Each click reverses the slide, even midway, because the steps work from current positions; the
// first click sends the labels out.
void TForm1::CreditLabelClick() {
    LabelAnimationOn = 1;
    LabelDirection = LabelDirection == 1 ? 0 : 1;
}

// Takes visible effect only once a credit click has set LabelAnimationOn.
void TForm1::LCromClick() {
    LabelDirection = 1;
}

void TForm1::playVideo(const QString& name) {
    // Play reuses this FileName, so after a video button the Play button replays the same file.
    MP1->FileName = ProgramFolder + name;
    PlayBClick();
}

void TForm1::Button2Click() {
    playVideo(QString::fromLatin1(disc::kVideo2File));
}
void TForm1::Button3Click() {
    playVideo(QString::fromLatin1(disc::kVideo3File));
}
void TForm1::Button4Click() {
    playVideo(QString::fromLatin1(disc::kVideo4File));
}

void TForm1::PlayBClick() {
    // Shown before Open is tried; if Open fails the panel stays shown, and only StopBClick hides
    // it.
    Panel2->show();
    if (!MP1->Open()) return;
    MP1->Play();
}

void TForm1::StopBClick() {
    // Stop, then Close, then hide the panel so the memo shows again.
    MP1->Stop();
    MP1->Close();
    Panel2->hide();
}

void TForm1::Button1Click() {
    // Modal, blocking this window until Form2 closes; with no Form2 the click does nothing.
    if (Form2) Form2->exec();
}

void TForm1::NotU1Click() {
    NotU1->hide();
}

void TForm1::NotU2Click() {
    NotU2->hide();
    // Reverses the greetings scroll; nothing in this window sets it back to 1.
    ScrollDirection = 0;
}

void TForm1::ExClick() {
    // Under Qt's default quit-on-last-window-closed, the application ends if this was its last
    // visible window.
    close();
}

} // namespace cdmenu
