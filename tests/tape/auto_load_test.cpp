// The auto-load states and the tape browser's lists. The opens that use
// them are tested in tests/files/open_media_test.cpp.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "disk/disk_image.h"
#include "files/file_state.h"
#include "host/settings.h"
#include "run/start_machine.h"
#include "tape/auto_load.h"
#include "tape/auto_load_states.h"
#include "tests/disk/disk_fixture.h"
#include "tests/tape/tape_fixture.h"

namespace quib::test {
namespace {

std::string modelName(MachineModel model) {
    return ModelName(model);
}

// ---- The states ---------------------------------------------------------------

TEST(AutoLoadStates, RegisterRecordsAreTheTable) {
    struct Record {
        const char* resource;
        size_t size;
        uint16_t words[12]; // AF BC DE HL AF' BC' DE' HL' IX IY PC SP
        uint8_t bytes[8];   // I R IFF1 IFF2, two unused, 0x1FFD 0x7FFD
    };
    // TAP128 and TAPP2_ are alike. TAPP2A and TAPP3_ differ only in R and in the 0x1FFD byte.
    const Record records[] = {
        {"TAP048",
         768,
         {0x42FE, 0x0011, 0x0011, 0x053F, 0x0100, 0x1721, 0x369B, 0x0000, 0x5CE2, 0x5C3A, 0x0564,
          0xFF4A},
         {0x3F, 0x69, 0, 0, 0, 0, 0x00, 0x00}},
        {"TAP128",
         6144,
         {0x81FE, 0xBFFE, 0xFFFF, 0x0029, 0x4400, 0x0A1A, 0x0007, 0xFFFF, 0xFD6C, 0x5C3A, 0x0298,
          0x5BE3},
         {0x00, 0x05, 1, 1, 0, 0, 0x00, 0x17}},
        {"TAPP2_",
         6144,
         {0x81FE, 0xBFFE, 0xFFFF, 0x0029, 0x4400, 0x0A1A, 0x0007, 0xFFFF, 0xFD6C, 0x5C3A, 0x0298,
          0x5BE3},
         {0x00, 0x05, 1, 1, 0, 0, 0x00, 0x17}},
        {"TAPP2A",
         11008,
         {0x81FE, 0xBFFE, 0xFFFF, 0x0029, 0x4400, 0x0B1A, 0x0007, 0xFFFF, 0xFD98, 0x5C3A, 0x0298,
          0x5BE3},
         {0x00, 0x66, 1, 1, 0, 0, 0x04, 0x17}},
        {"TAPP3_",
         11008,
         {0x81FE, 0xBFFE, 0xFFFF, 0x0029, 0x4400, 0x0B1A, 0x0007, 0xFFFF, 0xFD98, 0x5C3A, 0x0298,
          0x5BE3},
         {0x00, 0x67, 1, 1, 0, 0, 0x0C, 0x17}},
    };
    for (const Record& r : records) {
        SCOPED_TRACE(r.resource);
        const std::span<const uint8_t> state = AutoLoadStateResource(r.resource);
        ASSERT_EQ(state.size(), r.size);
        Bytes want;
        // The words are laid out low byte first, the same way the next test reads PC from bytes 20
        // and 21.
        for (uint16_t w : r.words) putWord(want, w);
        want.insert(want.end(), std::begin(r.bytes), std::end(r.bytes));
        // Only the 24 word bytes and the 8 single bytes are compared; the rest of each resource is
        // left unchecked here.
        EXPECT_EQ(Bytes(state.begin(), state.begin() + 32), want);
    }
    // A name with no resource gives an empty span.
    EXPECT_TRUE(AutoLoadStateResource("TAPDEF").empty());
}

// Each model is started, its screen drawn, bank 2 filled with 0x99 and ENTER held, all before the
// state is applied, so every check below shows something the state put back rather than what was
// there already. The +3 takes its state from TAPP3_.
TEST(AutoLoadStates, ApplyingOneRebuildsTheMachineAtTheMoment) {
    for (MachineModel model : {Model48K, Model128, ModelPlus3}) {
        SCOPED_TRACE(modelName(model));
        auto m = std::make_unique<MachineState>();
        m->iZXModel = model;
        StartMachine(*m);
        FillStartupScreen(*m);
        std::fill_n(m->memory.store.page(2), kPageSize, uint8_t(0x99));
        PressZxKey(m->keyboard, kKeyEnter, true);
        ApplyAutoLoadState(*m);

        const std::span<const uint8_t> state =
            AutoLoadStateResource(model == Model48K   ? "TAP048"
                                  : model == Model128 ? "TAP128"
                                                      : "TAPP3_");
        ASSERT_FALSE(state.empty());
        // PC is word 10, so it is at bytes 20 and 21, and SP follows at 22 and 23.
        EXPECT_EQ(m->cpu.PC, state[20] | state[21] << 8);
        EXPECT_EQ(m->cpu.SP, state[22] | state[23] << 8);
        // No byte of the record gives the interrupt mode; after applying, it is always expected to
        // be 1.
        EXPECT_EQ(m->cpu.IM, 1);
        EXPECT_EQ(m->cpu.IFF1, state[26]);
        EXPECT_EQ(m->ports.paging128, state[31]);
        EXPECT_EQ(m->ports.pagingPlus3, state[30]);
        // The stack the state's PC returns through is in place.
        EXPECT_EQ(m->memory.map.readByte(m->cpu.SP),
                  state[model == Model48K ? 512 + 0x4A : 256 + 0xE3]);
        const uint8_t* screen = m->displayedScreen();
        // The drawn screen is replaced: the pixels are all zero and the 768 attribute bytes are
        // all 0x38.
        EXPECT_EQ(std::count(screen, screen + kScreenPixelBytes, 0), kScreenPixelBytes);
        EXPECT_EQ(std::count(screen + kScreenPixelBytes, screen + kScreenBytes, 0x38), 768);
        const uint8_t* bank2 = m->memory.store.page(2);
        // The 0x99 fill of bank 2 is gone. On the +3, exactly one byte of it is non-zero.
        EXPECT_EQ(std::count(bank2, bank2 + kPageSize, 0),
                  model == ModelPlus3 ? kPageSize - 1 : kPageSize);
        const uint8_t* bank4 = m->memory.store.page(4);
        // Bank 4 is all 0xE5 on the +3 and all zero on the other models.
        EXPECT_EQ(std::count(bank4, bank4 + kPageSize, model == ModelPlus3 ? 0xE5 : 0), kPageSize);
        // Half-row 0xBF holds ENTER, which was pressed before applying. A reading of 0 is what
        // this test takes as no key down.
        EXPECT_EQ(ReadKeyboard(m->keyboard, 0xBF, false), 0) << "ENTER is let go";
    }
}

// ---- The lists -----------------------------------------------------------------

struct Entry {
    // An expected browser entry. Entries with no speed or text keep a baud of 0 and an empty info.
    uint8_t type;
    std::string name;
    uint32_t size;
    uint32_t offset;
    uint16_t baud = 0;
    std::string info = "";
};

void expectEntries(const TapeBrowserList& list, const std::vector<Entry>& want) {
    // The ASSERT ends the check when the counts differ, so the loop never indexes past either
    // list.
    ASSERT_EQ(list.entries.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const TapeBrowserEntry& e = list.entries[i];
        EXPECT_EQ(e.type, want[i].type);
        EXPECT_EQ(e.name, want[i].name);
        EXPECT_EQ(e.size, want[i].size);
        EXPECT_EQ(e.offset, want[i].offset);
        EXPECT_EQ(e.baud, want[i].baud);
        EXPECT_EQ(e.info, want[i].info);
    }
}

TapeBrowserList tapList(const Bytes& tap) {
    TapeImage t;
    SetTapeBytes(t, tap);
    return BuildTapList(t);
}

TEST(TapeList, TapFiles) {
    struct Case {
        const char* what;
        Bytes tap;
        std::vector<Entry> entries;
    };
    // The header and its 300-byte data block fold into one type-0 entry, whose size 300 comes from
    // the header.
    Bytes program = tapHeader(0, "hello", 300, 10, 300);
    append(program, tapBlock(0xFF, Bytes(300, 1)));
    const uint32_t afterProgram = uint32_t(program.size());
    Bytes withHeadless = program;
    // This 2-byte empty block makes no entry, but it still moves the next block's offset to
    // afterProgram + 2.
    append(withHeadless, Bytes{0, 0}); // an empty block
    append(withHeadless, tapBlock(0xFF, Bytes(40, 2)));

    Bytes oddName = tapHeader(3, "", 6912, 16384, 32768);
    // 0x7F, 0x1F and '{' fall outside 0x20-0x7A and show as '#'. The trailing space, zero, space,
    // zero are dropped, which leaves "A#b##z".
    const uint8_t name[10] = {'A', 0x7F, 'b', 0x1F, '{', 'z', ' ', 0, ' ', 0};
    // This overwrites the ten name bytes at offset 4 of the header block.
    std::memcpy(oddName.data() + 4, name, 10);
    Bytes blankName = tapHeader(1, "", 5, 0, 0);

    // A header with no data block after it keeps its own declared size of 10. The next header
    // starts at offset 21, after the 2-byte length and the 19-byte header body.
    Bytes twoHeaders = tapHeader(0, "lost", 10, 0, 0);
    append(twoHeaders, tapHeader(3, "code", 2, 0, 0));
    append(twoHeaders, tapBlock(0xFF, {1, 2}));

    const Case cases[] = {
        {"header, data and a headerless block",
         withHeadless,
         {{0, "hello", 300, 0}, {0xFF, "HEADERLESS", 40, afterProgram + 2}}},
        {"bytes outside 0x20-0x7A and trailing spaces and zeros",
         oddName,
         {{3, "A#b##z", 6912, 0}}},
        {"a name of spaces keeps its first", blankName, {{1, " ", 5, 0}}},
        {"a header followed by another header",
         twoHeaders,
         {{0, "lost", 10, 0}, {3, "code", 2, 21}}},
        {"a one-byte block", {1, 0, 0xFF}, {{0xFF, "HEADERLESS", 0, 0}}},
        {"no blocks", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TapeBrowserList list = tapList(c.tap);
        EXPECT_FALSE(list.tzx);
        expectEntries(list, c.entries);
    }
}

// A block's body: what follows the 2-byte length of a TAP block.
Bytes body(const Bytes& tapBlock) {
    return Bytes(tapBlock.begin() + 2, tapBlock.end());
}

TapeBrowserList tzxList(const TzxFile& f) {
    TzxImage t;
    SetTzxBytes(t, f.bytes);
    return BuildTzxList(t);
}

TEST(TapeList, TzxFiles) {
    struct Case {
        const char* what;
        TzxFile file;
        std::vector<Entry> entries;
    };
    std::vector<Case> cases;
    {
        TzxFile f;
        // The first entry's offset is 10 because the TZX signature header takes the first 10
        // bytes.
        f.standard(body(tapHeader(0, "game", 500, 0, 500)));
        f.standard(body(tapBlock(0xFF, Bytes(500))));
        // The text block gives its info to the entry after it. The carriage return shows as a
        // space in the expected text.
        f.text("Level \x82t\xE9\r2"); // code page 437, with a line break
        // Each offset is the byte count taken just before its block is added.
        const uint32_t turbo = uint32_t(f.bytes.size());
        f.turbo({.zero = 600, .one = 1200}, Bytes(1000));
        const uint32_t pure = uint32_t(f.bytes.size());
        f.pureData(0, 0, 8, 0, Bytes(7));
        const uint32_t direct = uint32_t(f.bytes.size());
        // A direct recording is listed as WAVEFORM, with size 0 and no speed.
        f.direct(79, 8, 0, Bytes(30));
        const uint32_t headerless = uint32_t(f.bytes.size());
        // A standard block that follows no header is listed with its whole body: the 9 bytes plus
        // the 2 that tapBlock adds, 11 in all.
        f.standard(body(tapBlock(0x42, Bytes(9))));
        cases.push_back({"header and data, turbo with a text, pure data, direct recording",
                         f,
                         {{0, "game", 500, 10, 1350},
                          {4, "HEADERLESS", 1000, turbo, 1900, "Level étΘ 2"},
                          {4, "HEADERLESS", 7, pure},
                          {6, "WAVEFORM", 0, direct},
                          {0xFF, "HEADERLESS", 11, headerless, 1350}}});
    }
    {
        // A group of three standard blocks: one entry, the sizes summed.
        TzxFile f;
        // Block 0x21 starts a group named by the 5 bytes that follow, and 0x22 ends it.
        f.raw({0x21, 5, 'P', 'a', 'r', 't', '1'});
        f.standard(body(tapHeader(3, "a", 100, 0, 0)));
        f.standard(body(tapBlock(0xFF, Bytes(100))));
        f.standard(body(tapBlock(0xFF, Bytes(50))));
        f.raw({0x22});
        const uint32_t after = uint32_t(f.bytes.size());
        f.turbo({.zero = 500, .one = 500}, Bytes(20));
        // The group's size sums whole bodies: 19 + 102 + 52 = 173. The turbo block after the end
        // has an entry of its own.
        cases.push_back(
            {"a group",
             f,
             {{5, "GROUP", 19 + 102 + 52, 10, 1350, "Part1"}, {4, "HEADERLESS", 20, after, 3450}}});
    }
    {
        // Speeds mixed in a group: (first + next) / 2 each time.
        TzxFile f;
        // A group with an empty name and no end block runs to the end of the file.
        f.raw({0x21, 0});
        f.turbo({.zero = 600, .one = 1200}, Bytes(10)); // 1900
        f.standard(body(tapBlock(0xFF, Bytes(8))));     // 1350, mixed: 1625
        f.pureData(300, 300, 8, 0, Bytes(4));           // 5800
        // The size is 10 + 10 + 4 = 24. The speed mixes to (1900 + 1350) / 2 = 1625, and then
        // (1625 + 5800) / 2 = 3712.
        cases.push_back({"an open group", f, {{5, "GROUP", 24, 10, (1625 + 5800) / 2}}});
    }
    {
        // CSW and generalized data blocks: data blocks of unknown speed.
        TzxFile f;
        f.csw(44100, 1, 0, Bytes(25));
        const uint32_t gdb = uint32_t(f.bytes.size());
        // No pilot, a data alphabet of 2 symbols of 2 pulses: 20 symbols of 1 bit.
        Bytes g = {0, 0}; // pause
        putDword(g, 0), g.push_back(0), g.push_back(0);
        putDword(g, 20), g.push_back(2), g.push_back(2);
        g.push_back(0), putWord(g, 855), putWord(g, 855);
        g.push_back(0), putWord(g, 1710), putWord(g, 1710);
        append(g, {0xA5, 0x5A, 0xF0});
        Bytes block = {0x19};
        // The block's dword length comes before its body.
        putDword(block, uint32_t(g.size()));
        append(block, g);
        f.raw(block);
        cases.push_back({"CSW and generalized data",
                         f,
                         {{4, "HEADERLESS", 25, 10}, {4, "HEADERLESS", 3, gdb}}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TapeBrowserList list = tzxList(c.file);
        EXPECT_TRUE(list.tzx);
        expectEntries(list, c.entries);
    }
}

} // namespace
} // namespace quib::test
