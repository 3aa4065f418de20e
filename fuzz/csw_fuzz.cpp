// Any CSW recording through the reader (RLE, Z-RLE, both versions), the
// browser list and the signal player; mostly after a header made from the
// first bytes, sometimes as it is.
#include <string>

#include "fuzz/signal_tape_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    const uint8_t mode = data[0];
    std::vector<uint8_t> file;
    if (!(mode & 4)) {
        const std::string sig = "Compressed Square Wave\x1A";
        file.assign(sig.begin(), sig.end());
        const uint32_t rate = data[2] | uint32_t(data[3]) << 8 | uint32_t(data[4]) << 16;
        if (data[5] & 1) { // version 1.01
            file.insert(file.end(), {1, 1});
            quib::fuzz::putWord(file, rate);
            file.insert(file.end(), {1, uint8_t(data[5] >> 1 & 1), 0, 0, 0});
        } else { // version 2.00, packing and extension from the input
            file.insert(file.end(), {2, 0});
            quib::fuzz::putDword(file, rate);
            quib::fuzz::putDword(file, uint32_t(data[6]) << 4);
            file.insert(file.end(), {uint8_t(1 + (data[5] >> 1 & 1)), uint8_t(data[5] >> 2 & 1),
                                     uint8_t(data[7] & 15)});
            file.insert(file.end(), 16, 0);
        }
    }
    file.insert(file.end(), data + 8, data + size);
    return quib::fuzz::PlaySignalTape(quib::SignalFormat::Csw, mode, data[1], file);
}
