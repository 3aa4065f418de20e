#include "files/z80_codec.h"

#include <cstring>

#include "machine/page_store.h"

namespace quib {

void CompressPage(const uint8_t* page, std::vector<uint8_t>& out) {
    size_t i = 0;
    while (i < kPageSize) {
        const uint8_t b = page[i];
        size_t run = 1;
        while (run < 255 && i + run < kPageSize && page[i + run] == b) ++run;
        if (run >= 5 || (b == 0xED && run >= 2)) {
            out.insert(out.end(), {0xED, 0xED, uint8_t(run), b});
            i += run;
        } else if (b == 0xED) {
            // The byte after a single ED goes out as it is, so that ED never
            // pairs with it into a run marker.
            out.push_back(0xED);
            if (i + 1 < kPageSize) out.push_back(page[i + 1]);
            i += 2;
        } else {
            out.insert(out.end(), run, b);
            i += run;
        }
    }
}

size_t DecompressRuns(std::span<const uint8_t> in, size_t inLength, std::span<uint8_t> out) {
    size_t at = 0;
    return DecodeRuns(in, inLength, out.size(), [&](uint8_t b, size_t count) {
        std::memset(out.data() + at, b, count);
        at += count;
    });
}

} // namespace quib
