// Any bytes as an SNA file, at its own length or padded to one of the SNA
// sizes: the load stays inside the machine (a refused file leaves it as it
// was), the machine runs, and saves again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "files/sna.h"
#include "fuzz/snapshot_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quib;
    if (size < 1) return 0;
    MachineState& m = fuzz::Machine();
    // First byte: configured model, length class, whether to run a frame.
    const uint8_t control = data[0];
    m.iZXModel = fuzz::kModels[(control & 7) % 7];
    std::vector<uint8_t> file(data + 1, data + size);
    if ((control >> 4) % 4 == 1) file.resize(kSna128Size);
    if ((control >> 4) % 4 == 2) file.resize(kSna128LongSize);
    if ((control >> 4) % 4 == 3) file.resize(kSnaSize);
    file.shrink_to_fit(); // so that ASan sees any read past the end

    const auto memory = m.memory.store.bytes;
    const uint16_t pc = m.cpu.PC;
    if (!LoadSna(m, file) && (m.memory.store.bytes != memory || m.cpu.PC != pc)) std::abort();
    fuzz::CheckRoms(m);
    if (control & 0x40) RunFrame(m);

    const std::vector<uint8_t> saved = BuildSna(m);
    const size_t want = m.model < Model128 ? kSnaSize
                        : ((m.ports.paging128 & 7) == 2 || (m.ports.paging128 & 7) == 5)
                            ? kSna128LongSize
                            : kSna128Size;
    if (saved.size() != want) std::abort();
    return 0;
}
