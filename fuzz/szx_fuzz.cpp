// Any bytes as an SZX file: a refused file leaves the machine as it was, an
// opened one keeps the ROMs and a sane map, runs, and saves again into a
// file that opens.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "files/szx.h"
#include "fuzz/snapshot_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quib;
    if (size < 1) return 0;
    MachineState& m = fuzz::Machine();
    const uint8_t control = data[0];
    m.iZXModel = fuzz::kModels[(control & 7) % 7];
    std::vector<uint8_t> file(data + 1, data + size);
    file.shrink_to_fit(); // so that ASan sees any read past the end

    const auto memory = m.memory.store.bytes;
    const uint16_t pc = m.cpu.PC;
    SzxOpened opened;
    if (!LoadSzx(m, file, opened)) {
        if (m.memory.store.bytes != memory || m.cpu.PC != pc) std::abort();
        return 0;
    }
    fuzz::CheckRoms(m);
    if (m.cpu.tstate >= m.timing.frameLength) std::abort();
    if (control & 0x40) RunFrame(m);
    SzxOpened again;
    if (!LoadSzx(m, BuildSzx(m), again)) std::abort();
    return 0;
}
