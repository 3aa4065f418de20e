// Any PZX file through the reader, the browser list and the signal player;
// mostly after a good header, sometimes as it is.
#include "fuzz/signal_tape_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::vector<uint8_t> file;
    if (!(data[0] & 4)) file = {'P', 'Z', 'X', 'T', 2, 0, 0, 0, 1, 0};
    file.insert(file.end(), data + 2, data + size);
    return quib::fuzz::PlaySignalTape(quib::SignalFormat::Pzx, data[0], data[1], file);
}
