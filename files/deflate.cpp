/*
 * Compresses one block into a record: the CRC-32 of the input is taken first, the raw deflate
 * stream is written behind the 12-byte header, and the header is filled in only once the stream
 * has finished. A stream that does not fit gives 0 after a notice; input larger than zlib's uInt
 * gives 0 silently.
 */
#include "files/deflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "host/notice.h"

namespace quib {

namespace {

// Little-endian store: 12 is written as 0C 00 00 00.
void putDword(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v), at[1] = uint8_t(v >> 8), at[2] = uint8_t(v >> 16), at[3] = uint8_t(v >> 24);
}

} // namespace

size_t DeflateBlock(const Host& host, std::span<const uint8_t> input, std::span<uint8_t> record,
                    int level) {
    constexpr size_t kMax = std::numeric_limits<uInt>::max();
    if (input.size() > kMax) return 0;
    if (record.size() < kRecordHeaderSize) {
        ShowNotice(host, "output buffer too small for in-memory compression");
        return 0;
    }
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), input.data(), uInt(input.size()));

    z_stream zs{};
    // Raw deflate: no zlib or gzip wrapper around the stream.
    if (deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
    zs.next_in = const_cast<Bytef*>(input.data());
    zs.avail_in = uInt(input.size());
    zs.next_out = record.data() + kRecordHeaderSize;
    // Capped at uInt's maximum so the cast cannot wrap.
    zs.avail_out = uInt(std::min(record.size() - kRecordHeaderSize, kMax));
    const int status = deflate(&zs, Z_FINISH);
    // Read before deflateEnd releases the stream.
    const size_t streamLength = zs.total_out;
    deflateEnd(&zs);
    if (status != Z_STREAM_END) {
        ShowNotice(host, "output buffer too small for in-memory compression");
        return 0;
    }

    // The first field is where the stream starts, which is right behind the header.
    putDword(record.data(), kRecordHeaderSize);
    putDword(record.data() + 4, uint32_t(crc));
    putDword(record.data() + 8, uint32_t(streamLength));
    return kRecordHeaderSize + streamLength;
}

} // namespace quib
