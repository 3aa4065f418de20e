#include "host/notice.h"

namespace quib {

int ShowNotice(const Host& host, std::string_view text, std::atomic<int32_t>* showAgain) {
    if (showAgain && *showAgain == 0) return 0;
    bool ticked = false;
    if (host.showNotice) {
        ticked = host.showNotice(host.context, "quib", text,
                                 showAgain ? uint32_t{NoticeOfferDontShowAgain} : 0u);
    }
    // Without a flag the check box is disabled, so nothing can have ticked it.
    const int result = (showAgain && ticked) ? 0 : 1;
    if (showAgain) *showAgain = result;
    return result;
}

} // namespace quib
