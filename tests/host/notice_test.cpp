/*
 * Tests ShowNotice, which hands a text to the host's showNotice callback under the caption "quib"
 * and can take an optional atomic show-again flag. With a flag of zero the notice is skipped and 0
 * is returned. With a non-zero flag it is shown with NoticeOfferDontShowAgain, and a tick clears
 * the flag and returns 0. The cases run through FakeUser, whose Host routes the callback back to
 * the object. They also cover a Host without the callback, the headless host printing to a stream,
 * and a ticked flag that lasts through SaveSettings and LoadSettings on the same file.
 */
#include "host/notice.h"

#include <gtest/gtest.h>
#include <sstream>

#include "host/settings.h"
#include "platform/headless_host.h"
#include "tests/host/temp_dir.h"

namespace quib {
namespace {

// Stands in for the user: records what the box showed and ticks the check box
// or not as told.
struct FakeUser {
    // What the callback returns, standing for whether the user ticked the box.
    bool tick = false;
    // Counts callback calls, so a test can tell a skipped notice (0) from a shown one (1).
    int shown = 0;
    std::string caption;
    std::string text;
    uint32_t flags = 0;

    // The Host's context points at this FakeUser, so the Host must not outlive it; the captureless
    // lambda turns into a plain function pointer and finds its object only through context.
    Host host() {
        Host h;
        h.context = this;
        h.showNotice = [](void* context, std::string_view caption, std::string_view text,
                          uint32_t flags) {
            auto& self = *static_cast<FakeUser*>(context);
            ++self.shown;
            self.caption = caption;
            self.text = text;
            self.flags = flags;
            return self.tick;
        };
        return h;
    }
};

TEST(ShowNotice, HonoursTheShowAgainFlag) {
    struct Case {
        const char* what;
        bool withFlag;
        int32_t flagBefore;
        bool tick;
        bool shown;
        int result;
        int32_t flagAfter;
    };
    // Worked case: "flag on, ticked" starts at 1, the user ticks, ShowNotice returns 0 and leaves
    // the flag at 0; without a flag pointer, ticking still gives 1. A flag of 7 counts as on and
    // reads back as 1 afterwards.
    const Case cases[] = {
        {"no flag", false, 0, false, true, 1, 0},
        {"no flag, box cannot be ticked", false, 0, true, true, 1, 0},
        {"flag on, read", true, 1, false, true, 1, 1},
        {"flag on, ticked", true, 1, true, true, 0, 0},
        {"flag off", true, 0, false, false, 0, 0},
        {"flag off stays off", true, 0, true, false, 0, 0},
        {"any non-zero flag is on", true, 7, false, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeUser user;
        user.tick = c.tick;
        std::atomic<int32_t> flag{c.flagBefore};
        const int result = ShowNotice(user.host(), "WARNING: Test.", c.withFlag ? &flag : nullptr);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(user.shown, c.shown ? 1 : 0);
        if (c.withFlag) {
            EXPECT_EQ(flag.load(), c.flagAfter);
        }
        if (c.shown) {
            EXPECT_EQ(user.caption, "quib");
            EXPECT_EQ(user.text, "WARNING: Test.");
            // The box offers "don't show again" only when a flag pointer is passed.
            EXPECT_EQ(user.flags, c.withFlag ? NoticeOfferDontShowAgain : 0u);
        }
    }
}

TEST(ShowNotice, WithoutNoticeServiceCountsAsRead) {
    std::atomic<int32_t> flag{1};
    // A default Host has no showNotice, so nothing is shown, 1 is returned and the flag keeps its
    // value.
    EXPECT_EQ(ShowNotice(Host{}, "ERROR: x", &flag), 1);
    EXPECT_EQ(flag.load(), 1);
}

TEST(ShowNotice, HeadlessPrintsTheNoticeAndAnswersOk) {
    HeadlessHost headless{std::filesystem::path()};
    std::ostringstream out;
    // The headless host writes each notice as "quib: " plus the text plus a newline, and answers
    // 1.
    headless.noticeStream = &out;
    std::atomic<int32_t> flag{1};
    const char* text = "WARNING: ZIP file contains more than one entry.";
    EXPECT_EQ(ShowNotice(headless.host(), text, &flag), 1);
    EXPECT_EQ(flag.load(), 1);
    EXPECT_EQ(ShowNotice(headless.host(), "ERROR: Unable to open file.\n\nWhy."), 1);
    EXPECT_EQ(out.str(),
              std::string("quib: ") + text + "\nquib: ERROR: Unable to open file.\n\nWhy.\n");
}

TEST(ShowNotice, TickedNoticeStaysHiddenAfterRestart) {
    test::TempDir dir;
    const auto file = dir.path / "settings.reg";
    {
        HeadlessHost headless{file};
        Settings s;
        RecentFiles recent;
        LoadSettings(s, recent, headless.host());
        FakeUser user;
        user.tick = true;
        EXPECT_EQ(ShowNotice(user.host(), "WARNING: Minor.", &s.bWarnOnMinorVersion), 0);
        SaveSettings(s, recent, headless.host());
    }
    HeadlessHost headless{file};
    std::ostringstream out;
    headless.noticeStream = &out;
    Settings s;
    RecentFiles recent;
    LoadSettings(s, recent, headless.host());
    EXPECT_EQ(s.bWarnOnMinorVersion.load(), 0);
    EXPECT_EQ(s.bWarnOnUnsupportedOpen.load(), 1);
    // The cleared flag is loaded as 0, so this notice prints nothing and returns 0; only the ERROR
    // line reaches the stream.
    EXPECT_EQ(ShowNotice(headless.host(), "WARNING: Minor.", &s.bWarnOnMinorVersion), 0);
    EXPECT_EQ(ShowNotice(headless.host(), "ERROR: Open.", &s.bWarnOnUnsupportedOpen), 1);
    EXPECT_EQ(out.str(), "quib: ERROR: Open.\n");
}

} // namespace
} // namespace quib
