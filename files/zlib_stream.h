#pragma once
// zlib streams (two-byte header, deflate data, Adler-32 trailer) as SZX and
// RZX files carry them: RAM pages, embedded tapes, disks and snapshots, and
// recorded frames. Inflation is bounded by the caller's limit, never by what
// the file claims.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quib {

// Inflates `stream` into exactly `out.size()` bytes. False when the stream is
// damaged, ends early, would give more, or has bytes after its end.
bool InflateExactly(std::span<const uint8_t> stream, std::span<uint8_t> out);

// Inflates a whole stream of unknown length; nothing when it is damaged, cut
// short, followed by other bytes or would give more than `limit` bytes.
std::optional<std::vector<uint8_t>> InflateWhole(std::span<const uint8_t> stream, size_t limit);

// What a stream gives before it breaks off or goes wrong, at most `limit`
// bytes: the readable part of a stream cut short.
std::vector<uint8_t> InflatePrefix(std::span<const uint8_t> stream, size_t limit);

// `data` as one zlib stream at the best compression.
std::vector<uint8_t> DeflateZlib(std::span<const uint8_t> data);

} // namespace quib
