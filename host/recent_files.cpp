/*
 * Keeps the recent-file list as path slots 'a' to 'd' plus an order string of slot letters, oldest
 * first. Adding a path rewrites the order string, and a command number is an index into that
 * string that leads to a slot.
 */
#include "host/recent_files.h"

#include <algorithm>

namespace quib {

namespace {

// Folds ASCII letters only; strings of unequal length never match.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

void AddRecentFile(RecentFiles& recent, std::string_view path) {
    if (path.empty() || path.size() >= kRecentPathLimit) return;
    const int count = RecentFileCount(recent);
    char letter = 0;
    for (int i = 0; i < count && !letter; ++i)
        if (sameIgnoringCase(recent.slot[i], path)) letter = char('a' + i);
    if (letter) {
        // A path already listed moves to the end of the order string and keeps its slot.
        recent.order.erase(recent.order.find(letter), 1);
    } else if (count < kRecentFileSlots) {
        letter = char('a' + count);
    } else {
        // All slots are full, so the oldest letter's slot is reused: order "bcda" reuses slot b
        // and becomes "cdab".
        letter = recent.order.front();
        recent.order.erase(0, 1);
    }
    recent.order += letter;
    recent.slot[letter - 'a'] = std::string(path);
}

int RecentFileCount(const RecentFiles& recent) {
    return int(std::min<size_t>(recent.order.size(), kRecentFileSlots));
}

std::string RecentFilePath(const RecentFiles& recent, int command) {
    const int position = command - kFirstRecentFileCommand;
    if (position < 0 || position >= RecentFileCount(recent)) return {};
    const int slot = recent.order[size_t(position)] - 'a';
    if (slot < 0 || slot >= kRecentFileSlots) return {};
    return recent.slot[size_t(slot)];
}

} // namespace quib
