// Any bytes as an RZX file: a refused file leaves the machine as it was; an
// accepted one plays a few frames, whatever its counts and reads say, and
// stops cleanly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "files/rzx_player.h"
#include "fuzz/snapshot_fuzz_common.h"
#include "run/machine_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quib;
    if (size < 1) return 0;
    MachineState& m = fuzz::Machine();
    m.rzxPlayer.reset();
    m.iZXModel = fuzz::kModels[(data[0] & 7) % 7];
    std::vector<uint8_t> file(data + 1, data + size);
    file.shrink_to_fit(); // so that ASan sees any read past the end

    const auto memory = m.memory.store.bytes;
    std::string problem;
    if (!StartRzxPlayback(m, file, problem)) {
        if (m.memory.store.bytes != memory || problem.empty() || m.rzxPlayer) std::abort();
        return 0;
    }
    fuzz::CheckRoms(m);
    for (int frame = 0; frame < 4 && m.rzxPlayer; ++frame) RunMachineFrame(m);
    if (m.rzxPlayer) StopRzxPlayback(m, "done");
    return 0;
}
