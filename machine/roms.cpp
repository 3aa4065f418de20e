/*
 * Copies the live model's ROM images into their pages, then turns off the trapped fetch copy,
 * which no longer matches them.
 */
#include "machine/roms.h"

#include <cstring>

#include "machine/rom_images.h"

namespace quib {

void LoadRoms(MachineState& m) {
    const ModelInfo* info = FindModel(m.model);
    if (!info) return;
    for (const RomPageImage& rom : info->roms) {
        if (!rom.image) continue;
        if (const uint8_t* image = m.roms.image(rom.image))
            std::memcpy(m.memory.store.page(rom.page), image, kRomImageSize);
    }
    FetchTrappedRom(m.memory, false);
}

} // namespace quib
