/*
 * Reads PZX tapes in place, without copying or converting them: IsPlayablePzxFile checks every
 * block once, NextPzxSegment turns blocks into signal segments one call at a time, and PzxBlocks
 * and ReadPzxInfo list the blocks and decode the header text. All position lives in PzxCursor
 * between calls, and PzxSeek resets it to a block start. Each call returns one segment, a stop or
 * the end. After kIdleSteps steps with nothing to emit, it returns an idle segment, so a run of
 * empty blocks cannot hold the caller.
 */
#include "tape/pzx.h"

#include <cstring>

namespace quib {

namespace {

constexpr uint32_t kBlockHeader = 8; // tag and size
constexpr uint8_t kMajorVersion = 1;
constexpr uint16_t kStopOn48kOnly = 1;

// BlockStart decodes the block at c.block, Pulses repeats PULS entries, DataBits plays each bit's
// pulse table, and DataTail emits the tail pulse and then moves on.
enum PzxPhase : uint8_t { BlockStart, Pulses, DataBits, DataTail };

// Little-endian reads that give 0 past the end of the file.
struct Reader {
    std::span<const uint8_t> file;
    // Indices are 64-bit, so an offset plus a 32-bit size from the file cannot wrap before the
    // bound check.
    uint8_t at(uint64_t i) const { return i < file.size() ? file[size_t(i)] : 0; }
    uint32_t word(uint64_t i) const { return at(i) | uint32_t(at(i + 1)) << 8; }
    uint32_t dword(uint64_t i) const { return word(i) | word(i + 2) << 16; }
    bool tagIs(uint64_t i, const char* tag) const {
        for (int k = 0; k < 4; ++k)
            if (at(i + uint64_t(k)) != uint8_t(tag[k])) return false;
        return true;
    }
};

// The bytes a DATA block's fields need: its header, both pulse tables and the bits.
uint64_t dataBlockNeeds(const Reader& r, uint64_t body) {
    // The top bit of the count is the starting level, not part of the length. For example, with p0
    // = 2, p1 = 2 and 10 bits, the block needs 8 + 2*4 + 2 = 18 bytes.
    const uint64_t bits = r.dword(body) & 0x7FFFFFFF;
    return 8 + 2 * (uint64_t(r.at(body + 6)) + r.at(body + 7)) + (bits + 7) / 8;
}

// A block's fields fit its body.
bool blockIsWhole(const Reader& r, uint64_t offset, uint64_t size) {
    const uint64_t body = offset + kBlockHeader;
    // The two bytes are the major and minor version; only the major version is checked.
    if (r.tagIs(offset, "PZXT")) return size >= 2 && r.at(body) == kMajorVersion;
    if (r.tagIs(offset, "DATA")) return size >= 8 && dataBlockNeeds(r, body) <= size;
    if (r.tagIs(offset, "PAUS")) return size >= 4;
    if (r.tagIs(offset, "STOP")) return size >= 2;
    return true; // PULS holds whole pulses or stops early; others are skipped
}

} // namespace

bool IsPlayablePzxFile(std::span<const uint8_t> file) {
    const Reader r{file};
    if (file.size() < kBlockHeader || !r.tagIs(0, "PZXT")) return false;
    uint64_t offset = 0;
    while (offset < file.size()) {
        if (file.size() - offset < kBlockHeader) return false;
        const uint64_t size = r.dword(offset + 4);
        // Written as a subtraction because offset is below the file size, so offset + 8 + size can
        // never overflow.
        if (size > file.size() - offset - kBlockHeader) return false;
        if (!blockIsWhole(r, offset, size)) return false;
        offset += kBlockHeader + size;
    }
    // Cursor offsets are 32-bit, so a larger file could not be addressed.
    return file.size() <= UINT32_MAX;
}

void PzxSeek(PzxCursor& c, uint32_t offset) {
    c = PzxCursor{};
    c.block = offset;
}

SignalStep NextPzxSegment(std::span<const uint8_t> file, PzxCursor& c, bool is48k,
                          SignalSegment& out) {
    const Reader r{file};
    // The c.end set at BlockStart is the next block's offset.
    const auto nextBlock = [&c] {
        c.block = c.end;
        c.phase = BlockStart;
    };
    for (uint32_t steps = 0; steps < kIdleSteps; ++steps) {
        switch (c.phase) {
        case BlockStart: {
            // PzxSeek accepts any offset, so the header and body are bounds-checked again here.
            if (uint64_t(c.block) + kBlockHeader > file.size()) return SignalStep::End;
            const uint64_t size = r.dword(uint64_t(c.block) + 4);
            const uint64_t body = uint64_t(c.block) + kBlockHeader;
            if (size > file.size() - body) return SignalStep::End;
            c.at = uint32_t(body);
            c.end = uint32_t(body + size);
            if (r.tagIs(c.block, "PULS")) {
                c.level = 0; // every pulse sequence starts low
                c.repeats = 0;
                c.phase = Pulses;
            } else if (r.tagIs(c.block, "DATA") && size >= 8 && dataBlockNeeds(r, body) <= size) {
                const uint32_t count = r.dword(body);
                c.level = uint8_t(count >> 31);
                c.bits = count & 0x7FFFFFFF;
                c.tail = uint16_t(r.word(body + 4));
                c.p0 = r.at(body + 6), c.p1 = r.at(body + 7);
                c.zeroPulses = uint32_t(body + 8);
                // Each table entry is 2 bytes. For example, with body 100 and p0 = p1 = 2:
                // zeroPulses 108, onePulses 112, dataAt 116.
                c.onePulses = c.zeroPulses + 2 * uint32_t(c.p0);
                c.dataAt = c.onePulses + 2 * uint32_t(c.p1);
                c.bit = 0, c.pulse = 0;
                c.phase = DataBits;
            } else if (r.tagIs(c.block, "PAUS") && size >= 4) {
                const uint32_t pause = r.dword(body);
                nextBlock();
                if ((pause & 0x7FFFFFFF) == 0) break;
                out = {pause & 0x7FFFFFFF, uint8_t(pause >> 31), false};
                return SignalStep::Segment;
            } else if (r.tagIs(c.block, "STOP") && size >= 2) {
                const bool only48k = r.word(body) == kStopOn48kOnly;
                nextBlock();
                // A 48K-only STOP on another model is passed over, and the loop goes on to the
                // next block.
                if (!only48k || is48k) return SignalStep::Stop;
            } else {
                nextBlock(); // header, browse point or a block this program does not know
            }
            break;
        }
        case Pulses: {
            if (c.repeats == 0) {
                if (uint64_t(c.at) + 2 > c.end) {
                    nextBlock();
                    break;
                }
                // A first word above 0x8000 is a repeat count in its low 15 bits, followed by the
                // duration; a duration with its top bit set takes the next word as its low 16
                // bits. For example, 0x8003 0x0100 gives three pulses of 256.
                uint32_t count = 1;
                uint32_t duration = r.word(c.at);
                c.at += 2;
                if (duration > 0x8000) {
                    count = duration & 0x7FFF;
                    duration = r.word(c.at);
                    c.at += 2;
                }
                if (duration >= 0x8000) {
                    duration = (duration & 0x7FFF) << 16 | r.word(c.at);
                    c.at += 2;
                }
                // These reads may run past the body into the next block, so such an entry is
                // dropped here.
                if (c.at > c.end) { // a pulse cut off by the block's end
                    nextBlock();
                    break;
                }
                if (duration == 0) { // each pulse of no length only turns the level over
                    // Only the parity of the count matters: an odd count of empty pulses flips the
                    // level once.
                    c.level ^= uint8_t(count & 1);
                    break;
                }
                c.repeats = count;
                c.duration = duration;
            }
            --c.repeats;
            out = {c.duration, c.level, false};
            c.level ^= 1;
            return SignalStep::Segment;
        }
        case DataBits: {
            if (c.bit >= c.bits) {
                c.phase = DataTail;
                break;
            }
            // Bits are taken most significant first; bit 9 is byte 1, bit position 6.
            const bool one = (r.at(uint64_t(c.dataAt) + c.bit / 8) >> (7 - c.bit % 8)) & 1;
            if (c.pulse >= (one ? c.p1 : c.p0)) {
                c.pulse = 0;
                ++c.bit;
                break;
            }
            const uint32_t length =
                r.word(uint64_t(one ? c.onePulses : c.zeroPulses) + 2 * uint64_t(c.pulse));
            ++c.pulse;
            const uint8_t level = c.level;
            c.level ^= 1;
            // An empty pulse still flips the level but emits nothing.
            if (length == 0) break;
            out = {length, level, true};
            return SignalStep::Segment;
        }
        case DataTail: {
            nextBlock();
            if (c.tail == 0) break;
            out = {c.tail, c.level, true};
            c.level ^= 1;
            return SignalStep::Segment;
        }
        default: nextBlock(); break;
        }
    }
    // The idle segment keeps the current level, so the next call resumes where this one stopped.
    out = {kIdleSegment, c.level, false};
    return SignalStep::Segment;
}

std::vector<PzxBlock> PzxBlocks(std::span<const uint8_t> file) {
    const Reader r{file};
    std::vector<PzxBlock> blocks;
    uint64_t offset = 0;
    // The walk stops at the first block that overruns the file, and a trailing partial header is
    // ignored.
    while (offset + kBlockHeader <= file.size()) {
        const uint64_t size = r.dword(offset + 4);
        if (size > file.size() - offset - kBlockHeader) break;
        // The empty braces zero the tag, so tag[4] stays a terminator.
        PzxBlock b{uint32_t(offset), {}, uint32_t(size)};
        for (int k = 0; k < 4; ++k) b.tag[k] = char(r.at(offset + uint64_t(k)));
        blocks.push_back(b);
        offset += kBlockHeader + size;
    }
    return blocks;
}

PzxInfo ReadPzxInfo(std::span<const uint8_t> file) {
    PzxInfo info;
    const Reader r{file};
    // The +2 skips the version bytes before the strings.
    if (file.size() < kBlockHeader + 2 || !r.tagIs(0, "PZXT")) return info;
    const uint64_t size = r.dword(4);
    const uint64_t end = std::min<uint64_t>(kBlockHeader + size, file.size());
    // Strings end at a zero byte or at the end of the block.
    std::vector<std::string> strings;
    for (uint64_t at = kBlockHeader + 2; at < end;) {
        std::string s;
        while (at < end && file[size_t(at)] != 0) s += char(file[size_t(at++)]);
        // This skips the terminator; when the string ended at the block's end, it steps past end
        // and the loop stops.
        ++at;
        strings.push_back(std::move(s));
    }
    if (strings.empty()) return info;
    info.title = strings[0];
    // A key with no value gets an empty one. For example, title, "Author", "X", "Year" gives
    // (Author, X) and (Year, "").
    for (size_t i = 1; i < strings.size(); i += 2)
        info.pairs.emplace_back(strings[i], i + 1 < strings.size() ? strings[i + 1] : "");
    return info;
}

} // namespace quib
