// Opening a tape or disk starts it: the auto-load states, the three opens
// with their modifier keys and the browser, and the browser's lists.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "disk/disk_image.h"
#include "files/file_state.h"
#include "host/settings.h"
#include "tape/auto_load.h"
#include "tape/auto_load_states.h"
#include "tests/disk/disk_fixture.h"
#include "tests/tape/tape_fixture.h"

namespace quib::test {
namespace {

constexpr MachineModel kModels[] = {Model48K,   ModelPlus,   Model128,  ModelPentagon,
                                    ModelPlus2, ModelPlus2A, ModelPlus3};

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
        for (uint16_t w : r.words) putWord(want, w);
        want.insert(want.end(), std::begin(r.bytes), std::end(r.bytes));
        EXPECT_EQ(Bytes(state.begin(), state.begin() + 32), want);
    }
    EXPECT_TRUE(AutoLoadStateResource("TAPDEF").empty());
}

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
        EXPECT_EQ(m->cpu.PC, state[20] | state[21] << 8);
        EXPECT_EQ(m->cpu.SP, state[22] | state[23] << 8);
        EXPECT_EQ(m->cpu.IM, 1);
        EXPECT_EQ(m->cpu.IFF1, state[26]);
        EXPECT_EQ(m->ports.paging128, state[31]);
        EXPECT_EQ(m->ports.pagingPlus3, state[30]);
        // The stack the state's PC returns through is in place.
        EXPECT_EQ(m->memory.map.readByte(m->cpu.SP),
                  state[model == Model48K ? 512 + 0x4A : 256 + 0xE3]);
        const uint8_t* screen = m->displayedScreen();
        EXPECT_EQ(std::count(screen, screen + kScreenPixelBytes, 0), kScreenPixelBytes);
        EXPECT_EQ(std::count(screen + kScreenPixelBytes, screen + kScreenBytes, 0x38), 768);
        const uint8_t* bank2 = m->memory.store.page(2);
        EXPECT_EQ(std::count(bank2, bank2 + kPageSize, 0),
                  model == ModelPlus3 ? kPageSize - 1 : kPageSize);
        const uint8_t* bank4 = m->memory.store.page(4);
        EXPECT_EQ(std::count(bank4, bank4 + kPageSize, model == ModelPlus3 ? 0xE5 : 0), kPageSize);
        EXPECT_EQ(ReadKeyboard(m->keyboard, 0xBF, false), 0) << "ENTER is let go";
    }
}

// ---- Opening --------------------------------------------------------------------

// A program whose line 10 prints `text`: header and data block.
Bytes printProgram(const std::string& name, const std::string& text) {
    Bytes line = {0xF5, '"'}; // PRINT "
    line.insert(line.end(), text.begin(), text.end());
    line.push_back('"'), line.push_back(0x0D);
    Bytes program = {0x00, 10};
    putWord(program, uint32_t(line.size()));
    append(program, line);
    Bytes tap = tapHeader(0, name, uint16_t(program.size()), 10, uint16_t(program.size()));
    append(tap, tapBlock(0xFF, program));
    return tap;
}

// The TAP blocks of `tap` as standard-speed TZX blocks.
TzxFile tzxOf(const Bytes& tap) {
    TzxFile f;
    for (size_t at = 0; at + 2 <= tap.size();) {
        const size_t n = tap[at] | tap[at + 1] << 8;
        f.standard(Bytes(tap.begin() + at + 2, tap.begin() + at + 2 + n), 1000);
        at += 2 + n;
    }
    return f;
}

// A machine with the shared file state and a host whose keys and browser
// the test holds.
struct Opening {
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();
    Settings settings;
    FileState files;
    Host host;

    uint32_t keys = 0;
    // The browser: every list it was shown, and how the user leaves it.
    struct Shown {
        TapeBrowserList list;
        bool withCancel;
        bool playing;
    };
    std::vector<Shown> shown;
    int answer = -2;   // the entry chosen; -2 the preselected one
    int boxAfter = -1; // the "playing" box as left: -1 untouched, else 0 or 1
    std::vector<std::string> titles;

    explicit Opening(MachineModel live, MachineModel configured) {
        m->iZXModel = live;
        m->bSlowMemory = true;
        StartMachine(*m);
        FillStartupScreen(*m);
        m->iZXModel = configured;
        settings.bBrowseTapes = 0;
        files.currentFileName = "/somewhere/file.tap";
        host.context = this;
        host.heldModifierKeys = [](void* c) { return static_cast<Opening*>(c)->keys; };
        host.refreshTitle = [](void* c, std::string_view name) {
            static_cast<Opening*>(c)->titles.emplace_back(name);
        };
        host.browseTape = [](void* c, const TapeBrowserList& list, bool withCancel, bool& playing) {
            Opening& o = *static_cast<Opening*>(c);
            o.shown.push_back({list, withCancel, playing});
            if (o.boxAfter >= 0) playing = o.boxAfter != 0;
            return o.answer == -2 ? int(list.preselected) : o.answer;
        };
    }
    explicit Opening(MachineModel model) : Opening(model, model) {}

    AutoLoadContext context() { return {*m, host, settings, files}; }
    void tapeOpened(const Bytes& tap) {
        InsertTapFile(*m, tap);
        auto c = context();
        AutoLoadTape(c, true);
    }
    void tzxOpened(const Bytes& tzx) {
        InsertTzxFile(*m, tzx);
        auto c = context();
        AutoLoadTzx(c);
    }
    void diskOpened(const Bytes& image) {
        files.diskImage.bytes.assign(image.size() + kBufferSlack, 0);
        std::memcpy(files.diskImage.bytes.data(), image.data(), image.size());
        files.diskImage.length = image.size();
        files.diskLoaded = true;
        auto c = context();
        AutoBootDisk(c);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) RunFrame(*m), TzxPlayerFrameEnd(*m);
    }
    std::string screen() const { return ScreenTextBlock(*m); }
    bool shows(const std::string& text) const { return screen().find(text) != std::string::npos; }
    // Runs until `text` is on the screen; false when it never comes.
    bool runUntilShown(const std::string& text, int maxFrames) {
        for (int frame = 0; frame < maxFrames; frame += 10) {
            if (shows(text)) return true;
            frames(10);
        }
        return shows(text);
    }
};

// Everything an open that only inserts must leave alone.
struct MachineImage {
    MachineModel model;
    Z80State cpu;
    Bytes ram;
    PortLatches ports;

    explicit MachineImage(const MachineState& m)
        : model(m.model), cpu(m.cpu),
          ram(m.memory.store.page(0), m.memory.store.page(0) + 8 * kPageSize), ports(m.ports) {}
    void expectSame(const MachineState& m) const {
        EXPECT_EQ(m.model, model);
        EXPECT_EQ(m.cpu.PC, cpu.PC);
        EXPECT_EQ(m.cpu.SP, cpu.SP);
        EXPECT_EQ(m.cpu.AF, cpu.AF);
        EXPECT_EQ(m.cpu.tstate, cpu.tstate);
        EXPECT_EQ(m.ports.ula, ports.ula);
        EXPECT_EQ(m.ports.paging128, ports.paging128);
        EXPECT_TRUE(ram == Bytes(m.memory.store.page(0), m.memory.store.page(0) + 8 * kPageSize))
            << "RAM changed";
    }
};

TEST(AutoLoad, TapLoadsThroughTheTrapsOnEveryModel) {
    const Bytes hello = readCorpus("software/hello_tap_00.tap");
    ASSERT_FALSE(hello.empty());
    for (MachineModel model : kModels) {
        SCOPED_TRACE(modelName(model));
        // Opened on another model: the configured one takes over.
        Opening o(model == Model48K ? ModelPlus3 : Model48K, model);
        o.tapeOpened(hello);
        EXPECT_EQ(o.m->model, model);
        EXPECT_TRUE(RomTrapsInstalled(*o.m));
        EXPECT_EQ(o.titles, std::vector<std::string>{"/somewhere/file.tap"});
        EXPECT_TRUE(o.shown.empty());
        EXPECT_TRUE(o.runUntilShown("HELLO WORLD", 1500)) << o.screen();
        EXPECT_FALSE(o.shows("Tape loading error")) << o.screen();
    }
}

TEST(AutoLoad, TapeKeepsTheLiveModelWhenAsked) {
    Opening o(Model128, Model48K);
    InsertTapFile(*o.m, readCorpus("software/hello_tap_00.tap"));
    auto c = o.context();
    AutoLoadTape(c, false);
    EXPECT_EQ(o.m->model, Model128);
    EXPECT_TRUE(o.runUntilShown("HELLO WORLD", 1500)) << o.screen();
}

TEST(AutoLoad, TzxLoadsThroughTheSignalOnEveryModel) {
    const Bytes hello = readCorpus("software/hello_tzx_00.tzx");
    ASSERT_FALSE(hello.empty());
    for (MachineModel model : kModels) {
        SCOPED_TRACE(modelName(model));
        Opening o(model == Model48K ? ModelPlus2 : Model48K, model);
        o.tzxOpened(hello);
        EXPECT_EQ(o.m->model, model);
        EXPECT_FALSE(RomTrapsInstalled(*o.m));
        EXPECT_TRUE(o.m->tape.player.playing);
        EXPECT_EQ(o.m->tape.player.pendingPause, kTzxStartDelay);
        // The whole tape plays in 43 seconds.
        EXPECT_TRUE(o.runUntilShown("HELLO WORLD", 2800)) << o.screen();
        EXPECT_FALSE(o.shows("Tape loading error")) << o.screen();
        EXPECT_EQ(o.m->tape.tap.position, 0u) << "the traps read the TAP deck";
    }
}

TEST(AutoLoad, OpeningATapeEjectsDriveA) {
    Opening o(ModelPlus3);
    o.files.diskImage.bytes.assign(100 + kBufferSlack, 0xAA);
    o.files.diskImage.length = 100;
    o.files.diskLoaded = true;
    AttachMemoryImage(o.m->diskState, 0, o.files.diskImage.image());
    o.tapeOpened(readCorpus("software/hello_tap_00.tap"));
    EXPECT_TRUE(DiskImageBytes(o.m->diskState, 0).empty());
    EXPECT_EQ(o.files.diskImage.length, 64u);
    EXPECT_FALSE(o.files.diskLoaded);
}

TEST(AutoLoad, ShiftOnlyInserts) {
    const Bytes tap = readCorpus("software/hello_tap_00.tap");
    const Bytes tzx = readCorpus("software/hello_tzx_00.tzx");
    const Bytes disk = ReadFile(corpusPath("software/msnampac_a358e68.dsk"));
    for (uint32_t shift : {uint32_t(ModLeftShift), uint32_t(ModRightShift)}) {
        {
            SCOPED_TRACE("TAP");
            Opening o(Model48K, ModelPlus3);
            o.frames(100);
            SetRomTraps(*o.m, false);
            const MachineImage before(*o.m);
            o.keys = shift;
            o.tapeOpened(tap);
            before.expectSame(*o.m);
            EXPECT_TRUE(RomTrapsInstalled(*o.m));
            EXPECT_EQ(o.m->tape.tap.position, 0u);
            EXPECT_EQ(o.titles.size(), 1u);
        }
        {
            SCOPED_TRACE("TZX");
            Opening o(Model48K, ModelPlus3);
            o.frames(100);
            const MachineImage before(*o.m);
            o.keys = shift;
            o.tzxOpened(tzx);
            before.expectSame(*o.m);
            EXPECT_FALSE(RomTrapsInstalled(*o.m));
            EXPECT_FALSE(o.m->tape.player.playing);
        }
        {
            SCOPED_TRACE("disk");
            Opening o(Model48K);
            o.frames(100);
            const MachineImage before(*o.m);
            o.keys = shift | ModCtrl;
            o.diskOpened(disk);
            before.expectSame(*o.m);
            EXPECT_EQ(DiskImageBytes(o.m->diskState, 0).data(), o.files.diskImage.bytes.data());
            EXPECT_TRUE(o.shown.empty());
        }
    }
}

TEST(AutoLoad, CtrlOrTheSettingShowsTheBrowserFirst) {
    Bytes tap = printProgram("ONE", "FIRST FILE");
    append(tap, printProgram("TWO", "SECOND FILE"));
    struct Case {
        uint32_t keys;
        int browseSetting;
        bool serviceSet;
        bool shown;
    };
    const Case cases[] = {
        {ModCtrl, 0, true, true},
        {0, 1, true, true},
        {0, 0, true, false},
        {0, 1, false, false}, // no browser to show: OK on the first entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("keys " + std::to_string(c.keys) + ", bBrowseTapes " +
                     std::to_string(c.browseSetting) + (c.serviceSet ? "" : ", no service"));
        Opening o(Model48K);
        o.settings.bBrowseTapes = c.browseSetting;
        if (!c.serviceSet) o.host.browseTape = nullptr;
        o.keys = c.keys;
        o.answer = 1;
        o.tapeOpened(tap);
        ASSERT_EQ(o.shown.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_FALSE(o.shown[0].withCancel);
            EXPECT_EQ(o.shown[0].list.preselected, 0u);
            ASSERT_EQ(o.shown[0].list.entries.size(), 2u);
            EXPECT_EQ(o.m->tape.tap.position, o.shown[0].list.entries[1].offset);
        }
        const char* loaded = c.shown ? "SECOND FILE" : "FIRST FILE";
        EXPECT_TRUE(o.runUntilShown(loaded, 600)) << o.screen();
        EXPECT_FALSE(o.shows(c.shown ? "FIRST FILE" : "SECOND FILE")) << o.screen();
    }
}

TEST(AutoLoad, TzxBrowserPlacesTheTapeAndItsBoxStartsIt) {
    Bytes tap = printProgram("ONE", "FIRST FILE");
    append(tap, printProgram("TWO", "SECOND FILE"));
    const Bytes tzx = tzxOf(tap).bytes;
    for (int box : {1, 0}) {
        SCOPED_TRACE(box ? "left ticked" : "unticked");
        Opening o(Model48K);
        o.keys = ModCtrl;
        o.answer = 1;
        o.boxAfter = box;
        o.tzxOpened(tzx);
        ASSERT_EQ(o.shown.size(), 1u);
        EXPECT_TRUE(o.shown[0].list.tzx);
        EXPECT_TRUE(o.shown[0].playing) << "the box starts ticked";
        ASSERT_EQ(o.shown[0].list.entries.size(), 2u);
        EXPECT_EQ(o.m->tape.tzx.position, o.shown[0].list.entries[1].offset);
        EXPECT_EQ(o.m->tape.player.playing, box == 1);
        if (box) {
            EXPECT_TRUE(o.runUntilShown("SECOND FILE", 800)) << o.screen();
            EXPECT_FALSE(o.shows("FIRST FILE"));
        } else {
            o.frames(300);
            EXPECT_EQ(o.m->tape.tzx.position, o.shown[0].list.entries[1].offset);
        }
    }
}

TEST(AutoLoad, DiskBootsOnThePlus3WhateverTheModel) {
    const Bytes disk = ReadFile(corpusPath("software/msnampac_a358e68.dsk"));
    ASSERT_EQ(disk.size(), 194816u);
    Opening o(Model48K);
    o.files.currentFileName = "/somewhere/msnampac.dsk";
    InsertTapFile(*o.m, printProgram("ONE", "FIRST FILE"));
    o.diskOpened(disk);
    EXPECT_EQ(o.m->model, ModelPlus3);
    EXPECT_EQ(o.m->iZXModel, Model48K) << "the configured model stays";
    EXPECT_EQ(o.titles, std::vector<std::string>{"/somewhere/msnampac.dsk"});
    EXPECT_TRUE(IsDefaultTape(o.m->tape.tap));
    EXPECT_FALSE(o.m->tape.tapeLoaded);
    EXPECT_TRUE(o.files.diskLoaded);
    // The game's menu, in its own colours.
    const uint8_t* attributes = o.m->displayedScreen() + kScreenPixelBytes;
    auto menu = [&] {
        return attributes[4 * 32 + 12] == 0x46 && attributes[8 * 32 + 12] == 0x47 &&
               attributes[19 * 32 + 12] == 0x42 && attributes[23 * 32 + 12] == 0x43;
    };
    int frame = 0;
    for (; frame < 2500 && !menu(); frame += 10) o.frames(10);
    EXPECT_TRUE(menu()) << "the game never showed its menu";
}

TEST(AutoLoad, ADiskThatCannotBootFallsBackToTheDefaultTape) {
    Opening o(Model128);
    o.diskOpened(MakeDsk(40, 1)); // sectors of patterns, no boot sector
    EXPECT_TRUE(o.runUntilShown("DISK CAN'T BOOT / NO TAPE LOADED", 1500)) << o.screen();
}

// ---- The browse command ---------------------------------------------------------

TEST(BrowseTape, PreselectsTheFirstFileAtOrBeyondThePosition) {
    Bytes tap = printProgram("ONE", "1");
    append(tap, printProgram("TWO", "2"));
    append(tap, tapBlock(0xFF, {1, 2, 3}));
    Opening o(Model48K);
    InsertTapFile(*o.m, tap);
    const TapeBrowserList list = BuildTapList(o.m->tape.tap);
    ASSERT_EQ(list.entries.size(), 3u);
    struct Case {
        uint32_t position;
        size_t preselected;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{list.entries[1].offset, 1},
                          Case{list.entries[2].offset + 1, 0}}) {
        SCOPED_TRACE(c.position);
        o.m->tape.tap.position = c.position;
        o.answer = -1; // cancelled
        auto ctx = o.context();
        EXPECT_LT(BrowseTape(ctx, true), 0);
        ASSERT_FALSE(o.shown.empty());
        EXPECT_TRUE(o.shown.back().withCancel);
        EXPECT_EQ(o.shown.back().list.preselected, c.preselected);
        EXPECT_EQ(o.m->tape.tap.position, c.position) << "a cancel changes nothing";
    }
}

TEST(BrowseTape, AChoiceMovesTheTape) {
    Bytes tap = printProgram("ONE", "FIRST FILE");
    append(tap, printProgram("TWO", "SECOND FILE"));
    {
        SCOPED_TRACE("TAP");
        Opening o(Model48K);
        InsertTapFile(*o.m, tap);
        o.m->tape.tap.remaining = 5;
        o.answer = 1;
        auto c = o.context();
        const int chosen = BrowseTape(c, true);
        EXPECT_EQ(chosen, int(o.shown.at(0).list.entries[1].offset));
        EXPECT_FALSE(o.shown[0].list.tzx);
        EXPECT_EQ(o.m->tape.tap.position, uint32_t(chosen));
        EXPECT_EQ(o.m->tape.tap.remaining, 0u);
        // The block chosen is the one LOAD "" finds next.
        o.frames(100);
        std::vector<KeyChord> chords;
        std::string error;
        ASSERT_TRUE(ParseKeys("j\"\"\n", chords, error));
        TypeKeys(*o.m, chords);
        EXPECT_TRUE(o.runUntilShown("SECOND FILE", 300)) << o.screen();
    }
    {
        SCOPED_TRACE("TZX");
        Opening o(Model48K);
        InsertTzxFile(*o.m, tzxOf(tap).bytes);
        o.m->tape.player.state = 5, o.m->tape.player.level = 1, o.m->tape.player.edgeTime = 99;
        o.answer = 1;
        o.boxAfter = 1;
        auto c = o.context();
        const int chosen = BrowseTape(c, true);
        EXPECT_TRUE(o.shown.at(0).list.tzx);
        EXPECT_FALSE(o.shown[0].playing);
        EXPECT_EQ(chosen, int(o.shown[0].list.entries[1].offset));
        EXPECT_EQ(o.m->tape.tzx.position, uint32_t(chosen));
        EXPECT_EQ(o.m->tape.player.state, 0);
        EXPECT_EQ(o.m->tape.player.level, 0);
        EXPECT_EQ(o.m->tape.player.edgeTime, 0);
        EXPECT_TRUE(o.m->tape.player.playing);
    }
}

TEST(BrowseTape, DoesNothingWhileATrapLoadRuns) {
    Opening o(Model48K);
    InsertTapFile(*o.m, printProgram("ONE", "1"));
    o.m->tape.tapeBusy = true;
    auto c = o.context();
    EXPECT_LT(BrowseTape(c, true), 0);
    EXPECT_TRUE(o.shown.empty());
}

// ---- The lists -----------------------------------------------------------------

struct Entry {
    uint8_t type;
    std::string name;
    uint32_t size;
    uint32_t offset;
    uint16_t baud = 0;
    std::string info = "";
};

void expectEntries(const TapeBrowserList& list, const std::vector<Entry>& want) {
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
    Bytes program = tapHeader(0, "hello", 300, 10, 300);
    append(program, tapBlock(0xFF, Bytes(300, 1)));
    const uint32_t afterProgram = uint32_t(program.size());
    Bytes withHeadless = program;
    append(withHeadless, Bytes{0, 0}); // an empty block
    append(withHeadless, tapBlock(0xFF, Bytes(40, 2)));

    Bytes oddName = tapHeader(3, "", 6912, 16384, 32768);
    const uint8_t name[10] = {'A', 0x7F, 'b', 0x1F, '{', 'z', ' ', 0, ' ', 0};
    std::memcpy(oddName.data() + 4, name, 10);
    Bytes blankName = tapHeader(1, "", 5, 0, 0);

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
        f.standard(body(tapHeader(0, "game", 500, 0, 500)));
        f.standard(body(tapBlock(0xFF, Bytes(500))));
        f.text("Level \x82t\xE9\r2"); // code page 437, with a line break
        const uint32_t turbo = uint32_t(f.bytes.size());
        f.turbo({.zero = 600, .one = 1200}, Bytes(1000));
        const uint32_t pure = uint32_t(f.bytes.size());
        f.pureData(0, 0, 8, 0, Bytes(7));
        const uint32_t direct = uint32_t(f.bytes.size());
        f.direct(79, 8, 0, Bytes(30));
        const uint32_t headerless = uint32_t(f.bytes.size());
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
        f.raw({0x21, 5, 'P', 'a', 'r', 't', '1'});
        f.standard(body(tapHeader(3, "a", 100, 0, 0)));
        f.standard(body(tapBlock(0xFF, Bytes(100))));
        f.standard(body(tapBlock(0xFF, Bytes(50))));
        f.raw({0x22});
        const uint32_t after = uint32_t(f.bytes.size());
        f.turbo({.zero = 500, .one = 500}, Bytes(20));
        cases.push_back(
            {"a group",
             f,
             {{5, "GROUP", 19 + 102 + 52, 10, 1350, "Part1"}, {4, "HEADERLESS", 20, after, 3450}}});
    }
    {
        // Speeds mixed in a group: (first + next) / 2 each time.
        TzxFile f;
        f.raw({0x21, 0});
        f.turbo({.zero = 600, .one = 1200}, Bytes(10)); // 1900
        f.standard(body(tapBlock(0xFF, Bytes(8))));     // 1350, mixed: 1625
        f.pureData(300, 300, 8, 0, Bytes(4));           // 5800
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
