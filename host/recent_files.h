#pragma once
// The rules of the recent-file list (RecentFiles in host/settings.h): adding a
// file and finding the file behind a recent-file command. The menu that shows
// the list is the shell's.
#include <string>
#include <string_view>

#include "host/settings.h"

namespace quib {

// The commands of the list: 121 is the oldest entry, 120 + count the newest.
inline constexpr int kFirstRecentFileCommand = 121;

// A file opened or saved: a path already listed (compared ignoring case)
// becomes the newest and takes the path as now given; a new one takes the
// next free slot, or the oldest one's when all four are used. A path too long
// for the store is left out rather than kept cut short.
void AddRecentFile(RecentFiles& recent, std::string_view path);

int RecentFileCount(const RecentFiles& recent);

// The path behind recent-file command `command` (121 oldest); empty when the
// command names no entry.
std::string RecentFilePath(const RecentFiles& recent, int command);

} // namespace quib
