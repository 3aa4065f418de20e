// Any WAV recording through the reader, the channel choice, the edge detector
// and the signal player; mostly after RIFF, format and data headers made from
// the first bytes (sizes that may lie), sometimes as it is.
#include "fuzz/signal_tape_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    const uint8_t mode = data[0];
    std::vector<uint8_t> file;
    if (!(mode & 4)) {
        constexpr uint16_t kBits[] = {8, 16, 24, 12};
        const uint16_t channels = uint16_t(1 + (data[2] & 3));
        const uint16_t bits = kBits[data[2] >> 2 & 3];
        const uint32_t rate = 8000 + uint32_t(data[3] | data[4] << 8) * 3;
        const uint16_t align = uint16_t(channels * bits / 8);
        uint32_t dataSize = uint32_t(size - 8);
        if (data[5] & 1) dataSize += data[6]; // a data chunk that says more than there is
        file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
        quib::fuzz::putDword(file, 16);
        quib::fuzz::putWord(file, 1);
        quib::fuzz::putWord(file, channels);
        quib::fuzz::putDword(file, rate);
        quib::fuzz::putDword(file, rate * align);
        quib::fuzz::putWord(file, (data[5] & 2) ? align + 1 : align);
        quib::fuzz::putWord(file, bits);
        file.insert(file.end(), {'d', 'a', 't', 'a'});
        quib::fuzz::putDword(file, dataSize);
    }
    file.insert(file.end(), data + 8, data + size);
    return quib::fuzz::PlaySignalTape(quib::SignalFormat::Wav, mode, data[1], file);
}
