#pragma once
// RIFF files in memory: little-endian chunks of a 4-character identifier, a
// 32-bit size and the data, padded to an even length. The reader bounds every
// chunk by its form and the form by the bytes present.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quib {

using FourCC = std::string_view; // exactly four characters

struct RiffChunk {
    std::string_view id; // points into the source
    uint32_t declaredSize = 0;
    std::span<const uint8_t> data; // the bytes of it present; shorter than declared when cut off
};

// The top-level chunks of a RIFF form, or of a list's body.
class RiffChunks {
  public:
    // The chunks of `body` in order; a chunk that runs past the end is cut there.
    explicit RiffChunks(std::span<const uint8_t> body);

    // The form's chunks, or nothing when `file` is not a RIFF form of type `formType`.
    static std::optional<RiffChunks> OpenForm(std::span<const uint8_t> file, FourCC formType);

    // The first chunk with this identifier.
    const RiffChunk* find(FourCC id) const;
    // The first "LIST" chunk of this list type; its chunks follow the type.
    std::optional<RiffChunks> findList(FourCC listType) const;

    const std::vector<RiffChunk>& all() const { return chunks_; }

  private:
    std::vector<RiffChunk> chunks_;
};

// Builds a RIFF form; chunks are appended in order, lists nest.
class RiffWriter {
  public:
    explicit RiffWriter(FourCC formType);

    void chunk(FourCC id, std::span<const uint8_t> data);
    void beginList(FourCC listType);
    void endList();
    // The finished file; the writer is spent.
    std::vector<uint8_t> finish();

  private:
    void header(FourCC id);
    void closeSizeAt(size_t sizeField);

    std::vector<uint8_t> out_;
    std::vector<size_t> open_; // size fields of the lists not yet closed
};

} // namespace quib
