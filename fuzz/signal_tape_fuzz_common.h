#pragma once
// The body shared by the PZX, CSW and WAV fuzz targets: any file of the kind
// is read as the open reads it, listed for the browser, and played through
// the signal player, read densely, sparsely and across frames, with stops,
// restarts and seeks to its entries. No read outside the file, and every
// read returns.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "machine/reset.h"
#include "tape/auto_load.h"
#include "tape/tape_deck.h"
#include "tape/tzx_player.h"

namespace quib::fuzz {

constexpr MachineModel kModels[] = {Model48K, Model128, ModelPentagon, ModelPlus};

// `file` goes in as a tape of `format`; `mode` and `stride` choose the model,
// how often the port is read, and what the user does meanwhile.
inline int PlaySignalTape(SignalFormat format, uint8_t mode, uint8_t stride,
                          const std::vector<uint8_t>& file) {
    static auto m = std::make_unique<MachineState>();
    m->model = kModels[mode & 3];
    ResetMachine(*m);
    if (!InsertSignalTapeFile(*m, format, PaddedBytes::CopyOf(file))) return 0;
    TzxPlayerStart(*m, mode & 8);
    const TapeBrowserList list = BuildPlayerTapeList(m->tape);

    const uint32_t frameLength = m->timing.frameLength;
    const uint32_t step = 100 + uint32_t(stride) * 40; // 100 to 10300 T-states between reads
    uint8_t value = 0xBF;
    for (unsigned frame = 0; frame < 40; ++frame) {
        const bool sparse = (mode & 16) && frame % 2;
        if (!sparse) {
            for (uint32_t t = frame % 7; t < frameLength; t += step) {
                m->cpu.tstate = t;
                value ^= TzxPlayerRead(*m, 0xBF);
            }
        }
        TzxPlayerFrameEnd(*m);
        (void)TapeLight(*m);
        if ((mode & 32) && frame % 16 == 15) TzxPlayStop(*m);
        if ((mode & 64) && frame == 20 && !list.entries.empty())
            ApplyBrowserChoice(*m, list, stride % list.entries.size(), true);
        if (!m->tape.player.playing && (mode & 128)) TzxPlayerStart(*m, false);
    }
    return int(value & 0);
}

inline void putWord(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
}
inline void putDword(std::vector<uint8_t>& b, uint32_t v) {
    putWord(b, v), putWord(b, v >> 16);
}

} // namespace quib::fuzz
