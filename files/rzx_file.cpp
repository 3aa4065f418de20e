/*
 * Converts between RZX files and RzxRecording. parse checks the 10-byte header, then walks blocks,
 * each an id byte and a little-endian length that includes those five bytes. Snapshot and input
 * blocks go to readSnapshot and readInput, which append to the recording's vectors and to order in
 * file order; the creator text is kept and other blocks are skipped. Only an input block may run
 * past the end of the file, and parsing stops after it. ParseRzx wraps parse so that a failure
 * leaves an empty recording, and BuildRzx writes the creator and then each block of order,
 * compressed.
 */
#include "files/rzx_file.h"

#include <cstring>

#include "files/file_bytes.h"
#include "files/zlib_stream.h"

#ifndef QUIB_VERSION_MAJOR
#define QUIB_VERSION_MAJOR 0
#define QUIB_VERSION_MINOR 0
#endif

namespace quib {

namespace {

constexpr size_t kHeaderSize = 10;
constexpr size_t kBlockHeaderSize = 5;
constexpr uint8_t kCreatorBlock = 0x10;
constexpr uint8_t kSecurityInfo = 0x20;
constexpr uint8_t kSecuritySignature = 0x21;
constexpr uint8_t kSnapshotBlock = 0x30;
constexpr uint8_t kInputBlock = 0x80;

constexpr size_t kCreatorFixed = 29;
constexpr size_t kSnapshotFixed = 17;
constexpr size_t kInputFixed = 18;

constexpr uint32_t kSnapshotExternal = 1, kSnapshotCompressed = 2;
constexpr uint32_t kInputProtected = 1, kInputCompressed = 2;
constexpr uint16_t kRepeat = 0xFFFF;

// No snapshot comes near this; recorded frames of hours of play do not
// either (a few bytes a frame).
constexpr size_t kMaxSnapshot = size_t(32) << 20;
constexpr size_t kMaxFrameData = size_t(256) << 20;

// Keeps the bytes up to the first NUL, or all of them when there is none.
std::string textOf(std::span<const uint8_t> bytes) {
    std::string s(bytes.begin(), bytes.end());
    const size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
}

// Offsets are from the block start: flags at 5, a four-byte extension at 9, the inflated length at
// 13, and the data from 17.
RzxParseResult readSnapshot(const FileBytes& b, std::span<const uint8_t> block, RzxRecording& out) {
    if (block.size() < kSnapshotFixed) return RzxParseResult::Damaged;
    const uint32_t flags = b.dword(5);
    if (flags & kSnapshotExternal) return RzxParseResult::External;
    RzxSnapshot s;
    s.extension = textOf(block.subspan(9, 4));
    for (char& ch : s.extension)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    const uint32_t length = b.dword(13);
    const std::span<const uint8_t> data = block.subspan(kSnapshotFixed);
    if (flags & kSnapshotCompressed) {
        // The length field sizes the buffer, so it is capped before the allocation; uncompressed
        // data ignores it and takes the rest of the block.
        if (length > kMaxSnapshot) return RzxParseResult::Damaged;
        s.bytes.resize(length);
        if (!InflateExactly(data, s.bytes)) return RzxParseResult::Damaged;
    } else {
        s.bytes.assign(data.begin(), data.end());
    }
    out.order.push_back({true, out.snapshots.size()});
    out.snapshots.push_back(std::move(s));
    return RzxParseResult::Ok;
}

// Frame records: a fetch count, a read count (or the repeat marker) and the
// values. `previous` is the last frame decoded, of this block or the one
// before, for a repeat in a block's first frame.
RzxParseResult readFrames(std::span<const uint8_t> data, uint32_t count, RzxInputBlock& block,
                          const RzxInputBlock* before, bool cut) {
    const FileBytes f(data);
    // Every frame takes at least four bytes: a count beyond that is a lie,
    // or the cut.
    if (count > data.size() / 4 && !cut) return RzxParseResult::Damaged;
    // Capped by the same four-byte bound, so the large count of a cut block cannot reserve more
    // frames than its data could hold.
    block.frames.reserve(std::min<size_t>(count, data.size() / 4));
    size_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // In a cut block, a frame missing its header or its values ends decoding with the whole
        // frames so far; anywhere else it is damage.
        if (data.size() - at < 4) return cut ? RzxParseResult::Ok : RzxParseResult::Damaged;
        RzxFrame frame;
        frame.fetches = f.word(at);
        const uint16_t reads = f.word(at + 2);
        at += 4;
        if (reads == kRepeat) {
            // With no frame before it in this block or the previous one, a repeat becomes a frame
            // with no reads.
            const RzxFrame* last = !block.frames.empty()               ? &block.frames.back()
                                   : before && !before->frames.empty() ? &before->frames.back()
                                                                       : nullptr;
            // Within a block a repeat shares the previous frame's values, pointing at the same
            // firstValue without copying them.
            if (last && !block.frames.empty()) {
                frame.readCount = last->readCount, frame.firstValue = last->firstValue;
            } else if (last) {
                // The values of the block before, copied into this one.
                frame.firstValue = uint32_t(block.values.size());
                frame.readCount = last->readCount;
                const auto from = before->values.begin() + std::ptrdiff_t(last->firstValue);
                block.values.insert(block.values.end(), from, from + last->readCount);
            }
        } else {
            if (data.size() - at < reads) return cut ? RzxParseResult::Ok : RzxParseResult::Damaged;
            frame.readCount = reads;
            frame.firstValue = uint32_t(block.values.size());
            block.values.insert(block.values.end(), data.begin() + std::ptrdiff_t(at),
                                data.begin() + std::ptrdiff_t(at + reads));
            at += reads;
        }
        block.frames.push_back(frame);
    }
    return RzxParseResult::Ok;
}

// `cut`: the block runs past the end of the file, which ends inside it.
RzxParseResult readInput(const FileBytes& b, std::span<const uint8_t> block, RzxRecording& out,
                         bool cut) {
    // Offsets are from the block start: frame count at 5, starting T-state at 10, flags at 14, and
    // frame data from 18; byte 9 is not read.
    if (block.size() < kInputFixed) return RzxParseResult::Damaged;
    const uint32_t count = b.dword(5);
    const uint32_t flags = b.dword(14);
    if (flags & kInputProtected) return RzxParseResult::Protected;
    RzxInputBlock input;
    input.initialT = b.dword(10);
    std::span<const uint8_t> data = block.subspan(kInputFixed);
    std::vector<uint8_t> inflated;
    if (flags & kInputCompressed) {
        if (cut) {
            // A cut stream cannot inflate whole, so the prefix InflatePrefix returns is used,
            // bounded by kMaxFrameData, and readFrames stops where it ends.
            inflated = InflatePrefix(data, kMaxFrameData);
        } else {
            auto whole = InflateWhole(data, kMaxFrameData);
            if (!whole) return RzxParseResult::Damaged;
            inflated = std::move(*whole);
        }
        // data now views inflated, which lives until this function returns and so outlasts
        // readFrames.
        data = inflated;
    }
    // Taken before input is pushed, so out.inputs does not grow and move it while readFrames uses
    // it.
    const RzxInputBlock* before = out.inputs.empty() ? nullptr : &out.inputs.back();
    const RzxParseResult r = readFrames(data, count, input, before, cut);
    if (r != RzxParseResult::Ok) return r;
    out.order.push_back({false, out.inputs.size()});
    out.inputs.push_back(std::move(input));
    return RzxParseResult::Ok;
}

RzxParseResult parse(std::span<const uint8_t> file, RzxRecording& out) {
    const FileBytes f(file);
    // Byte 4 is the major version, which must be 0.
    if (file.size() < kHeaderSize || std::memcmp(file.data(), "RZX!", 4) != 0 || f.at(4) != 0)
        return RzxParseResult::NotRzx;
    size_t at = kHeaderSize;
    while (at < file.size()) {
        if (file.size() - at < kBlockHeaderSize) return RzxParseResult::Damaged;
        const uint8_t id = f.at(at);
        const uint32_t length = f.dword(at + 1);
        // This also guarantees progress: each block advances the walk by at least five bytes.
        if (length < kBlockHeaderSize) return RzxParseResult::Damaged;
        // Frames recorded up to a cut are worth playing; nothing else cut is.
        const bool cut = length > file.size() - at;
        if (cut && id != kInputBlock) return RzxParseResult::Damaged;
        if (cut) out.truncated = true;
        const std::span<const uint8_t> block = file.subspan(at, cut ? file.size() - at : length);
        const FileBytes b(block);
        RzxParseResult r = RzxParseResult::Ok;
        switch (id) {
        case kCreatorBlock:
            // Checked against the declared length, which for a block other than an input block
            // lies within the file. The name is bytes 5 to 24, then the words at 25 and 27; major
            // 1 and minor 2 give "name 1.2".
            if (length < kCreatorFixed) return RzxParseResult::Damaged;
            out.creator = textOf(block.subspan(5, 20)) + " " + std::to_string(b.word(25)) + "." +
                          std::to_string(b.word(27));
            break;
        case kSnapshotBlock: r = readSnapshot(b, block, out); break;
        case kInputBlock: r = readInput(b, block, out, cut); break;
        case kSecurityInfo:
        case kSecuritySignature:
        default: break; // signatures are not checked; unknown blocks are skipped
        }
        if (r != RzxParseResult::Ok) return r;
        // A cut block reaches the end of the file, so nothing is left to read.
        if (cut) break;
        at += length;
    }
    return RzxParseResult::Ok;
}

void appendWord(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
}

void appendDword(std::vector<uint8_t>& out, uint32_t v) {
    appendWord(out, uint16_t(v)), appendWord(out, uint16_t(v >> 16));
}

// Starts a block; its length is filled in by closeBlock.
size_t openBlock(std::vector<uint8_t>& out, uint8_t id) {
    // Returns the offset of the id byte, which closeBlock needs to measure the block.
    const size_t at = out.size();
    out.push_back(id);
    appendDword(out, 0);
    return at;
}

void closeBlock(std::vector<uint8_t>& out, size_t at) {
    // The length runs from the id byte to the current end, so it includes the five-byte header, as
    // parse expects.
    const uint32_t length = uint32_t(out.size() - at);
    for (int i = 0; i < 4; ++i) out[at + 1 + size_t(i)] = uint8_t(length >> (8 * i));
}

// The count check runs first, so std::equal only compares when both frames hold that many values
// in b.
bool sameReads(const RzxInputBlock& b, const RzxFrame& x, const RzxFrame& y) {
    return x.readCount == y.readCount && std::equal(b.values.begin() + x.firstValue,
                                                    b.values.begin() + x.firstValue + x.readCount,
                                                    b.values.begin() + y.firstValue);
}

} // namespace

size_t RzxRecording::frameCount() const {
    size_t n = 0;
    for (const RzxInputBlock& b : inputs) n += b.frames.size();
    return n;
}

RzxParseResult ParseRzx(std::span<const uint8_t> file, RzxRecording& out) {
    out = RzxRecording{};
    const RzxParseResult r = parse(file, out);
    if (r != RzxParseResult::Ok) out = RzxRecording{};
    return r;
}

const char* RzxProblem(RzxParseResult result) {
    switch (result) {
    case RzxParseResult::Ok: return "";
    case RzxParseResult::NotRzx: return "The file is no input recording.";
    case RzxParseResult::Damaged: return "The recording is damaged: a block runs past its end.";
    case RzxParseResult::External:
        return "The recording starts from a snapshot in a file of its own, which it does not "
               "hold; only recordings that carry their snapshots can be played.";
    case RzxParseResult::Protected:
        return "The recording's frames are encrypted and cannot be played.";
    }
    return "";
}

std::vector<uint8_t> BuildRzx(const RzxRecording& recording) {
    // Signature, major and minor version bytes, then a zero flags dword: ten bytes, kHeaderSize.
    std::vector<uint8_t> out = {'R', 'Z', 'X', '!', 0, 13};
    appendDword(out, 0);

    size_t block = openBlock(out, kCreatorBlock);
    static constexpr char kName[] = "quib";
    const size_t name = out.size();
    // The name field is 20 zero-filled bytes with the name copied without its NUL; the two version
    // words then complete the 29 bytes of kCreatorFixed.
    out.resize(name + 20, 0);
    std::memcpy(out.data() + name, kName, sizeof kName - 1);
    appendWord(out, QUIB_VERSION_MAJOR);
    appendWord(out, QUIB_VERSION_MINOR);
    closeBlock(out, block);

    for (const RzxBlock& item : recording.order) {
        if (item.isSnapshot) {
            const RzxSnapshot& s = recording.snapshots[item.index];
            const std::vector<uint8_t> packed = DeflateZlib(s.bytes);
            block = openBlock(out, kSnapshotBlock);
            appendDword(out, kSnapshotCompressed);
            const size_t ext = out.size();
            out.resize(ext + 4, 0);
            // At most three characters go into the zero-filled four-byte field, so it ends in a
            // NUL, where textOf cuts it on reading.
            std::memcpy(out.data() + ext, s.extension.data(),
                        std::min<size_t>(3, s.extension.size()));
            // The uncompressed size, which readSnapshot uses to size its inflation buffer.
            appendDword(out, uint32_t(s.bytes.size()));
            out.insert(out.end(), packed.begin(), packed.end());
            closeBlock(out, block);
            continue;
        }
        const RzxInputBlock& input = recording.inputs[item.index];
        std::vector<uint8_t> frames;
        for (size_t i = 0; i < input.frames.size(); ++i) {
            const RzxFrame& f = input.frames[i];
            appendWord(frames, f.fetches);
            // The first frame of a block is never written as a repeat, so reading these files back
            // never needs the block before; frames without reads are written with a zero count.
            if (i > 0 && f.readCount > 0 && sameReads(input, f, input.frames[i - 1])) {
                appendWord(frames, kRepeat);
                continue;
            }
            appendWord(frames, f.readCount);
            frames.insert(frames.end(), input.values.begin() + f.firstValue,
                          input.values.begin() + f.firstValue + f.readCount);
        }
        const std::vector<uint8_t> packed = DeflateZlib(frames);
        block = openBlock(out, kInputBlock);
        appendDword(out, uint32_t(input.frames.size()));
        // The byte at offset 9, which readInput does not read.
        out.push_back(0);
        appendDword(out, input.initialT);
        appendDword(out, kInputCompressed);
        out.insert(out.end(), packed.begin(), packed.end());
        closeBlock(out, block);
    }
    return out;
}

} // namespace quib
