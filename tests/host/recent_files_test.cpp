// The recent-file list: which slot a file goes to, the order, and the path
// behind each recent-file command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/recent_files.h"

namespace quib {
namespace {

// The paths from the newest to the oldest, as the menu lists them.
std::vector<std::string> newestFirst(const RecentFiles& r) {
    // Commands count up from kFirstRecentFileCommand, and the highest one names the newest file,
    // so the loop walks down from the last command to the first; with two files it reads first+1,
    // then first.
    std::vector<std::string> paths;
    for (int c = kFirstRecentFileCommand - 1 + RecentFileCount(r); c >= kFirstRecentFileCommand;
         --c)
        paths.push_back(RecentFilePath(r, c));
    return paths;
}

TEST(RecentFiles, AddingFollowsTheSlotAndOrderRules) {
    struct Case {
        const char* name;
        std::vector<std::string> added;
        std::string order;
        std::vector<std::string> newestFirst;
    };
    // order lists slot letters from oldest to newest. In the fifth-file case, /1 to /4 fill slots
    // a to d; /5 replaces /1 in slot a, which moves to the end, giving "bcda".
    const Case cases[] = {
        {"first file takes slot a", {"/a.tap"}, "a", {"/a.tap"}},
        {"new files take the next free letters", {"/a", "/b", "/c"}, "abc", {"/c", "/b", "/a"}},
        {"a fifth file drops the oldest and reuses its slot",
         {"/1", "/2", "/3", "/4", "/5"},
         "bcda",
         {"/5", "/4", "/3", "/2"}},
        {"re-opening the oldest moves it to the top, same count",
         {"/1", "/2", "/3", "/4", "/1"},
         "bcda",
         {"/1", "/4", "/3", "/2"}},
        {"case is ignored and the new spelling kept",
         {"/Games/JET.TAP", "/x", "/games/jet.tap"},
         "ba",
         {"/games/jet.tap", "/x"}},
        {"the newest again changes nothing", {"/a", "/b", "/b"}, "ab", {"/b", "/a"}},
        {"an empty path is not listed", {"/a", ""}, "a", {"/a"}},
        {"a path too long for the store is not listed",
         {"/a", "/" + std::string(kRecentPathLimit, 'x')},
         "a",
         {"/a"}},
    };
    // Each case starts from an empty list, so cases do not affect one another.
    for (const Case& c : cases) {
        RecentFiles r;
        for (const std::string& path : c.added) AddRecentFile(r, path);
        EXPECT_EQ(r.order, c.order) << c.name;
        EXPECT_EQ(newestFirst(r), c.newestFirst) << c.name;
    }
}

// A command below the first or at or past the count names "". With two files, 121 is the older and
// 122 the newer, while 120 and 123 give "".
TEST(RecentFiles, CommandsOutsideTheListNameNothing) {
    RecentFiles r;
    EXPECT_EQ(RecentFileCount(r), 0);
    EXPECT_EQ(RecentFilePath(r, 124), "");
    AddRecentFile(r, "/old");
    AddRecentFile(r, "/new");
    EXPECT_EQ(RecentFilePath(r, 120), "");
    EXPECT_EQ(RecentFilePath(r, 121), "/old");
    EXPECT_EQ(RecentFilePath(r, 122), "/new");
    EXPECT_EQ(RecentFilePath(r, 123), "");
}

} // namespace
} // namespace quib
