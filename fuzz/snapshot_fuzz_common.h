#pragma once
// What the snapshot fuzz targets share: one machine, the configured model
// taken from the input, and a check that the ROM pages hold their images.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "core/z80.h"
#include "machine/reset.h"
#include "machine/roms.h"
#include "run/start_machine.h"

namespace quib::fuzz {

constexpr MachineModel kModels[] = {Model48K,   ModelPlus,   Model128,  ModelPentagon,
                                    ModelPlus2, ModelPlus2A, ModelPlus3};

inline MachineState& Machine() {
    static auto m = [] {
        auto p = std::make_unique<MachineState>();
        StartMachine(*p);
        return p;
    }();
    return *m;
}

// The ROM pages of `model` exactly as loading them leaves them.
inline const std::vector<uint8_t>& RomPages(MachineModel model) {
    static std::map<MachineModel, std::vector<uint8_t>> cache;
    auto it = cache.find(model);
    if (it == cache.end()) {
        auto fresh = std::make_unique<MachineState>();
        fresh->model = model;
        LoadRoms(*fresh);
        const uint8_t* roms = fresh->memory.store.page(kFirstRomPage);
        it = cache.emplace(model, std::vector<uint8_t>(roms, roms + 4 * kPageSize)).first;
    }
    return it->second;
}

// A load never writes into the ROM pages the live model uses.
inline void CheckRoms(const MachineState& m) {
    const ModelInfo* info = FindModel(m.model);
    if (!info) std::abort();
    const std::vector<uint8_t>& want = RomPages(m.model);
    for (const RomPageImage& rom : info->roms) {
        if (!rom.image) continue;
        const size_t at = size_t(rom.page - kFirstRomPage) * kPageSize;
        if (std::memcmp(m.memory.store.page(rom.page), want.data() + at, kPageSize) != 0)
            std::abort();
    }
    for (unsigned slot = 0; slot < 4; ++slot)
        if (m.memory.map.page[slot] >= kPageCount) std::abort();
    if (m.screenOffset != kNormalScreenOffset && m.screenOffset != kShadowScreenOffset)
        std::abort();
}

} // namespace quib::fuzz
