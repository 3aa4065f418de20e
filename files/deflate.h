#pragma once
// In-memory compression of one block into a compression record: a 12-byte
// header (stream offset, CRC-32 of the input, a length) followed by a raw
// deflate stream. The RIFF container stores its banks, tape and disk so.
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/host.h"

namespace quib {

constexpr uint32_t kRecordHeaderSize = 12;
// Room beyond the input that always holds the header and the stream.
constexpr size_t kRecordSlack = 32780;

constexpr size_t DeflateCapacity(size_t inputLength) {
    return inputLength + kRecordSlack;
}

// Deflates `input` at `level` (1-9) into `record`: offset 12, the CRC-32 of
// the input, the stream length n, then the n stream bytes. Returns 12 + n, or
// 0 after the notice "output buffer too small for in-memory compression" when
// the stream does not fit (it always fits in DeflateCapacity bytes).
size_t DeflateBlock(const Host& host, std::span<const uint8_t> input, std::span<uint8_t> record,
                    int level);

} // namespace quib
