// What an open does with a tape or disk: the auto-load on every model, the
// modifier keys of the open, the browser first, and the browse command.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "disk/disk_image.h"
#include "files/open_media.h"
#include "run/start_machine.h"
#include "tape/auto_load.h"
#include "tests/disk/disk_fixture.h"
#include "tests/tape/tape_fixture.h"

namespace quib::test {
namespace {

// The seven models each every-model test loops over; each test opens from a different live model,
// so a switch to the configured one is visible.
constexpr MachineModel kModels[] = {Model48K,   ModelPlus,   Model128,  ModelPentagon,
                                    ModelPlus2, ModelPlus2A, ModelPlus3};

std::string modelName(MachineModel model) {
    return ModelName(model);
}

// A program whose line 10 prints `text`: header and data block.
Bytes printProgram(const std::string& name, const std::string& text) {
    Bytes line = {0xF5, '"'}; // PRINT "
    line.insert(line.end(), text.begin(), text.end());
    // The closing quote and 0x0D end the BASIC line body.
    line.push_back('"'), line.push_back(0x0D);
    // Line number 10 stored high byte first, as BASIC keeps it; putWord then adds the body's
    // length before the body itself.
    Bytes program = {0x00, 10};
    putWord(program, uint32_t(line.size()));
    append(program, line);
    // A program header for a block of exactly the program's size, followed by the program as a
    // 0xFF-flagged block.
    Bytes tap = tapHeader(0, name, uint16_t(program.size()), 10, uint16_t(program.size()));
    append(tap, tapBlock(0xFF, program));
    return tap;
}

// The TAP blocks of `tap` as standard-speed TZX blocks.
TzxFile tzxOf(const Bytes& tap) {
    TzxFile f;
    // Each TAP record is a two-byte length and then that many bytes; the walk ends once fewer than
    // two bytes are left.
    for (size_t at = 0; at + 2 <= tap.size();) {
        // Little-endian length: a prefix of 0x13 0x00 gives 19.
        const size_t n = tap[at] | tap[at + 1] << 8;
        // Only the record's bytes, without the length prefix, become one standard block.
        f.standard(Bytes(tap.begin() + at + 2, tap.begin() + at + 2 + n), 1000);
        at += 2 + n;
    }
    return f;
}

// A machine with the shared file state and a host whose keys and browser
// the test holds.
struct Opening {
    // context() hands out a reference to this machine, so every call in a test sees the same
    // state.
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();
    Settings settings;
    FileState files;
    Host host;

    // Modifier keys held during the open, handed to the open through run().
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
    // Every name passed to refreshTitle, in order, so a test can see that an open retitled exactly
    // once.
    std::vector<std::string> titles;

    OpenRun run() const { return OpenRun{keys}; }

    // Boots on the live model, then only records the configured one; the machine keeps running
    // `live` until an open switches it, which tests read through m->model.
    explicit Opening(MachineModel live, MachineModel configured) {
        m->iZXModel = live;
        m->bSlowMemory = true;
        StartMachine(*m);
        FillStartupScreen(*m);
        m->iZXModel = configured;
        // Off, so the browser appears only when a test sets the setting or holds Ctrl.
        settings.bBrowseTapes = 0;
        // The name the title refresh is expected to report after an open.
        files.currentFileName = "/somewhere/file.tap";
        host.context = this;
        host.refreshTitle = [](void* c, std::string_view name) {
            static_cast<Opening*>(c)->titles.emplace_back(name);
        };
        // Records the list, the cancel flag and the box state as the open passed them, before any
        // change the test asks for.
        host.browseTape = [](void* c, const TapeBrowserList& list, bool withCancel, bool& playing) {
            Opening& o = *static_cast<Opening*>(c);
            o.shown.push_back({list, withCancel, playing});
            // `playing` is in/out: it is written only when the test chose a box state, else it
            // stays as the open set it.
            if (o.boxAfter >= 0) playing = o.boxAfter != 0;
            // With -2 the user takes the preselected entry; tests pass -1 to act as a cancel.
            return o.answer == -2 ? int(list.preselected) : o.answer;
        };
    }
    explicit Opening(MachineModel model) : Opening(model, model) {}

    // A fresh context per call, built from references to this fixture's members.
    FileContext context() { return {*m, host, settings, files, {}}; }
    // Passing true lets the configured model replace the live one; the test with false shows the
    // live model kept.
    void tapeOpened(const Bytes& tap) {
        InsertTapFile(*m, tap);
        auto c = context();
        OpenRun r = run();
        AutoLoadTape(c, r, true);
    }
    void tzxOpened(const Bytes& tzx) {
        InsertTzxFile(*m, tzx);
        auto c = context();
        OpenRun r = run();
        AutoLoadTzx(c, r);
    }
    // The image goes into the file state first; AutoBootDisk is what attaches it, since the shift
    // test finds drive 0 pointing at these same bytes.
    void diskOpened(const Bytes& image) {
        files.diskImage.bytes = PaddedBytes::CopyOf(image);
        files.diskLoaded = true;
        auto c = context();
        OpenRun r = run();
        AutoBootDisk(c, r);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) RunMachineFrame(*m);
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

    // The eight pages from page 0 are copied as one contiguous run.
    explicit MachineImage(const MachineState& m)
        : model(m.model), cpu(m.cpu),
          ram(m.memory.store.page(0), m.memory.store.page(0) + 8 * kPageSize), ports(m.ports) {}
    // An equal tstate also shows that not one frame was run by the open.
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
        // A TAP loads through the ROM traps, which the open installs.
        EXPECT_TRUE(RomTrapsInstalled(*o.m));
        EXPECT_EQ(o.titles, std::vector<std::string>{"/somewhere/file.tap"});
        // No browser: the setting is off and no Ctrl is held.
        EXPECT_TRUE(o.shown.empty());
        EXPECT_TRUE(o.runUntilShown("HELLO WORLD", 1500)) << o.screen();
        EXPECT_FALSE(o.shows("Tape loading error")) << o.screen();
    }
}

TEST(AutoLoad, TapeKeepsTheLiveModelWhenAsked) {
    Opening o(Model128, Model48K);
    InsertTapFile(*o.m, readCorpus("software/hello_tap_00.tap"));
    auto c = o.context();
    OpenRun r = o.run();
    // False keeps the running 128 although 48K is configured.
    AutoLoadTape(c, r, false);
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
        // A TZX plays as a signal, so the open leaves the traps out and starts the player.
        EXPECT_FALSE(RomTrapsInstalled(*o.m));
        EXPECT_TRUE(o.m->tape.player.playing);
        EXPECT_EQ(o.m->tape.player.pendingPause, kTzxStartDelay);
        // The whole tape plays in 43 seconds.
        EXPECT_TRUE(o.runUntilShown("HELLO WORLD", 2800)) << o.screen();
        EXPECT_FALSE(o.shows("Tape loading error")) << o.screen();
        // The TAP deck never moved, so the load came from the signal.
        EXPECT_EQ(o.m->tape.tap.position, 0u) << "the traps read the TAP deck";
    }
}

TEST(AutoLoad, OpeningATapeEjectsDriveA) {
    Opening o(ModelPlus3);
    o.files.diskImage.bytes = PaddedBytes(100, 0xAA);
    o.files.diskLoaded = true;
    // Drive 0 holds a 100-byte image before the tape opens.
    AttachMemoryImage(o.m->diskState, 0, o.files.diskImage.image());
    o.tapeOpened(readCorpus("software/hello_tap_00.tap"));
    EXPECT_TRUE(DiskImageBytes(o.m->diskState, 0).empty());
    // The held image is left at 64 bytes and marked unloaded.
    EXPECT_EQ(o.files.diskImage.bytes.size(), 64u);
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
            // Traps off first, so the check after the open proves the open installed them.
            SetRomTraps(*o.m, false);
            // Taken after 100 frames so the open must not run another frame or touch RAM.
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
            // The disk case holds Ctrl with Shift, and still no browser appears.
            o.keys = shift | ModCtrl;
            o.diskOpened(disk);
            before.expectSame(*o.m);
            // Drive 0 shares the file state's buffer rather than holding a copy.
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
        // Without the browse service the open goes on as if the first entry were accepted.
        if (!c.serviceSet) o.host.browseTape = nullptr;
        o.keys = c.keys;
        // Entry 1 is the second program, so its text on screen proves the choice took effect.
        o.answer = 1;
        o.tapeOpened(tap);
        ASSERT_EQ(o.shown.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            // The browser shown by an open offers no cancel.
            EXPECT_FALSE(o.shown[0].withCancel);
            EXPECT_EQ(o.shown[0].list.preselected, 0u);
            ASSERT_EQ(o.shown[0].list.entries.size(), 2u);
            // The TAP deck waits at the chosen entry's offset.
            EXPECT_EQ(o.m->tape.tap.position, o.shown[0].list.entries[1].offset);
        }
        const char* loaded = c.shown ? "SECOND FILE" : "FIRST FILE";
        EXPECT_TRUE(o.runUntilShown(loaded, 600)) << o.screen();
        // The other program must never appear.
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
        // The box arrives ticked; boxAfter decides how the user leaves it.
        EXPECT_TRUE(o.shown[0].playing) << "the box starts ticked";
        ASSERT_EQ(o.shown[0].list.entries.size(), 2u);
        EXPECT_EQ(o.m->tape.tzx.position, o.shown[0].list.entries[1].offset);
        // Only a box left ticked starts the player.
        EXPECT_EQ(o.m->tape.player.playing, box == 1);
        if (box) {
            EXPECT_TRUE(o.runUntilShown("SECOND FILE", 800)) << o.screen();
            EXPECT_FALSE(o.shows("FIRST FILE"));
        } else {
            o.frames(300);
            // Unticked, 300 frames later the tape has not moved from the chosen entry.
            EXPECT_EQ(o.m->tape.tzx.position, o.shown[0].list.entries[1].offset);
        }
    }
}

TEST(AutoLoad, DiskBootsOnThePlus3WhateverTheModel) {
    const Bytes disk = ReadFile(corpusPath("software/msnampac_a358e68.dsk"));
    // Guards against a changed corpus file before booting it.
    ASSERT_EQ(disk.size(), 194816u);
    Opening o(Model48K);
    o.files.currentFileName = "/somewhere/msnampac.dsk";
    // A tape already inserted, which the disk open must replace with the default tape.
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
    // Attribute bytes at column 12 of rows 4, 8, 19 and 23; row 19 reads offset 19 * 32 + 12 =
    // 620.
    auto menu = [&] {
        return attributes[4 * 32 + 12] == 0x46 && attributes[8 * 32 + 12] == 0x47 &&
               attributes[19 * 32 + 12] == 0x42 && attributes[23 * 32 + 12] == 0x43;
    };
    int frame = 0;
    // Polls every 10 frames, for up to 2500 frames.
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
    // A headerless block after two programs; the five blocks make three entries.
    append(tap, tapBlock(0xFF, {1, 2, 3}));
    Opening o(Model48K);
    InsertTapFile(*o.m, tap);
    const TapeBrowserList list = BuildTapList(o.m->tape.tap);
    ASSERT_EQ(list.entries.size(), 3u);
    struct Case {
        uint32_t position;
        size_t preselected;
    };
    // Position 1 lies inside the first entry, so the next one is preselected; past the last
    // entry's offset the choice wraps to entry 0.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{list.entries[1].offset, 1},
                          Case{list.entries[2].offset + 1, 0}}) {
        SCOPED_TRACE(c.position);
        o.m->tape.tap.position = c.position;
        // BrowseTape returns a negative value on a cancel.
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
        // A partly read block, which a choice must clear.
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
        // J then two quotes and Enter types LOAD "" on the 48K keyboard.
        ASSERT_TRUE(ParseKeys("j\"\"\n", chords, error));
        TypeKeys(*o.m, chords);
        EXPECT_TRUE(o.runUntilShown("SECOND FILE", 300)) << o.screen();
    }
    {
        SCOPED_TRACE("TZX");
        Opening o(Model48K);
        InsertTzxFile(*o.m, tzxOf(tap).bytes);
        // Mid-signal player state, which a choice resets to zero.
        o.m->tape.player.state = 5, o.m->tape.player.level = 1, o.m->tape.player.edgeTime = 99;
        o.answer = 1;
        o.boxAfter = 1;
        auto c = o.context();
        const int chosen = BrowseTape(c, true);
        EXPECT_TRUE(o.shown.at(0).list.tzx);
        // The browse command shows the box unticked while the tape is stopped; leaving it ticked
        // starts play.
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
    // A trap load in progress makes BrowseTape return negative without showing anything.
    o.m->tape.tapeBusy = true;
    auto c = o.context();
    EXPECT_LT(BrowseTape(c, true), 0);
    EXPECT_TRUE(o.shown.empty());
}

} // namespace
} // namespace quib::test
