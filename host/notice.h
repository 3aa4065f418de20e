#pragma once
// The engine's way to tell the user something: one call that honours the
// show-again settings and hands the text to the Host's showNotice service
// (a box on the desktop, a text stream in quibrun and the tests).
#include <atomic>
#include <cstdint>
#include <string_view>

#include "host/host.h"

namespace quib {

// Reports an error or a warning to the user, captioned "quib". With a
// show-again flag (one of the bWarnOn... settings) the notice is skipped while
// the flag is 0, and the user may tick "Do not display this message again",
// which clears the flag. Returns 1 when the notice was read with the box clear,
// 0 when it was skipped or the box was ticked; always 1 without a flag.
int ShowNotice(const Host& host, std::string_view text, std::atomic<int32_t>* showAgain = nullptr);

} // namespace quib
