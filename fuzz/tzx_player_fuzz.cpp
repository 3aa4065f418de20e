// Any TZX file listed for the tape browser and played through the signal
// player, read densely, sparsely and across frames, with stops, restarts and
// jumps to its blocks: no read outside the image, and every read returns.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "machine/reset.h"
#include "tape/auto_load.h"
#include "tape/tape_deck.h"
#include "tape/tzx_player.h"

namespace {

constexpr uint8_t kHeader[] = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
constexpr quib::MachineModel kModels[] = {quib::Model48K, quib::Model128, quib::ModelPentagon,
                                          quib::ModelPlus};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t mode = data[0];
    const uint8_t stride = data[1];
    static auto m = std::make_unique<quib::MachineState>();
    m->model = kModels[mode & 3];
    quib::ResetMachine(*m);

    // Mostly a file after a good header; sometimes the bytes as they are.
    std::vector<uint8_t> file;
    if (!(mode & 4)) file.assign(kHeader, kHeader + sizeof kHeader);
    file.insert(file.end(), data + 2, data + size);
    // The player must survive any image, also one the open refuses.
    if (!quib::InsertTzxFile(*m, file)) {
        quib::SetTzxBytes(m->tape.tzx, file);
        quib::TzxPlayerReset(*m);
    }
    quib::TzxPlayerStart(*m, mode & 8);
    const std::vector<quib::TzxBlock> blocks = quib::TzxBlocks(m->tape.tzx);
    for (const quib::TzxBlock& b : blocks) (void)quib::TzxBlockData(m->tape.tzx, b);
    (void)quib::BuildTzxList(m->tape.tzx); // the browser's walk, texts and groups

    const uint32_t frameLength = m->timing.frameLength;
    const uint32_t step = 100 + uint32_t(stride) * 40; // 100 to 10300 T-states between reads
    uint8_t value = 0xBF;
    for (unsigned frame = 0; frame < 40; ++frame) {
        const bool sparse = (mode & 16) && frame % 2;
        if (!sparse) {
            for (uint32_t t = frame % 7; t < frameLength; t += step) {
                m->cpu.tstate = t;
                value ^= quib::TzxPlayerRead(*m, 0xBF);
            }
        }
        quib::TzxPlayerFrameEnd(*m);
        (void)quib::TapeLight(*m);
        // A stop and a restart, or the browser placing the tape at a block.
        if ((mode & 32) && frame % 16 == 15) quib::TzxPlayStop(*m);
        if ((mode & 64) && frame == 20 && !blocks.empty())
            quib::TzxSeek(*m, blocks[stride % blocks.size()].position, true);
        if (!m->tape.player.playing && (mode & 128)) quib::TzxPlayerStart(*m, false);
    }
    return int(value & 0);
}
