/*
 * Builds the four-slot page map from the page store. For each slot, reads and fetches point at the
 * page, ROM writes in slot 0 go to the sink, and the contention flag comes from the model's bank
 * mask. The two setters change state that MapPage reads, then remap the live slots so the map
 * agrees at once.
 */
#include "machine/page_store.h"

namespace quib {

namespace {

const uint8_t* fetchBase(const Memory& mem, unsigned slot, unsigned page) {
    if (slot == 0 && page == unsigned(kBasicRomPage) && mem.fetchTrappedRom)
        return mem.trappedRom.data();
    return mem.store.page(int(page));
}

} // namespace

void MapPage(Memory& mem, unsigned slot, unsigned page) {
    if (page >= unsigned(kPageCount) || slot > 3) return;
    uint8_t* base = mem.store.page(int(page));
    const bool isRom = page >= unsigned(kFirstRomPage);
    mem.map.read[slot] = base;
    mem.map.write[slot] = (slot == 0 && isRom) ? mem.romSink.data() : base;
    mem.map.fetch[slot] = fetchBase(mem, slot, page);
    // A ROM page is never contended whatever contendedBanks holds; bank 5 is contended only while
    // bit 5 is set.
    mem.map.contended[slot] = (!isRom && ((mem.contendedBanks >> page) & 1)) ? 1 : 0;
    mem.map.page[slot] = uint8_t(page);
}

void SetContendedBanks(Memory& mem, uint8_t banks) {
    mem.contendedBanks = banks;
    for (unsigned slot = 0; slot < 4; ++slot)
        if (mem.map.read[slot]) MapPage(mem, slot, mem.map.page[slot]);
}

void FetchTrappedRom(Memory& mem, bool on) {
    mem.fetchTrappedRom = on;
    if (mem.map.read[0]) mem.map.fetch[0] = fetchBase(mem, 0, mem.map.page[0]);
}

} // namespace quib
