#include "machine/page_store.h"

namespace quib {

void MapPage(Memory& mem, unsigned slot, unsigned page) {
    if (page >= unsigned(kPageCount) || slot > 3) return;
    uint8_t* base = mem.store.page(int(page));
    const bool isRom = page >= unsigned(kFirstRomPage);
    mem.map.read[slot] = base;
    mem.map.write[slot] = (slot == 0 && isRom) ? mem.romSink.data() : base;
    mem.map.contended[slot] = (page >= 4 && page <= 7) ? 1 : 0;
    mem.map.page[slot] = uint8_t(page);
}

} // namespace quib
