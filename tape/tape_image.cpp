#include "tape/tape_image.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace quib {

namespace {

constexpr size_t kMaxBlockPayload = 0xFFFF - 2; // the length field also counts flag and checksum

constexpr char kDefaultText[] = "DISK CAN'T BOOT / NO TAPE LOADED";
constexpr uint16_t kDefaultLine = 10;

// The DefaultTape, put together from its parts so that every length and
// checksum follows from the text.
constexpr std::array<uint8_t, kDefaultTapeSize> buildDefaultTape() {
    std::array<uint8_t, kDefaultTapeSize> t{};
    size_t at = 0;
    auto put = [&](uint8_t b) { t[at++] = b; };
    auto putWord = [&](uint16_t w) { put(uint8_t(w)), put(uint8_t(w >> 8)); };

    constexpr size_t textLength = sizeof kDefaultText - 1;
    constexpr uint16_t lineLength = uint16_t(1 + 1 + textLength + 1 + 1); // PRINT " text " ENTER
    constexpr uint16_t programLength = uint16_t(4 + lineLength);

    // Header block: flag, type 0 (program), name, lengths, autostart line, checksum.
    putWord(19);
    const size_t headerStart = at;
    put(0x00);
    put(0x00);
    for (char c : {'D', 'E', 'F', 'A', 'U', 'L', 'T', ' ', ' ', ' '}) put(uint8_t(c));
    putWord(programLength);
    putWord(kDefaultLine);
    putWord(programLength);
    uint8_t sum = 0;
    for (size_t i = headerStart; i < at; ++i) sum ^= t[i];
    put(sum);

    // Data block: the one BASIC line (its number is stored high byte first).
    putWord(uint16_t(programLength + 2));
    const size_t dataStart = at;
    put(0xFF);
    put(uint8_t(kDefaultLine >> 8));
    put(uint8_t(kDefaultLine));
    putWord(lineLength);
    put(0xF5); // PRINT
    put('"');
    for (size_t i = 0; i < textLength; ++i) put(uint8_t(kDefaultText[i]));
    put('"');
    put(0x0D);
    sum = 0;
    for (size_t i = dataStart; i < at; ++i) sum ^= t[i];
    put(sum);
    return t;
}

constexpr std::array<uint8_t, kDefaultTapeSize> kDefaultTape = buildDefaultTape();

void putDword(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

uint32_t getDword(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Skips empty blocks from `pos`; returns where a non-empty one starts, or a
// value at or past the end.
uint64_t skipEmptyBlocks(const TapeImage& tape, uint64_t pos) {
    while (pos < tape.length() && tape.word(pos) == 0) pos += 2;
    return pos;
}

} // namespace

const std::array<uint8_t, kDefaultTapeSize>& DefaultTape() {
    return kDefaultTape;
}

bool IsReadableTapFile(std::span<const uint8_t> tap) {
    size_t at = 0;
    while (tap.size() - at >= 2) {
        const size_t length = tap[at] | size_t(tap[at + 1]) << 8;
        if (length) return tap.size() - at - 2 >= length;
        at += 2;
    }
    return false;
}

void SetTapeBytes(TapeImage& tape, std::span<const uint8_t> tap) {
    const size_t n = std::min<size_t>(tap.size(), std::numeric_limits<uint32_t>::max());
    SetTapeBytes(tape, PaddedBytes::CopyOf(tap.first(n)));
}

void SetTapeBytes(TapeImage& tape, PaddedBytes&& tap) {
    tape.bytes = std::move(tap);
    tape.position = 0;
    tape.remaining = 0;
}

void ResetToDefaultTape(TapeImage& tape) {
    SetTapeBytes(tape, kDefaultTape);
}

bool IsDefaultTape(const TapeImage& tape) {
    return tape.length() == kDefaultTapeSize &&
           std::memcmp(tape.bytes.data() + 4, "DEFAULT", 7) == 0;
}

void AdvanceToNextBlock(TapeImage& tape) {
    uint64_t pos = skipEmptyBlocks(tape, uint64_t(tape.position) + tape.remaining);
    // At the end the tape starts over; empty blocks at its start are skipped
    // too, so a rewound tape never hands out an empty block.
    if (pos >= tape.length()) pos = skipEmptyBlocks(tape, 0);
    if (pos >= tape.length()) {
        tape.position = 0;
        tape.remaining = 0;
        return;
    }
    tape.remaining = tape.word(pos);
    tape.position = uint32_t(pos + 2);
}

uint8_t ReadTapeByte(TapeImage& tape, bool lastWanted) {
    if (tape.remaining == 0) return 0;
    const uint8_t b = tape.at(tape.position);
    uint64_t pos = uint64_t(tape.position) + 1;
    --tape.remaining;
    if (tape.remaining == 0 || lastWanted) {
        pos += tape.remaining;
        tape.remaining = 0;
    }
    if (pos >= tape.length()) {
        pos = 0;
        tape.remaining = 0;
    }
    tape.position = uint32_t(pos);
    return b;
}

void AppendTapeBlock(TapeImage& tape, uint8_t flag, std::span<const uint8_t> payload) {
    const size_t n = std::min(payload.size(), kMaxBlockPayload);
    const uint64_t newLength = uint64_t(tape.length()) + n + 4;
    if (newLength > std::numeric_limits<uint32_t>::max()) return;
    uint8_t* out = tape.bytes.grow(n + 4);
    const uint16_t field = uint16_t(n + 2);
    out[0] = uint8_t(field), out[1] = uint8_t(field >> 8);
    out[2] = flag;
    uint8_t sum = flag;
    for (size_t i = 0; i < n; ++i) {
        out[3 + i] = payload[i];
        sum ^= payload[i];
    }
    out[3 + n] = sum;
}

std::vector<uint8_t> TapeRecord(const TapeImage& tape) {
    std::vector<uint8_t> record(kTapeRecordHeaderSize + tape.length());
    putDword(record.data(), tape.position);
    putDword(record.data() + 4, tape.remaining);
    putDword(record.data() + 8, tape.length());
    if (tape.length())
        std::memcpy(record.data() + kTapeRecordHeaderSize, tape.bytes.data(), tape.length());
    return record;
}

bool SetTapeRecord(TapeImage& tape, std::span<const uint8_t> record) {
    if (record.size() < kTapeRecordHeaderSize) return false;
    const uint32_t position = getDword(record.data());
    const uint32_t remaining = getDword(record.data() + 4);
    const uint32_t length = getDword(record.data() + 8);
    const std::span<const uint8_t> body = record.subspan(kTapeRecordHeaderSize);
    SetTapeBytes(tape, body.first(std::min<size_t>(length, body.size())));
    // Every read is checked against the data, so a position outside it only
    // rewinds the tape at the next read.
    tape.position = position;
    tape.remaining = remaining;
    return true;
}

std::vector<TapBlock> TapBlocks(const TapeImage& tape) {
    std::vector<TapBlock> blocks;
    uint64_t pos = 0;
    while (pos + 2 <= tape.length()) {
        const uint16_t n = tape.word(pos);
        const uint64_t held = std::min<uint64_t>(n, tape.length() - pos - 2);
        blocks.push_back({uint32_t(pos), n, uint32_t(held)});
        pos += 2 + uint64_t(n);
    }
    return blocks;
}

std::span<const uint8_t> TapBlockBytes(const TapeImage& tape, const TapBlock& block) {
    if (uint64_t(block.offset) + 2 + block.held > tape.length()) return {};
    return {tape.bytes.data() + block.offset + 2, block.held};
}

} // namespace quib
