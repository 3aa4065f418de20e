#pragma once
// ZIP archives built in memory with zlib, with the knobs the reader's checks need.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quib::test {

inline void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

inline std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& in, int level = 6) {
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&zs, uLong(in.size())));
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

inline uint32_t Crc32(const std::vector<uint8_t>& data) {
    return uint32_t(crc32(crc32(0L, Z_NULL, 0), data.data(), uInt(data.size())));
}

struct ZipEntryRecipe {
    std::string name = "GAME.Z80";
    std::vector<uint8_t> content;
    uint16_t method = 8;
    uint16_t flags = 0;
    bool descriptor = false;      // sets flag bit 3 and writes a data descriptor
    bool zeroHeaderSizes = false; // CRC and sizes only in the descriptor
    std::vector<uint8_t> extra;   // extra field
};

// One local header, the data and the descriptor; returns the offset of the data.
inline size_t AppendEntry(std::vector<uint8_t>& zip, const ZipEntryRecipe& e) {
    const std::vector<uint8_t> data = e.method == 8 ? RawDeflate(e.content) : e.content;
    const uint32_t crc = Crc32(e.content);
    const uint16_t flags = uint16_t(e.flags | (e.descriptor ? 8 : 0));
    const bool zero = e.zeroHeaderSizes;
    PutLe(zip, 0x04034B50, 4);
    PutLe(zip, 20, 2);
    PutLe(zip, flags, 2);
    PutLe(zip, e.method, 2);
    PutLe(zip, 0x21, 4); // 1980-01-01 00:00
    PutLe(zip, zero ? 0 : crc, 4);
    PutLe(zip, zero ? 0 : uint32_t(data.size()), 4);
    PutLe(zip, zero ? 0 : uint32_t(e.content.size()), 4);
    PutLe(zip, uint32_t(e.name.size()), 2);
    PutLe(zip, uint32_t(e.extra.size()), 2);
    zip.insert(zip.end(), e.name.begin(), e.name.end());
    zip.insert(zip.end(), e.extra.begin(), e.extra.end());
    const size_t dataOffset = zip.size();
    zip.insert(zip.end(), data.begin(), data.end());
    if (e.descriptor) {
        PutLe(zip, 0x08074B50, 4);
        PutLe(zip, crc, 4);
        PutLe(zip, uint32_t(data.size()), 4);
        PutLe(zip, uint32_t(e.content.size()), 4);
    }
    return dataOffset;
}

// Some bytes that compress, but not to nothing.
inline std::vector<uint8_t> SampleContent(size_t n, uint32_t seed = 1) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v[i] = (i % 7 == 0) ? uint8_t(seed >> 24) : uint8_t("SPECTRUM"[i % 8]);
    }
    return v;
}

} // namespace quib::test
