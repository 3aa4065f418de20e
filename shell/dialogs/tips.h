#pragma once
// The fourteen Tips of the Day and the rules for which one comes next.
#include <cstdint>

namespace quib {

inline constexpr int kTipCount = 14;

struct Tip {
    const char* header;
    const char* body; // "\n" starts a new line
};

// Tip n, 1-14.
const Tip& TipNumber(int n);

// The tip shown first: iNextTip, or 1 when it is 0 (or out of range).
int FirstTip(int32_t iNextTip);
// The tip after n, wrapping from 14 to 1.
int TipAfter(int n);
// iNextTip as the dialog leaves it: the next tip while "Show tips at startup"
// is ticked, 0 when it is not.
int32_t NextTipSetting(int nextTip, bool showAtStartup);

} // namespace quib
