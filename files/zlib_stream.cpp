/*
 * Runs zlib streams (the form inflateInit expects) through inflate and compress2. inflateAll feeds
 * the whole stream in one call and drains output in 64 KiB pieces, passing each to a callback that
 * may stop it by returning false. The three public inflaters differ only in that callback: copy
 * into a fixed buffer, append up to a limit, or keep whatever fits before the stream stops.
 * InflatePrefix ignores inflateAll's verdict; the other two fail on it.
 */
#include "files/zlib_stream.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace quib {

namespace {

constexpr size_t kChunk = 1 << 16;
constexpr size_t kMaxChunk = std::numeric_limits<uInt>::max();

// Runs inflate to the end of the stream, handing each piece of output to
// `take`; false when the stream is bad, cut short, followed by more bytes,
// or `take` refuses a piece.
template <class Take> bool inflateAll(std::span<const uint8_t> stream, Take take) {
    // avail_in is a uInt, so a longer stream could not be handed over in one go and is refused.
    if (stream.size() > kMaxChunk) return false;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(stream.data());
    zs.avail_in = uInt(stream.size());
    std::vector<uint8_t> piece(kChunk);
    int status = Z_OK;
    bool ok = true;
    while (status == Z_OK) {
        zs.next_out = piece.data();
        zs.avail_out = uInt(piece.size());
        status = inflate(&zs, Z_NO_FLUSH);
        const size_t produced = piece.size() - zs.avail_out;
        if (produced && !take(std::span<const uint8_t>(piece.data(), produced))) {
            ok = false;
            break;
        }
        // Any other status, such as a data error, ends the loop with whole left false.
        if (status != Z_OK && status != Z_STREAM_END) break;
        // No progress possible: the input ran out before the stream's end.
        if (status == Z_OK && produced == 0 && zs.avail_in == 0) break;
    }
    // Input left over at the stream's end means trailing bytes, which fails the call.
    const bool whole = status == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    return ok && whole;
}

} // namespace

bool InflateExactly(std::span<const uint8_t> stream, std::span<uint8_t> out) {
    size_t filled = 0;
    const bool ok = inflateAll(stream, [&](std::span<const uint8_t> piece) {
        // Compared as remaining room so the sum cannot overflow; filled never passes out.size().
        if (piece.size() > out.size() - filled) return false;
        std::copy(piece.begin(), piece.end(), out.begin() + std::ptrdiff_t(filled));
        filled += piece.size();
        return true;
    });
    // A stream that ends early leaves filled short and fails here.
    return ok && filled == out.size();
}

std::optional<std::vector<uint8_t>> InflateWhole(std::span<const uint8_t> stream, size_t limit) {
    std::vector<uint8_t> out;
    const bool ok = inflateAll(stream, [&](std::span<const uint8_t> piece) {
        if (piece.size() > limit - out.size()) return false;
        out.insert(out.end(), piece.begin(), piece.end());
        return true;
    });
    if (!ok) return std::nullopt;
    return out;
}

std::vector<uint8_t> InflatePrefix(std::span<const uint8_t> stream, size_t limit) {
    std::vector<uint8_t> out;
    inflateAll(stream, [&](std::span<const uint8_t> piece) {
        // With limit 100, 90 bytes held and a 30-byte piece, 10 bytes are kept and false stops
        // inflation.
        const size_t room = limit - out.size();
        out.insert(out.end(), piece.begin(),
                   piece.begin() + std::ptrdiff_t(std::min(room, piece.size())));
        return piece.size() <= room;
    });
    return out;
}

std::vector<uint8_t> DeflateZlib(std::span<const uint8_t> data) {
    // compressBound is the worst-case size; compress2 lowers length to what it wrote, and the
    // resize below keeps only that.
    uLongf length = compressBound(uLong(data.size()));
    std::vector<uint8_t> out(length);
    if (compress2(out.data(), &length, data.data(), uLong(data.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(length);
    return out;
}

} // namespace quib
