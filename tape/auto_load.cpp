#include "tape/auto_load.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "base/cp437.h"
#include "machine/page_store.h"
#include "tape/auto_load_states.h"
#include "tape/tzx_player.h"
#include "tape/tzx_pulse_stream.h"

namespace quib {

namespace {

// ---- Auto-load states -------------------------------------------------------

// The register record at the start of every state.
enum RecordField : size_t {
    RecAF = 0,
    RecBC = 2,
    RecDE = 4,
    RecHL = 6,
    RecAF_ = 8,
    RecBC_ = 10,
    RecDE_ = 12,
    RecHL_ = 14,
    RecIX = 16,
    RecIY = 18,
    RecPC = 20,
    RecSP = 22,
    RecI = 24,
    RecR = 25,
    RecIFF1 = 26,
    RecIFF2 = 27,
    Rec1FFD = 30,
    Rec7FFD = 31,
};

// Where a family's RAM ranges sit in its state.
struct StateBlock {
    int bank;
    uint16_t offset; // inside the bank
    uint16_t length;
    uint16_t at; // inside the state
};

struct StateLayout {
    const char* resource;
    size_t size;
    StateBlock blocks[3];
};

// 0x5C00-0x5DDF and 0xFF00-0xFFFF as the 48K maps them.
constexpr StateLayout kLayout48 = {"TAP048", 768, {{5, 0x1C00, 480, 32}, {0, 0x3F00, 256, 512}}};
constexpr StateBlock kBank0Top = {0, 0x3F20, 224, 32};
constexpr StateLayout kLayout128 = {
    "TAP128", 6144, {kBank0Top, {5, 0x1B00, 512, 256}, {7, 0x2B00, 5376, 768}}};
constexpr StateLayout kLayoutPlus2 = {
    "TAPP2_", 6144, {kBank0Top, {5, 0x1B00, 512, 256}, {7, 0x2B00, 5376, 768}}};
constexpr StateLayout kLayoutPlus2A = {
    "TAPP2A", 11008, {kBank0Top, {5, 0x1B00, 1280, 256}, {7, 0x1B00, 9472, 1536}}};
constexpr StateLayout kLayoutPlus3 = {
    "TAPP3_", 11008, {kBank0Top, {5, 0x1B00, 1280, 256}, {7, 0x1B00, 9472, 1536}}};

const StateLayout& layoutFor(MachineModel model) {
    if (model < Model128) return kLayout48;
    if (model < ModelPlus2) return kLayout128; // the 128 and the Pentagon
    if (model < ModelPlus2A) return kLayoutPlus2;
    if (model < ModelPlus3) return kLayoutPlus2A;
    return kLayoutPlus3;
}

constexpr uint8_t kBlackOnWhite = 0x38;
// What the +2A and +3 ROM leaves beyond the ranges: an empty RAM disk in
// banks 1, 3, 4 and 6, and one byte 0x7F in banks 0 and 2.
constexpr uint8_t kEmptyRamDisk = 0xE5;
constexpr uint8_t kBankMark = 0x7F;
constexpr uint16_t kBankMarkAt = 0x1CBA;

uint16_t stateWord(std::span<const uint8_t> s, size_t at) {
    return uint16_t(s[at] | s[at + 1] << 8);
}

// The paging writes go through the port hook the machine reset installed.
void portWrite(MachineState& m, uint16_t port, uint8_t value) {
    if (m.hooks.portWrite) m.hooks.portWrite(m, port, value);
}

void copyBlock(MachineState& m, std::span<const uint8_t> state, const StateBlock& b) {
    std::memcpy(m.memory.store.page(b.bank) + b.offset, state.data() + b.at, b.length);
}

// ---- Browser lists ----------------------------------------------------------

constexpr size_t kNameLength = 10;
constexpr size_t kInfoLength = 252;
constexpr uint32_t kStandardBaud = 1350;
constexpr uint8_t kHeaderFlag = 0x00;

// A header's name: trailing spaces and zeros dropped (the first character
// stays), anything outside 0x20-0x7A shown as "#". What remains is ASCII,
// the same in every code page.
template <class At> std::string headerName(At at) {
    size_t length = kNameLength;
    while (length > 1 && (at(length - 1) == ' ' || at(length - 1) == 0)) --length;
    std::string name;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t b = at(i);
        name += b < 0x20 || b > 0x7A ? '#' : char(b);
    }
    return name;
}

// A TZX text in code page 437. Control codes (line breaks and the like) are
// not text a list can show: they become spaces.
std::string tzxText(const TzxImage& tzx, uint64_t at, size_t length) {
    std::string text;
    for (size_t i = 0; i < std::min(length, kInfoLength); ++i) {
        const uint8_t b = tzx.at(at + i);
        AppendCp437(text, b < 0x20 || b == 0x7F ? ' ' : b);
    }
    return text;
}

// Bit pulses in T-states to bits per second at 3.5 MHz, as a 48K's frame
// of 69888 T-states counts them. Two pulses of 0 give 0 ("?").
uint16_t baudOf(uint32_t zeroPulse, uint32_t onePulse) {
    const uint32_t pulses = zeroPulse + onePulse;
    if (pulses == 0) return 0;
    return uint16_t(std::min<uint32_t>(69888 / pulses * 50, 0xFFFF));
}

bool isTapHeader(const TapeImage& tape, const TapBlock& b) {
    return b.length == 19 && tape.at(uint64_t(b.offset) + 2) == kHeaderFlag;
}

bool isTzxHeader(const TzxImage& tzx, const TzxBlock& b) {
    if (b.id != TzxStandardSpeed || tzx.at(uint64_t(b.position) + 5) != kHeaderFlag) return false;
    const uint16_t length = tzx.word(uint64_t(b.position) + 3);
    return length == 19 || length == 20;
}

// What a TZX data block adds to a list: data bytes and speed.
struct TzxData {
    uint32_t size = 0;
    uint16_t baud = 0;
};

TzxData tzxData(const TzxImage& tzx, const TzxBlock& b) {
    const uint64_t p = b.position;
    switch (b.id) {
    case TzxStandardSpeed: return {tzx.word(p + 3), kStandardBaud};
    case TzxTurboSpeed: return {tzx.triple(p + 16), baudOf(tzx.word(p + 7), tzx.word(p + 9))};
    case TzxPureData: return {tzx.triple(p + 8), baudOf(tzx.word(p + 1), tzx.word(p + 3))};
    case TzxCswRecording: // the recording's bytes, as stored
        return {b.size > 15 ? b.size - 15 : 0, 0};
    case TzxGeneralizedData: { // the bytes of the data stream
        PulseStream s;
        StartGeneralizedStream(s, tzx, b.position, b.size);
        const uint64_t bytes = (uint64_t(s.dataSymbols) * s.bitsPerSymbol + 7) / 8;
        return {uint32_t(std::min<uint64_t>(bytes, b.size - s.dataStream)), 0};
    }
    default: return {};
    }
}

// PZX text (UTF-8) for a list: control codes become spaces, and the text
// stops at the list's limit without splitting a character.
std::string pzxText(std::string_view text) {
    std::string out;
    for (char ch : text) {
        const uint8_t b = uint8_t(ch);
        if (out.size() >= kInfoLength && (b & 0xC0) != 0x80) break;
        out += b < 0x20 || b == 0x7F ? ' ' : ch;
    }
    return out;
}

// What a PZX DATA block holds: its bit count and where its fields are.
struct PzxData {
    uint32_t bits = 0;
    uint64_t zeroPulses = 0, onePulses = 0, data = 0;
    uint8_t p0 = 0, p1 = 0;
};

PzxData pzxData(const PaddedBytes& f, const PzxBlock& b) {
    PzxData d;
    const uint64_t body = uint64_t(b.offset) + 8;
    d.bits = (f.at(body) | uint32_t(f.at(body + 1)) << 8 | uint32_t(f.at(body + 2)) << 16 |
              uint32_t(f.at(body + 3)) << 24) &
             0x7FFFFFFF;
    d.p0 = f.at(body + 6), d.p1 = f.at(body + 7);
    d.zeroPulses = body + 8;
    d.onePulses = d.zeroPulses + 2 * uint64_t(d.p0);
    d.data = d.onePulses + 2 * uint64_t(d.p1);
    return d;
}

uint32_t pulseSum(const PaddedBytes& f, uint64_t at, uint8_t count) {
    uint32_t sum = 0;
    for (uint8_t i = 0; i < count; ++i)
        sum += f.at(at + 2 * i) | uint32_t(f.at(at + 2 * i + 1)) << 8;
    return sum;
}

// A ROM header: 19 bytes whose flag is 0x00.
bool isPzxHeader(const PaddedBytes& f, const PzxBlock& b) {
    if (std::memcmp(b.tag, "DATA", 4) != 0) return false;
    const PzxData d = pzxData(f, b);
    return d.bits == 19 * 8 && f.at(d.data) == kHeaderFlag;
}

} // namespace

// ---- Applying a state -------------------------------------------------------

void ApplyAutoLoadState(MachineState& m) {
    const StateLayout& layout = layoutFor(m.model);
    const std::span<const uint8_t> state = AutoLoadStateResource(layout.resource);
    if (state.size() < layout.size) {
        // Built without this family's ROM: the machine starts as from power-on.
        MapPage(m.memory, 0, m.model < Model128 ? kBasicRomPage : kFirstRomPage);
        return;
    }

    Z80State& s = m.cpu;
    s.AF = stateWord(state, RecAF), s.BC = stateWord(state, RecBC);
    s.DE = stateWord(state, RecDE), s.HL = stateWord(state, RecHL);
    s.AF_ = stateWord(state, RecAF_), s.BC_ = stateWord(state, RecBC_);
    s.DE_ = stateWord(state, RecDE_), s.HL_ = stateWord(state, RecHL_);
    s.IX = stateWord(state, RecIX), s.IY = stateWord(state, RecIY);
    s.PC = stateWord(state, RecPC), s.SP = stateWord(state, RecSP);
    s.I = state[RecI], s.R = state[RecR], s.rBit7 = s.R & 0x80;
    s.IFF1 = state[RecIFF1], s.IFF2 = state[RecIFF2];
    s.IM = 1;
    s.halted = 0;

    std::fill(m.memory.store.page(0), m.memory.store.page(8), uint8_t(0));
    std::fill_n(m.displayedScreen() + kScreenPixelBytes, kScreenBytes - kScreenPixelBytes,
                kBlackOnWhite);

    if (m.model < Model128) {
        // 0x5C00 and 0xFF00: the pages the 48K maps at 0x4000 and 0xC000.
        copyBlock(m, state, layout.blocks[0]);
        copyBlock(m, state, layout.blocks[1]);
    } else {
        portWrite(m, 0x7FFD, state[Rec7FFD]);
        copyBlock(m, state, layout.blocks[0]);
        if (m.model >= ModelPlus2A) {
            portWrite(m, 0x1FFD, state[Rec1FFD]);
            for (int bank : {1, 3, 4, 6})
                std::fill_n(m.memory.store.page(bank), kPageSize, kEmptyRamDisk);
            m.memory.store.page(0)[kBankMarkAt] = kBankMark;
            m.memory.store.page(2)[kBankMarkAt] = kBankMark;
        }
        copyBlock(m, state, layout.blocks[1]);
        copyBlock(m, state, layout.blocks[2]);
    }

    PressZxKey(m.keyboard, kKeyEnter, false);
}

// ---- The browser's choice ----------------------------------------------------

void ApplyBrowserChoice(MachineState& m, const TapeBrowserList& list, size_t index, bool playing) {
    const uint32_t offset = list.entries[index].offset;
    if (list.tzx) {
        TzxSeek(m, offset, playing);
    } else {
        m.tape.tap.position = offset;
        m.tape.tap.remaining = 0;
        m.tape.player.playing = false;
    }
}

// ---- Browser lists ----------------------------------------------------------

TapeBrowserList BuildTapList(const TapeImage& tape) {
    TapeBrowserList list;
    const std::vector<TapBlock> blocks = TapBlocks(tape);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const TapBlock& b = blocks[i];
        if (b.length == 0) continue;
        TapeBrowserEntry e;
        e.offset = b.offset;
        if (isTapHeader(tape, b)) {
            const uint64_t payload = uint64_t(b.offset) + 3; // after length and flag
            e.type = tape.at(payload);
            e.name = headerName([&](size_t k) { return tape.at(payload + 1 + k); });
            e.size = tape.word(payload + 11);
            // Its data block is part of the file; another header is not.
            size_t next = i + 1;
            while (next < blocks.size() && blocks[next].length == 0) ++next;
            if (next < blocks.size() && !isTapHeader(tape, blocks[next])) i = next;
        } else {
            e.type = TapeEntryHeaderless;
            e.name = "HEADERLESS";
            e.size = b.length < 2 ? 0 : b.length - 2u;
        }
        list.entries.push_back(std::move(e));
    }
    return list;
}

TapeBrowserList BuildSignalTapeList(const SignalTape& tape) {
    TapeBrowserList list;
    list.tzx = true;
    if (tape.format != SignalFormat::Pzx) {
        if (!SignalTapePresent(tape)) return list;
        TapeBrowserEntry e;
        e.type = TapeEntryWaveform;
        e.name = "signal";
        e.info = std::to_string(SignalTapeSeconds(tape)) + " s";
        list.entries.push_back(std::move(e));
        return list;
    }
    const PaddedBytes& f = tape.bytes;
    const std::vector<PzxBlock> blocks = PzxBlocks(f.span());
    // A file's entry starts with the pulses (its pilot) right before its data.
    uint32_t pilotStart = 0;
    bool inPilot = false;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const PzxBlock& b = blocks[i];
        const bool pulses = std::memcmp(b.tag, "PULS", 4) == 0;
        if (pulses && !inPilot) pilotStart = b.offset;
        const bool afterPilot = inPilot;
        inPilot = pulses;
        TapeBrowserEntry e;
        e.offset = b.offset;
        if (std::memcmp(b.tag, "PZXT", 4) == 0) {
            if (i > 0) continue; // a further tape joined on: its title is no place on this one
            const PzxInfo info = ReadPzxInfo(f.span());
            e.type = TapeEntryGroup;
            e.name = info.title.empty() ? "Tape start" : pzxText(info.title);
            std::string text;
            for (const auto& [key, value] : info.pairs)
                text += (text.empty() ? "" : "; ") + key + ": " + value;
            e.info = pzxText(text);
        } else if (std::memcmp(b.tag, "BRWS", 4) == 0) {
            e.type = TapeEntryGroup;
            std::string text;
            for (uint32_t k = 0; k < b.size && f.at(uint64_t(b.offset) + 8 + k); ++k)
                text += char(f.at(uint64_t(b.offset) + 8 + k));
            e.name = pzxText(text);
        } else if (std::memcmp(b.tag, "DATA", 4) == 0) {
            const PzxData d = pzxData(f, b);
            if (afterPilot) e.offset = pilotStart;
            e.baud =
                baudOf(pulseSum(f, d.zeroPulses, d.p0) / 2, pulseSum(f, d.onePulses, d.p1) / 2);
            if (isPzxHeader(f, b)) {
                e.type = f.at(d.data + 1);
                e.name = headerName([&](size_t k) { return f.at(d.data + 2 + k); });
                e.size = f.at(d.data + 12) | uint32_t(f.at(d.data + 13)) << 8;
                // Its data block, after its own pilot, belongs to the file.
                size_t next = i + 1;
                while (next < blocks.size() && std::memcmp(blocks[next].tag, "DATA", 4) != 0 &&
                       std::memcmp(blocks[next].tag, "BRWS", 4) != 0)
                    ++next;
                if (next < blocks.size() && std::memcmp(blocks[next].tag, "DATA", 4) == 0 &&
                    !isPzxHeader(f, blocks[next]))
                    i = next;
                inPilot = false;
            } else {
                e.type = TapeEntryHeaderless;
                e.name = "HEADERLESS";
                e.size = d.bits / 8 >= 2 ? d.bits / 8 - 2 : 0; // less flag and checksum
            }
        } else {
            continue;
        }
        list.entries.push_back(std::move(e));
    }
    return list;
}

TapeBrowserList BuildPlayerTapeList(const TapeState& tape) {
    return SignalTapePresent(tape.signal) ? BuildSignalTapeList(tape.signal)
                                          : BuildTzxList(tape.tzx);
}

TapeBrowserList BuildTzxList(const TzxImage& tzx) {
    TapeBrowserList list;
    list.tzx = true;
    const std::vector<TzxBlock> blocks = TzxBlocks(tzx);
    std::string info; // of a text description, for the next entry
    for (size_t i = 0; i < blocks.size(); ++i) {
        const TzxBlock& b = blocks[i];
        const uint64_t p = b.position;
        TapeBrowserEntry e;
        e.offset = b.position;
        switch (b.id) {
        case 0x30: info = tzxText(tzx, p + 2, tzx.at(p + 1)); continue;
        case TzxStandardSpeed:
            if (isTzxHeader(tzx, b)) {
                e.type = tzx.at(p + 6);
                e.name = headerName([&](size_t k) { return tzx.at(p + 7 + k); });
                e.size = tzx.word(p + 17);
                e.baud = kStandardBaud;
                // The data block that follows belongs to the file.
                if (i + 1 < blocks.size() && TzxIsDataBlock(blocks[i + 1].id) &&
                    blocks[i + 1].id != TzxDirectRecording && !isTzxHeader(tzx, blocks[i + 1]))
                    ++i;
                break;
            }
            e.type = TapeEntryHeaderless;
            e.name = "HEADERLESS";
            e.size = tzx.word(p + 3);
            e.baud = kStandardBaud;
            break;
        case TzxTurboSpeed:
        case TzxPureData:
        case TzxCswRecording:
        case TzxGeneralizedData: {
            const TzxData d = tzxData(tzx, b);
            e.type = TapeEntryTurboData;
            e.name = "HEADERLESS";
            e.size = d.size;
            e.baud = d.baud;
            break;
        }
        case TzxDirectRecording:
            e.type = TapeEntryWaveform;
            e.name = "WAVEFORM";
            break;
        case TzxGroupStart: {
            e.type = TapeEntryGroup;
            e.name = "GROUP";
            info = tzxText(tzx, p + 2, tzx.at(p + 1));
            bool first = true;
            for (; i + 1 < blocks.size() && blocks[i + 1].id != TzxGroupEnd; ++i) {
                const TzxBlock& inner = blocks[i + 1];
                if (!TzxIsDataBlock(inner.id) || inner.id == TzxDirectRecording) continue;
                const TzxData d = tzxData(tzx, inner);
                e.size += d.size;
                if (d.baud == 0) continue; // no speed to mix in
                e.baud = first ? d.baud : uint16_t((e.baud + d.baud) / 2);
                first = false;
            }
            break;
        }
        default: continue;
        }
        e.info = std::move(info);
        info.clear();
        list.entries.push_back(std::move(e));
    }
    return list;
}

} // namespace quib
