// The help the program asks for exists: every context id leads to an anchor
// on a page, with a paragraph for "What's This?", and the contents and links
// lead to pages that exist.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "shell/dialogs/help_window.h"

namespace quib {
namespace {

// Splits "page#name" at the first '#': an empty page source means no such page, a missing name
// part needs only the page, and otherwise the source must contain name="…"; for example "a.html#b"
// passes only if a.html exists and holds name="b".
bool hasAnchor(const QString& anchor) {
    const QString page = anchor.section(u'#', 0, 0);
    const QString name = anchor.section(u'#', 1);
    const QString source = HelpPageSource(page);
    if (source.isEmpty()) return false;
    return name.isEmpty() || source.contains(QStringLiteral("name=\"%1\"").arg(name));
}

TEST(Help, EveryContextIdResolvesToAnAnchorWithText) {
    ASSERT_FALSE(HelpContextIds().empty());
    for (uint32_t id : HelpContextIds()) {
        SCOPED_TRACE(id);
        const QString anchor = HelpAnchorForContextId(id);
        ASSERT_FALSE(anchor.isEmpty());
        EXPECT_TRUE(hasAnchor(anchor)) << anchor.toStdString();
        EXPECT_FALSE(HelpTextForContextId(id).isEmpty());
    }
    // The file dialogs' boxes and the Options controls the sheet offers.
    for (int control : {201, 202, 203, 204, 211, 212, 213, 221, 222, 223, 231, 232, 241, 242,
                        243, 244, 245, 251, 252, 253, 254, 261, 263, 264, 271, 272, 273, 274})
        EXPECT_FALSE(HelpAnchorForContextId(HelpContextId(control)).isEmpty()) << control;
    // Neighbouring control numbers give neighbouring ids: 212 maps to 131284 and 213 to 131285.
    EXPECT_EQ(HelpContextId(212), 131284u);
    EXPECT_EQ(HelpContextId(213), 131285u);
    // A control number the sheet does not offer maps to an id with no anchor.
    EXPECT_TRUE(HelpAnchorForContextId(HelpContextId(999)).isEmpty());
}

TEST(Help, KeywordContentsAndLinksLeadToPages) {
    EXPECT_TRUE(hasAnchor(HelpAnchorForKeyword(QStringLiteral("License Agreement"))));
    for (const HelpTopic& t : HelpContents())
        EXPECT_TRUE(hasAnchor(QString::fromLatin1(t.anchor))) << t.anchor;
    // Captures each href naming a lowercase page with any '#anchor' after it; absolute links and
    // other attributes are not matched.
    static const QRegularExpression link(QStringLiteral("href=\"([a-z_]+\\.html[^\"]*)\""));
    for (const HelpTopic& t : HelpContents()) {
        const QString page = QString::fromLatin1(t.anchor).section(u'#', 0, 0);
        auto it = link.globalMatch(HelpPageSource(page));
        while (it.hasNext()) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(hasAnchor(target)) << page.toStdString() << " -> " << target.toStdString();
        }
    }
}

TEST(Help, SearchFindsPagesWithEveryWord) {
    // Every word must occur, in any case: the upper-case BROWSER still finds tapes.html, while
    // license.html lacks one of the two.
    const QStringList both = SearchHelpPages(QStringLiteral("tape BROWSER"));
    EXPECT_TRUE(both.contains(QStringLiteral("tapes.html")));
    EXPECT_FALSE(both.contains(QStringLiteral("license.html")));
    EXPECT_TRUE(SearchHelpPages(QStringLiteral("xyzzy-no-such-word")).isEmpty());
    // An empty query returns no pages rather than all of them.
    EXPECT_TRUE(SearchHelpPages(QString()).isEmpty());
}

} // namespace
} // namespace quib
