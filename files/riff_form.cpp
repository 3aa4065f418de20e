/*
 * Reads and writes RIFF chunk sequences in memory. RiffChunks holds views of chunks inside a given
 * byte span, which must outlive it; OpenForm bounds the form body by its declared size, and
 * findList descends into a LIST body. RiffWriter appends each header with a zero size, stacks the
 * offsets of the sizes still open, and patches each size once its content is complete; finish
 * closes whatever is left, the form last.
 */
#include "files/riff_form.h"

#include <algorithm>
#include <cstring>

namespace quib {

namespace {

uint32_t dwordAt(std::span<const uint8_t> d, size_t i) {
    return uint32_t(d[i] | d[i + 1] << 8 | d[i + 2] << 16 | uint32_t(d[i + 3]) << 24);
}

std::string_view idAt(std::span<const uint8_t> d, size_t i) {
    return {reinterpret_cast<const char*>(d.data() + i), 4};
}

void putDword(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v), at[1] = uint8_t(v >> 8), at[2] = uint8_t(v >> 16), at[3] = uint8_t(v >> 24);
}

} // namespace

RiffChunks::RiffChunks(std::span<const uint8_t> body) {
    size_t at = 0;
    while (body.size() - at >= 8) {
        RiffChunk c;
        c.id = idAt(body, at);
        c.declaredSize = dwordAt(body, at + 4);
        const size_t start = at + 8;
        c.data = body.subspan(start, std::min<size_t>(c.declaredSize, body.size() - start));
        chunks_.push_back(c);
        // Data and the pad byte of an odd size; 64-bit, so no size can wrap.
        const uint64_t next = uint64_t(start) + c.declaredSize + (c.declaredSize & 1);
        // Next skips the data and, for an odd size, its pad byte; the loop ends when that lands at
        // or past the end, or when fewer than eight bytes remain for a header. Example: a 20-byte
        // body with a 5-byte chunk at 0 gives next = 8 + 5 + 1 = 14, leaving 6 bytes, too few for
        // another header.
        if (next >= body.size()) break;
        at = size_t(next);
    }
}

std::optional<RiffChunks> RiffChunks::OpenForm(std::span<const uint8_t> file, FourCC formType) {
    if (file.size() < 12 || idAt(file, 0) != "RIFF" || idAt(file, 8) != formType) return {};
    // The declared size counts from byte 8, so the form ends at 8 plus it, but never past the
    // bytes present.
    const size_t formEnd = size_t(std::min<uint64_t>(file.size(), 8 + uint64_t(dwordAt(file, 4))));
    // A declared size under 4 leaves no room even for the form type, so the form has no chunks.
    if (formEnd < 12) return RiffChunks({});
    return RiffChunks(file.subspan(12, formEnd - 12));
}

const RiffChunk* RiffChunks::find(FourCC id) const {
    for (const RiffChunk& c : chunks_) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

std::optional<RiffChunks> RiffChunks::findList(FourCC listType) const {
    for (const RiffChunk& c : chunks_) {
        if (c.id == "LIST" && c.data.size() >= 4 && idAt(c.data, 0) == listType)
            return RiffChunks(c.data.subspan(4));
    }
    return {};
}

RiffWriter::RiffWriter(FourCC formType) {
    header("RIFF");
    open_.push_back(out_.size() - 4);
    out_.insert(out_.end(), formType.begin(), formType.end());
}

void RiffWriter::header(FourCC id) {
    out_.insert(out_.end(), id.begin(), id.end());
    out_.resize(out_.size() + 4); // size, filled in when known
}

void RiffWriter::closeSizeAt(size_t sizeField) {
    // The size counts only the bytes after the field; the pad byte, added afterwards, lies outside
    // it but inside any enclosing list, which is closed later.
    putDword(out_.data() + sizeField, uint32_t(out_.size() - sizeField - 4));
    if ((out_.size() - sizeField) & 1) out_.push_back(0);
}

void RiffWriter::chunk(FourCC id, std::span<const uint8_t> data) {
    header(id);
    const size_t sizeField = out_.size() - 4;
    out_.insert(out_.end(), data.begin(), data.end());
    closeSizeAt(sizeField);
}

void RiffWriter::beginList(FourCC listType) {
    header("LIST");
    open_.push_back(out_.size() - 4);
    out_.insert(out_.end(), listType.begin(), listType.end());
}

void RiffWriter::endList() {
    closeSizeAt(open_.back());
    open_.pop_back();
}

std::vector<uint8_t> RiffWriter::finish() {
    while (!open_.empty()) endList();
    return std::move(out_);
}

} // namespace quib
