/*
 * Checks the desktop's notice box: its caption, plain-text message and single OK button, a "do not
 * display" box enabled only by a flag, and how the answer comes back both from ShowNoticeBox and
 * through the engine's ShowNotice. whenShown queues the user's answer before the call that blocks
 * in the box's modal loop, and noticeHost routes the engine's Host::showNotice to ShowNoticeBox so
 * that ShowNotice's handling of the caller's flag can be checked.
 */
#include "shell/dialogs/notice_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "host/notice.h"

namespace quib {
namespace {

// Runs `answer` on the notice box once it is up.
void whenShown(std::function<void(NoticeBox&)> answer) {
    // A zero-delay timer runs once the box's modal loop is turning, so activeModalWidget is the
    // box; `answer` is captured by copy because the lambda outlives this call.
    QTimer::singleShot(0, [answer] {
        auto* box = qobject_cast<NoticeBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        answer(*box);
    });
}

// The desktop's notice service behind the engine's ShowNotice.
Host noticeHost() {
    Host h;
    // A string_view need not end in a null, so each size is passed to fromUtf8.
    h.showNotice = [](void*, std::string_view caption, std::string_view text, uint32_t flags) {
        return ShowNoticeBox(nullptr, QString::fromUtf8(caption.data(), caption.size()),
                             QString::fromUtf8(text.data(), text.size()), flags);
    };
    return h;
}

TEST(NoticeBox, ShowsCaptionMessageAndTheCheckBoxOnlyWithAFlag) {
    for (uint32_t flags : {0u, uint32_t(NoticeOfferDontShowAgain)}) {
        NoticeBox box(nullptr, "quib", "ERROR: Unable to open file.\n\nThe file.", flags);
        EXPECT_EQ(box.windowTitle(), "quib");
        EXPECT_EQ(box.text(), "ERROR: Unable to open file.\n\nThe file.");
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        ASSERT_NE(box.defaultButton(), nullptr);
        EXPECT_EQ(box.defaultButton()->text(), "OK");
        EXPECT_EQ(box.buttons().size(), 1);
        EXPECT_EQ(box.dontShowAgain()->text(), "Do not display this message again");
        EXPECT_EQ(box.dontShowAgain()->isEnabled(), flags != 0);
    }
}

TEST(NoticeBox, ResultsAndFlags) {
    const Host host = noticeHost();
    // Each case gives whether a flag is passed, its value before, whether the box is ticked, and
    // what must follow; a flag already at 0 suppresses the box and makes ShowNotice return 0.
    struct Case {
        bool withFlag;
        int32_t flagBefore;
        bool tick;
        bool shown;
        int result;
        int32_t flagAfter;
    } cases[] = {
        {false, 0, false, true, 1, 0}, // no flag: always shown, always 1
        {true, 1, false, true, 1, 1},  // read with the box clear
        {true, 1, true, true, 0, 0},   // ticked: never again
        {true, 0, false, false, 0, 0}, // a cleared flag: not shown at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.withFlag << c.flagBefore << c.tick);
        std::atomic<int32_t> flag{c.flagBefore};
        bool shown = false;
        if (c.shown) {
            whenShown([&](NoticeBox& box) {
                shown = true;
                if (c.tick) box.dontShowAgain()->click();
                QTest::keyClick(&box, Qt::Key_Return);
            });
        }
        const int result = ShowNotice(host, "WARNING: text", c.withFlag ? &flag : nullptr);
        QApplication::processEvents();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(flag.load(), c.flagAfter);
    }
}

TEST(NoticeBox, EscapeClosesItAsOkDoes) {
    whenShown([](NoticeBox& box) {
        box.dontShowAgain()->setChecked(true);
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    // ShowNoticeBox returns whether the box was ticked, and Escape keeps that answer: true with
    // the tick, false without.
    EXPECT_TRUE(ShowNoticeBox(nullptr, "quib", "text", NoticeOfferDontShowAgain));
    whenShown([](NoticeBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_FALSE(ShowNoticeBox(nullptr, "quib", "text", NoticeOfferDontShowAgain));
}

} // namespace
} // namespace quib
