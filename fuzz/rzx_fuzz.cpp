// Any bytes as an RZX file: a refused file leaves the machine as it was; an
// accepted one plays a few frames, whatever its counts and reads say, and
// stops cleanly. What the reader takes from a file, the writer writes into
// a file that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "files/rzx_file.h"
#include "files/rzx_player.h"
#include "fuzz/snapshot_fuzz_common.h"
#include "run/machine_frame.h"

namespace {

std::vector<uint8_t> readsOf(const quib::RzxInputBlock& b, const quib::RzxFrame& f) {
    return {b.values.begin() + f.firstValue, b.values.begin() + f.firstValue + f.readCount};
}

bool sameRecording(const quib::RzxRecording& a, const quib::RzxRecording& b) {
    if (a.order.size() != b.order.size() || a.inputs.size() != b.inputs.size() ||
        a.snapshots.size() != b.snapshots.size())
        return false;
    for (size_t i = 0; i < a.order.size(); ++i)
        if (a.order[i].isSnapshot != b.order[i].isSnapshot || a.order[i].index != b.order[i].index)
            return false;
    for (size_t i = 0; i < a.snapshots.size(); ++i)
        if (a.snapshots[i].extension.substr(0, 3) != b.snapshots[i].extension ||
            a.snapshots[i].bytes != b.snapshots[i].bytes)
            return false;
    for (size_t i = 0; i < a.inputs.size(); ++i) {
        const quib::RzxInputBlock &x = a.inputs[i], &y = b.inputs[i];
        if (x.initialT != y.initialT || x.frames.size() != y.frames.size()) return false;
        for (size_t k = 0; k < x.frames.size(); ++k)
            if (x.frames[k].fetches != y.frames[k].fetches ||
                readsOf(x, x.frames[k]) != readsOf(y, y.frames[k]))
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quib;
    if (size < 1) return 0;
    MachineState& m = fuzz::Machine();
    m.rzxPlayer.reset();
    m.iZXModel = fuzz::kModels[(data[0] & 7) % 7];
    std::vector<uint8_t> file(data + 1, data + size);
    file.shrink_to_fit(); // so that ASan sees any read past the end

    quib::RzxRecording read;
    if (quib::ParseRzx(file, read) == quib::RzxParseResult::Ok) {
        quib::RzxRecording again;
        if (quib::ParseRzx(quib::BuildRzx(read), again) != quib::RzxParseResult::Ok ||
            !sameRecording(read, again))
            std::abort();
    }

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
