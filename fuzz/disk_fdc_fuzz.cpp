// Any disk image in the drives and any traffic on the controller's ports: no
// read or write leaves the image, the track buffers or the transfer buffer.
//
// Input: a flags byte, a 24-bit image length, the image, then operations:
// 0x00-0x5F write the next byte to the data register; 0x60-0x7F read the data
// register (low bits + 1) times; 0x80-0x9F read the main status register;
// 0xA0-0xBF read everything the controller offers; 0xC0-0xDF write the next
// byte ((low 4 bits + 1) * 64) times; 0xE0-0xFF change the drives, switch
// the motor or let time pass. Every operation takes some time of its own, so
// seeks, index holes and overruns happen too. At most 4096 operations run.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "disk/disk_state.h"

// Two revolutions: the longest a command waits for anything.
constexpr uint64_t kLongestWait = 2 * quib::kRevolutionT;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    quib::DiskState d;
    d.bTwoDrives = data[0] & 1;
    size_t length = data[1] | data[2] << 8 | size_t(data[3]) << 16;
    size_t at = 4;
    if (length > size - at) length = size - at;
    // Exactly sized, so that the address sanitizer sees any step past its end.
    std::vector<uint8_t> image(data + at, data + at + length);
    std::vector<uint8_t> second = image;
    at += length;
    quib::AttachMemoryImage(d, 0, image);
    if (data[0] & 2) quib::AttachMemoryImage(d, 1, second);
    uint64_t now = 0;
    quib::FdcSetMotor(d, true, now);

    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    for (int ops = 0; ops < 4096 && at < size; ++ops) {
        const uint8_t op = next();
        now += 20 + (op & 7) * 40;
        if (op < 0x60) {
            quib::FdcWriteData(d, next(), now);
        } else if (op < 0x80) {
            for (unsigned i = 0; i <= (op & 0x1F); ++i) quib::FdcReadData(d, now += 60);
        } else if (op < 0xA0) {
            quib::FdcReadStatus(d, now);
        } else if (op < 0xC0) {
            // Everything the controller offers, as fast as a program can take it.
            for (int i = 0; i < 100000; ++i) {
                const uint8_t status = quib::FdcReadStatus(d, now += 30);
                if ((status & 0xC0) == 0xC0) {
                    quib::FdcReadData(d, now += 30);
                } else if (!(status & 0x20) && ((status & 0x10) == 0 || (status & 0xC0) == 0x80)) {
                    break; // idle, or waiting for a command or parameter byte
                } else if (!(status & 0x80) && d.fdc.quietUntil > now &&
                           d.fdc.quietUntil - now < kLongestWait) {
                    // Nothing changes before then: poll again just as it does.
                    now = d.fdc.quietUntil - 30;
                }
            }
        } else if (op < 0xE0) {
            const uint8_t value = next();
            for (unsigned i = 0; i < ((op & 0x0Fu) + 1) * 64; ++i)
                quib::FdcWriteData(d, value, now += 90);
        } else {
            switch (op & 7) {
            case 0: quib::MarkDisksChanged(d); break;
            case 1: quib::EjectDisk(d, (op >> 3) & 1); break;
            case 2: quib::AttachMemoryImage(d, 0, image); break;
            case 3: quib::AttachMemoryImage(d, 1, second); break;
            case 4: quib::FdcSetMotor(d, (op >> 3) & 1, now); break;
            default: now += uint64_t(next()) << 12; break; // a pause of up to a few revolutions
            }
        }
        (void)quib::FdcIdle(d);
    }
    return 0;
}
