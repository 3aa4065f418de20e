// The main window in a real X server (Xvfb) with the real media backend: the videos made
// at build time play in the video area, failures are reported, and screenshots of the
// window are left in the build folder for a person to look at.

#include "form1.h"
#include "form2.h"
#include "media_player.h"
#include "modal_watcher.h"
#include "video_display.h"
#include "window_grab.h"

#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMediaPlayer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <gtest/gtest.h>

using cdmenu::TForm1;

namespace {

// Counts the decoded pictures the video output receives.
struct FrameCounter {
    // Counts only valid frames and records the size of the latest one. The sink is the
    // connection's context, so the lambda stops being called if the sink is destroyed. The fifth
    // frame is kept as an image so that a real picture, not just a frame count, can be checked;
    // later frames do not replace it.
    explicit FrameCounter(QVideoSink* sink) {
        connection = QObject::connect(sink, &QVideoSink::videoFrameChanged, sink,
                                      [this](const QVideoFrame& frame) {
                                          if (!frame.isValid()) return;
                                          ++frames;
                                          size = frame.size();
                                          if (frames == 5) fifth = frame.toImage();
                                      });
    }
    // The lambda captures this, and a counter can die before the sink does (one counter per clip
    // in a loop). Without this disconnect, later frames would write into a destroyed object.
    ~FrameCounter() { QObject::disconnect(connection); }
    int frames = 0;
    QSize size;
    QImage fifth;
    QMetaObject::Connection connection;
};

struct MediaTest : ::testing::Test {
    void SetUp() override {
        form.show();
        // Failing here in SetUp stops the test before any grab is made of a window the X server
        // never showed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // The player is reached through MP1, so each check reads the same QMediaPlayer the window's
    // buttons drive.
    QMediaPlayer* player() const { return form.MP1->player(); }
    TForm1 form;
};

TEST_F(MediaTest, WindowScreenshots) {
    // Bring the greetings into view, as a drag on the bar would.
    form.ScrollBar1->setValue(-40);
    QTest::qWait(200); // a few ticks of the clock and the greetings
    const QImage shot = grabWindow(form);
    // The window has a fixed size. Checking it also confirms one window pixel per image pixel, so
    // widget rectangles can be used directly on the shot.
    ASSERT_EQ(shot.size(), QSize(673, 347));
    ASSERT_TRUE(shot.save(artifactPath(QStringLiteral("cdmenu-window.png"))));
    // Text in the memo and in the greetings, the clock running.
    const QRect mess = form.Mess->geometry().translated(form.GroupBox5->pos());
    EXPECT_GT(distinctColours(shot, mess), 4);
    const QRect greetings = form.Panel1->geometry().translated(form.GroupBox4->pos());
    EXPECT_GT(distinctColours(shot, greetings), 4);
    EXPECT_FALSE(form.LTime->text().isEmpty());

    // The second window, with its picture.
    cdmenu::TForm2 form2;
    // Button1 opens whatever Form2 points to, so the local form2 is the window that appears.
    form.Form2 = &form2;
    QImage second;
    // Button1's click runs form2 modally and does not return until it closes. The grab therefore
    // happens from the watcher's timer inside that modal loop. The handler must click form2's
    // Button1 even when the grab fails, or the click at 84 would never return.
    ModalWatcher watcher([&](QWidget* modal) {
        if (modal == &form2 && QTest::qWaitForWindowExposed(&form2)) {
            QTest::qWait(100);
            second = grabWindow(form2);
        }
        form2.Button1->click();
    });
    form.Button1->click();
    // If form2 never became the modal window, second stays a null image and this size check fails.
    ASSERT_EQ(second.size(), QSize(376, 274));
    ASSERT_TRUE(second.save(artifactPath(QStringLiteral("cdmenu-form2.png"))));
    const QRect picture = form2.Image1->geometry().translated(form2.Panel1->pos());
    EXPECT_GT(distinctColours(second, picture), 16);
}

TEST_F(MediaTest, VideoButtonsPlayTheirClipInTheVideoArea) {
    const std::pair<QPushButton*, const char*> buttons[] = {
        {form.Button2, "Realgr8x.mpg"},
        {form.Button3, "D5-Reliz.mpg"},
        {form.Button4, "7Rulezzov.mpg"},
    };
    bool screenshotTaken = false;
    for (const auto& [button, file] : buttons) {
        SCOPED_TRACE(file);
        // With no handler, the watcher closes any modal window and counts it. A modalCount of zero
        // at the end means no error box appeared for this clip.
        ModalWatcher watcher;
        FrameCounter counter(form.MP1->videoDisplay()->videoSink());
        button->click();
        // Clips are looked up as ProgramFolder followed by the bare file name.
        EXPECT_EQ(form.MP1->FileName, form.ProgramFolder + QString::fromLatin1(file));
        EXPECT_TRUE(form.Panel2->isVisible());
        // The video area lies over the memo.
        const QPoint messCentre = form.Mess->geometry().center();
        // childAt returns the topmost child at that point, so finding Panel2 or one of its
        // children there proves the video area covers the memo.
        QWidget* atCentre = form.GroupBox5->childAt(messCentre);
        EXPECT_TRUE(atCentre == form.Panel2 || form.Panel2->isAncestorOf(atCentre));

        // Playing, with decoded pictures actually arriving (a missing decoder says nothing).
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Waiting for at least six frames guarantees the fifth one has already been
                // stored. Fifteen seconds leaves room for a slow backend start-up.
                return player()->playbackState() == QMediaPlayer::PlayingState &&
                       counter.frames >= 6;
            },
            15000))
            << "state " << player()->playbackState() << ", frames " << counter.frames;
        EXPECT_EQ(counter.size, QSize(352, 288));
        ASSERT_FALSE(counter.fifth.isNull());
        EXPECT_GT(distinctColours(counter.fifth, counter.fifth.rect()), 4);
        EXPECT_EQ(player()->error(), QMediaPlayer::NoError);

        // Only the first clip is saved to a screenshot; the 300 ms wait gives the video area time
        // to show its picture.
        if (!screenshotTaken) {
            screenshotTaken = true;
            QTest::qWait(300);
            const QImage shot = grabWindow(form);
            ASSERT_TRUE(shot.save(artifactPath(QStringLiteral("cdmenu-video.png"))));
            const QRect area = form.Panel2->geometry().translated(form.GroupBox5->pos());
            EXPECT_GT(distinctColours(shot, area), 8) << "no picture in the video area";
        }

        form.StopB->click();
        EXPECT_FALSE(form.Panel2->isVisible());
        EXPECT_EQ(player()->playbackState(), QMediaPlayer::StoppedState);
        EXPECT_TRUE(player()->source().isEmpty());
        EXPECT_EQ(watcher.modalCount, 0);
    }
}

TEST_F(MediaTest, PlayAfterStopPlaysTheLastVideoAgain) {
    ModalWatcher watcher;
    {
        FrameCounter counter(form.MP1->videoDisplay()->videoSink());
        form.Button4->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return counter.frames >= 1; }, 15000));
    }
    form.StopB->click();
    EXPECT_FALSE(form.Panel2->isVisible());

    FrameCounter counter(form.MP1->videoDisplay()->videoSink());
    form.PlayB->click();
    EXPECT_TRUE(form.Panel2->isVisible());
    // Stop clears the player's source but keeps FileName, which Play reuses.
    EXPECT_TRUE(form.MP1->FileName.endsWith(QStringLiteral("/7Rulezzov.mpg")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return player()->playbackState() == QMediaPlayer::PlayingState && counter.frames >= 3;
        },
        15000));
    EXPECT_EQ(watcher.modalCount, 0);
    form.StopB->click();
}

TEST_F(MediaTest, FailuresToPlayAreReportedWithTheFileAndTheReason) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString discFolder = folder.path() + QLatin1Char('/');
    QFile broken(discFolder + QStringLiteral("D5-Reliz.mpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // 64 KiB of a single repeated byte, which has the .mpg name but no media content.
    broken.write(QByteArray(64 * 1024, '\x5A'));
    broken.close();

    struct Case {
        const char* what;
        QPushButton* button;
        QString folder;
        QStringList said; // in the message
    };
    const Case cases[] = {
        {"Play before any video", form.PlayB, form.ProgramFolder, {"no file name"}},
        {"a missing video",
         form.Button2,
         discFolder,
         {discFolder + "Realgr8x.mpg", "No such file or directory"}},
        {"a file that is no video", form.Button3, discFolder, {discFolder + "D5-Reliz.mpg"}},
    };
    // Saved before any case runs, so the check at 201 shows that failures never touch the memo.
    const QString memo = form.Mess->toPlainText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pointing ProgramFolder at the temporary folder makes the clip buttons open the missing
        // file and the broken one.
        form.ProgramFolder = c.folder;
        ModalWatcher watcher;
        c.button->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.messages.isEmpty(); }, 15000));
        // Waiting a little longer lets any repeated report arrive, so the check below can confirm
        // it produced only one box.
        QTest::qWait(300); // the backend reports some failures more than once: one box only
        ASSERT_EQ(watcher.messages.size(), 1);
        for (const QString& part : c.said)
            EXPECT_TRUE(watcher.messages[0].contains(part, Qt::CaseInsensitive))
                << watcher.messages[0].toStdString();
        EXPECT_NE(player()->playbackState(), QMediaPlayer::PlayingState);
        // The window stays as it was; the video area stays shown until Stop.
        EXPECT_TRUE(form.Panel2->isVisible());
        EXPECT_EQ(form.Mess->toPlainText(), memo);
        form.StopB->click();
        EXPECT_FALSE(form.Panel2->isVisible());
        // Stop itself must not raise another message box.
        EXPECT_EQ(watcher.messages.size(), 1);
    }
}

TEST_F(MediaTest, StopWithoutAVideoJustHidesTheVideoArea) {
    ModalWatcher watcher;
    form.StopB->click();
    EXPECT_FALSE(form.Panel2->isVisible());
    EXPECT_EQ(player()->playbackState(), QMediaPlayer::StoppedState);
    // The wait gives the watcher's 10 ms timer several chances to notice a box, had Stop opened
    // one.
    QTest::qWait(50);
    EXPECT_EQ(watcher.modalCount, 0);
}

} // namespace
