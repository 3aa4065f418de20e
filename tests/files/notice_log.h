#pragma once
// A host that records every notice instead of showing it.
#include <string>
#include <vector>

#include "host/host.h"

namespace quib::test {

struct NoticeLog {
    std::vector<std::string> texts;
    bool tick = false; // the user ticks "Do not display this message again"

    Host host() {
        Host h;
        h.context = this;
        h.showNotice = [](void* context, std::string_view, std::string_view text, uint32_t) {
            auto& self = *static_cast<NoticeLog*>(context);
            self.texts.emplace_back(text);
            return self.tick;
        };
        return h;
    }
    // The only notice shown, or "" when none; more than one shows as a list.
    std::string only() const {
        if (texts.empty()) return "";
        std::string all = texts[0];
        for (size_t i = 1; i < texts.size(); ++i) all += " | " + texts[i];
        return all;
    }
};

} // namespace quib::test
