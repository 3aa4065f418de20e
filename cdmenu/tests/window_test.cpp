// The main window in a real X server with a window manager: the greetings list stays
// inside its panel, within the frame of its group, through the list's whole range and
// while the scroll bar is dragged with the real mouse (XTest, through xdotool).
// Screenshots of the list's top and bottom are left in the build folder for a person to
// look at.

#include "form1.h"
#include "window_grab.h"

#include <QFrame>
#include <QGroupBox>
#include <QProcess>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using cdmenu::TForm1;

namespace {

// Moves or presses the real pointer; returns once the X server has done it.
bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

struct GreetingsTest : ::testing::Test {
    void SetUp() override {
        form.Timer1->stop();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTest::qWait(100);
        scale = form.devicePixelRatio();
        group = form.GroupBox4->geometry();
        // Where the list may show, in the group's coordinates: its panel, inside the frame.
        visible = form.Panel1->geometry() & form.GroupBox4->contentsRect();

        // The group without the list: its caption, its frame, and the empty panel.
        form.GRX->hide();
        form.repaint();
        reference = grabGroup();
        form.GRX->show();
        // That place is most of the panel, and the empty group is plain there: no line of
        // the frame, no letter of the caption, at most the faint shade inside the frame
        // (a few grey levels; the frame's line is some twenty darker).
        ASSERT_EQ(visible.width(), form.Panel1->width());
        ASSERT_GE(visible.height(), form.Panel1->height() - 12);
        ASSERT_EQ(markedPixels(reference, pixels(visible)), 0);
    }

    static int markedPixels(const QImage& image, const QRect& area) {
        const int plain = qGray(image.pixel(area.center()));
        int marked = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (std::abs(qGray(image.pixel(x, y)) - plain) > 12) ++marked;
        return marked;
    }

    // The greetings group as the X server shows it, once Qt has painted what changed, as
    // it would when its turn comes (a forced repaint of the group would hide strays).
    QImage grabGroup() {
        QEvent paintNow(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&form, &paintNow);
        return grabWindow(form, group);
    }

    // In the grabbed image's pixels.
    QRect pixels(const QRect& r) const {
        return {int(r.x() * scale), int(r.y() * scale), int(std::lround(r.width() * scale)),
                int(std::lround(r.height() * scale))};
    }

    // The pixels the list changed outside the place where it may show.
    int strayPixels(const QImage& shot) const {
        if (shot.size() != reference.size()) return -1;
        const QRect inside = pixels(visible);
        int stray = 0;
        for (int y = 0; y < shot.height(); ++y) {
            const auto* seen = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
            const auto* plain = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
            for (int x = 0; x < shot.width(); ++x)
                if (seen[x] != plain[x] && !inside.contains(x, y)) ++stray;
        }
        return stray;
    }

    void saveWindow(const char* name) {
        const QString file = QString::fromLatin1(name) +
                             (scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale)) +
                             QStringLiteral(".png");
        form.repaint();
        EXPECT_TRUE(grabWindow(form).save(artifactPath(file)));
    }

    TForm1 form;
    qreal scale = 1;
    QRect group;
    QRect visible;
    QImage reference;
};

TEST_F(GreetingsTest, StayInsideTheirPanelAtEveryPlaceOfTheList) {
    // One pixel at a time through the whole range, as the timer moves it. Looked at where
    // an edge of the memo passes through the panel, and at every third place elsewhere:
    // Qt paints what piled up in between at once, as when the event loop falls behind.
    const int panelHeight = form.Panel1->height();
    const int memoHeight = form.GRX->height();
    const auto edgeInPanel = [&](int edge) { return edge > -8 && edge < panelHeight + 8; };
    int looked = 0;
    int shown = 0;
    for (int position = form.ScrollBar1->minimum(); position <= form.ScrollBar1->maximum();
         ++position) {
        form.ScrollBar1->setValue(position);
        ASSERT_EQ(form.GRX->y(), -position);
        const int top = form.GRX->y();
        if (position % 3 != 0 && !edgeInPanel(top) && !edgeInPanel(top + memoHeight)) continue;
        ++looked;
        const QImage shot = grabGroup();
        ASSERT_EQ(strayPixels(shot), 0) << "list top " << top;
        if (distinctColours(shot, pixels(visible), 3) > 4) ++shown;
    }
    // The list was really there to be seen over the whole length of its text.
    const int textHeight = int(form.GRX->document()->size().height());
    EXPECT_GT(shown, textHeight / 3);
    EXPECT_GT(looked, (form.ScrollBar1->maximum() - form.ScrollBar1->minimum()) / 3);

    // And the timer's steps, across the wrap at either end.
    for (const int direction : {1, 0}) {
        form.ScrollDirection = direction;
        form.ScrollBar1->setValue(direction == 1 ? 12890 : -290);
        for (int tick = 0; tick < 30; ++tick) {
            form.Timer1Timer();
            ASSERT_EQ(strayPixels(grabGroup()), 0) << "list top " << form.GRX->y();
        }
    }
}

TEST_F(GreetingsTest, StayInsideTheirPanelWhileTheScrollBarIsDragged) {
    QScrollBar* bar = form.ScrollBar1;
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = Qt::Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->minimum();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                     QStyle::SC_ScrollBarSlider, bar);
    const QRect track = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                     QStyle::SC_ScrollBarGroove, bar);
    ASSERT_GT(track.width(), thumb.width() + 20);

    // The pointer to a point of the bar, in the screen's pixels.
    const auto pointTo = [&](int x) {
        const QPoint p = bar->mapToGlobal(QPoint(x, thumb.center().y()));
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                        QString::number(std::lround(p.x() * scale)),
                        QString::number(std::lround(p.y() * scale))});
    };
    QSet<int> places;
    const auto dragTo = [&](int x) {
        if (!pointTo(x)) return false;
        QTest::qWait(10);
        places.insert(bar->value());
        return true;
    };

    bar->setValue(bar->minimum());
    const int grip = thumb.center().x();
    ASSERT_TRUE(pointTo(grip));
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    QTest::qWait(50);
    ASSERT_TRUE(bar->isSliderDown());

    // Past the end of the track and back, a pixel at a time.
    const int far = grip + (track.right() - thumb.right());
    for (int x = grip + 1; x <= far + 5; ++x) {
        ASSERT_TRUE(dragTo(x));
        ASSERT_EQ(form.GRX->y(), -bar->value());
        ASSERT_EQ(strayPixels(grabGroup()), 0) << "list top " << form.GRX->y();
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    for (int x = far; x >= grip - 5; --x) {
        ASSERT_TRUE(dragTo(x));
        ASSERT_EQ(form.GRX->y(), -bar->value());
        ASSERT_EQ(strayPixels(grabGroup()), 0) << "list top " << form.GRX->y();
    }
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    QTest::qWait(50);
    EXPECT_FALSE(bar->isSliderDown());
    EXPECT_EQ(bar->value(), bar->minimum());
    EXPECT_GT(places.size(), 20);
}

TEST_F(GreetingsTest, ScreenshotsAtTheTopAndTheBottomOfTheList) {
    // The first name just below the top of where the list shows, then the last line just
    // above the bottom.
    const int panelTop = visible.top() - form.Panel1->y();
    const int panelBottom = visible.bottom() + 1 - form.Panel1->y();
    const int textHeight = int(std::ceil(form.GRX->document()->size().height()));
    const struct {
        const char* name;
        int top;
    } shots[] = {
        {"cdmenu-greetings-top", panelTop},
        {"cdmenu-greetings-bottom", panelBottom - textHeight},
    };
    form.Timer1Timer(); // the clock shows
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.name);
        form.ScrollBar1->setValue(-shot.top);
        EXPECT_EQ(form.GRX->y(), shot.top);
        const QImage group = grabGroup();
        EXPECT_EQ(strayPixels(group), 0);
        EXPECT_GT(distinctColours(group, pixels(visible)), 4);
        saveWindow(shot.name);
    }
}

} // namespace
