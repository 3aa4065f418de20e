// The rules behind the dialogs: Save As names, pokes, tips, the contention
// timing, the model, window size and joystick lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "files/file_door.h"
#include "machine/contention.h"
#include "machine/reset.h"
#include "shell/dialogs/contention_timing.h"
#include "shell/dialogs/file_dialog_rules.h"
#include "shell/dialogs/model_list.h"
#include "shell/dialogs/options_display_page.h"
#include "shell/dialogs/options_joystick_page.h"
#include "shell/dialogs/poke_list.h"
#include "shell/dialogs/tips.h"

namespace quib {
namespace {

// Two disks handed to the Save As rules; as the cases below show, index 4 proposes a .cpd name
// with the first and a .dsk name with the second.
const std::vector<uint8_t> kNormDisk = {'N', 'O', 'R', 'M', 0, 0, 0, 0, 40};
const std::vector<uint8_t> kDskDisk = {'M', 'V', ' ', '-'};

TEST(SaveAsName, FollowsTheFilterIndexAndTheCurrentFile) {
    // One row per case: the current file name, the 1-based Save As filter index, the inserted disk
    // and the name expected back.
    struct Case {
        const char* current;
        int index;
        const std::vector<uint8_t>* disk;
        const char* proposed;
    };
    // The proposal keeps the path and stem and replaces or appends the extension for the index, so
    // index 3 turns /home/u/games/game.tap into /home/u/games/game.z80; an empty name starts from
    // ZX Spectrum File.
    const Case cases[] = {
        {"game.zxs", 2, &kDskDisk, "game.sna"},
        {"game.zxs", 1, &kDskDisk, "game.zxs"},
        {"/home/u/games/game.tap", 3, &kDskDisk, "/home/u/games/game.z80"},
        {"game.zxs", 4, &kNormDisk, "game.cpd"},
        {"game.zxs", 4, &kDskDisk, "game.dsk"},
        {"game.zxs", 5, &kDskDisk, "game.tap"},
        {"", 1, &kDskDisk, "ZX Spectrum File.zxs"},
        {"", 2, &kDskDisk, "ZX Spectrum File.sna"},
        {"game", 3, &kDskDisk, "game.z80"},               // no dot: appended
        {"/a.dir/game", 5, &kDskDisk, "/a.dir/game.tap"}, // a dot in a folder does not count
        {".profile", 2, &kDskDisk, ".profile.sna"},       // nor a leading dot
        {"game.zxs", 9, &kDskDisk, "game.zxs"},           // unknown index: the container
        {"game.zxs", 6, &kDskDisk, "game.szx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " index " + std::to_string(c.index));
        // The disk bytes matter here only at index 4, where they choose between .cpd and .dsk.
        EXPECT_EQ(ProposedSaveAsName(c.current, c.index, *c.disk), c.proposed);
    }
}

// OpenFilters has nine entries and SaveAsFilters six; Save As index n is SaveAsFilters()[n - 1],
// so the disk filter at index 4 is entry 3 with *.dsk;*.cpd.
TEST(SaveAsName, FiltersAreTheListedOnesInOrder) {
    ASSERT_EQ(OpenFilters().size(), 9u);
    // The description is compared exactly, padding spaces included, so changing its spacing fails
    // this test.
    EXPECT_EQ(OpenFilters()[3].description, "ZX Spectrum Tape Images         (*.tap)");
    EXPECT_EQ(OpenFilters()[3].pattern, "*.blk;*.tap;*.tzx");
    EXPECT_EQ(OpenFilters()[4].pattern, "*.cpd;*.dsk;*.p3d");
    ASSERT_EQ(SaveAsFilters().size(), 6u);
    EXPECT_EQ(SaveAsFilters()[0].description, "ZX Spectrum RIFF File");
    EXPECT_EQ(SaveAsFilters()[3].pattern, "*.dsk;*.cpd");
    // Later formats come after the listed ones, whose indexes stay.
    EXPECT_EQ(OpenFilters()[6].pattern, "*.szx");
    // Entries 6 to 8 sit after the first six, so code that stores an Open filter index still finds
    // the same filter.
    EXPECT_EQ(OpenFilters()[7].pattern, "*.rzx");
    EXPECT_EQ(OpenFilters()[8].pattern, "*.pzx;*.csw;*.wav");
    EXPECT_EQ(SaveAsFilters()[5].pattern, "*.szx");
}

// The dialogs offer what the file door opens: the first Open filter lists
// every extension the door knows, and every extension a filter lists or
// Save As gives is one the door takes for that filter's kind.
TEST(SaveAsName, FiltersAgreeWithTheFileDoor) {
    // Wrapping the pattern in semicolons makes each search match one whole extension: ;*.tz; would
    // not match inside ;*.tzx;.
    const std::string all = ";" + OpenFilters()[0].pattern + ";";
    for (const char* name : {"a.p3d", "a.dsk", "a.cpd", "a.tzx", "a.zxs", "a.slt", "a.scr", "a.zip",
                             "a.blk", "a.szx", "a.rzx", "a.pzx", "a.csw", "a.wav"}) {
        ASSERT_NE(FileTypeOf(name), FileType::None) << name;
        // name + 1 skips the leading a, so for a.p3d the search is for ;*.p3d;.
        EXPECT_NE(all.find(std::string(";*") + (name + 1) + ";"), std::string::npos) << name;
    }
    // The file type expected for each Save As index from 1 to 6, kept at position index - 1.
    const FileType saved[] = {FileType::Riff, FileType::Sna, FileType::Z80,
                              FileType::Disk, FileType::Tap, FileType::Szx};
    for (int index = 1; index <= 6; ++index) {
        SCOPED_TRACE(index);
        // Both disks are tried, so the .cpd and .dsk names from index 4 must both open as Disk.
        for (const auto* disk : {&kDskDisk, &kNormDisk})
            EXPECT_EQ(FileTypeOf("a" + SaveAsExtension(index, *disk)), saved[index - 1]);
        std::string pattern = SaveAsFilters()[size_t(index - 1)].pattern;
        // Splits the pattern at semicolons; find gives npos for the last piece and min clamps it
        // to the end. For *.dsk;*.cpd the pieces end at 5 and 11, and substr from at + 1 drops the
        // star to give .dsk and .cpd.
        for (size_t at = 0; at < pattern.size();) {
            const size_t end = std::min(pattern.find(';', at), pattern.size());
            EXPECT_EQ(FileTypeOf("a" + pattern.substr(at + 1, end - at - 1)), saved[index - 1])
                << pattern;
            at = end + 1;
        }
    }
}

// PokeAddress takes 16384 to 65535 and PokeValue 0 to 255; negative text and a number past 32 bits
// are refused by both.
TEST(Poke, NumbersAddressesAndValues) {
    struct Case {
        const char* text;
        bool addressOk;
        bool valueOk;
    };
    const Case cases[] = {
        {"16384", true, false},  {"65535", true, false},
        {"16383", false, false}, {"65536", false, false},
        {"255", false, true},    {"256", false, false},
        {"0", false, true},      {"", false, true}, // no number counts as 0
        {"-1", false, false},    {"99999999999", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PokeAddress(c.text).has_value(), c.addressOk);
        EXPECT_EQ(PokeValue(c.text).has_value(), c.valueOk);
    }
}

// AddPoke returns the row the poke lands in, or -1 when the list is full; an address already
// listed updates its own row.
TEST(Poke, AnAddressListedTwiceKeepsOneRowWithTheNewValue) {
    std::vector<Poke> pokes;
    EXPECT_EQ(AddPoke(pokes, {16384, 255}), 0);
    EXPECT_EQ(AddPoke(pokes, {16385, 1}), 1);
    EXPECT_EQ(AddPoke(pokes, {16384, 0}), 0);
    ASSERT_EQ(pokes.size(), 2u);
    EXPECT_EQ(pokes[0].value, 0);
    // Fills the list to kMaxPokes with new addresses from 20000 upward, after which a new address
    // is refused but a listed one still changes.
    for (uint16_t a = 0; pokes.size() < kMaxPokes; ++a) AddPoke(pokes, {uint16_t(20000 + a), 7});
    EXPECT_EQ(AddPoke(pokes, {30000, 1}), -1) << "a 21st address";
    EXPECT_EQ(AddPoke(pokes, {16384, 9}), 0) << "a listed one still changes";
}

// TipAfter wraps from 14 back to 1; FirstTip starts at 1 for a stored 0 or 99 and keeps 7;
// NextTipSetting keeps 5 when passed true and stores 0 when passed false.
TEST(Tips, WrapAndTheStartupSetting) {
    EXPECT_EQ(TipAfter(14), 1);
    EXPECT_EQ(TipAfter(1), 2);
    EXPECT_EQ(FirstTip(0), 1);
    EXPECT_EQ(FirstTip(7), 7);
    EXPECT_EQ(FirstTip(99), 1);
    EXPECT_EQ(NextTipSetting(5, true), 5);
    EXPECT_EQ(NextTipSetting(5, false), 0);
    EXPECT_STREQ(TipNumber(14).header, "When all else fails...");
}

// Both model fields are set before ResetMachine runs, and the caller gets sole ownership of the
// reset machine.
std::unique_ptr<MachineState> machine(MachineModel model) {
    auto m = std::make_unique<MachineState>();
    m->iZXModel = m->model = model;
    ResetMachine(*m);
    return m;
}

// The real 48K table (6,5,4,3,2,1,0,0 from T-state 14335) is not of the
// dialog's form, so its defaults keep the 48K's line events but build the
// dialog's own table.
TEST(ContentionTiming, DefaultsKeepTheLineEventsOfA48KSetUp) {
    auto m = machine(Model48K);
    // Copies taken before the call, because ApplyContentionTiming rewrites the table and the line
    // events in the same state.
    const ContentionTable own = m->contention;
    const FrameTiming timing = m->timing;
    ApplyContentionTiming(*m, {4, 132, 56, false});
    EXPECT_FALSE(m->contention == own);
    EXPECT_EQ(m->timing.firstLineEvent, timing.firstLineEvent);
    EXPECT_EQ(m->timing.lastLineEvent, timing.lastLineEvent);
}

TEST(ContentionTiming, ValuesShapeTheTableAndMoveTheLineEvents) {
    auto m = machine(Model128);
    // The first line event's line number; the table is indexed by T-state, so row below is that
    // line's first T-state.
    const uint32_t firstLine = m->timing.firstLineEvent / m->timing.lineLength;
    ApplyContentionTiming(*m, {10, 20, 0, true});
    EXPECT_EQ(m->timing.firstLineEvent, 14364u);
    EXPECT_EQ(m->timing.lastLineEvent, 58140u);
    const uint32_t row = firstLine * m->timing.lineLength;
    // With a start of 10 and an end of 20, T-states 10 to 19 of the line get the cycle 8 down to 1
    // and then 8 again; 9 and 20 lie outside and stay 0.
    const uint8_t expected[] = {8, 7, 6, 5, 4, 3, 2, 1, 8, 7};
    for (uint32_t c = 0; c < 10; ++c) EXPECT_EQ(m->contention[row + 10 + c], expected[c]) << c;
    EXPECT_EQ(m->contention[row + 9], 0);
    EXPECT_EQ(m->contention[row + 20], 0);
    // The delays cover 192 lines from firstLine: T-state 12 of the 192nd line still gets 6, the
    // third step from 10, and the line after gets 0.
    EXPECT_EQ(m->contention[row - m->timing.lineLength + 12], 0) << "above the screen";
    EXPECT_EQ(m->contention[(firstLine + 191) * m->timing.lineLength + 12], 6);
    EXPECT_EQ(m->contention[(firstLine + 192) * m->timing.lineLength + 12], 0);

    // On the Pentagon the same call, even with a nonzero range, leaves the first line event where
    // it was and the whole table zero.
    auto pentagon = machine(ModelPentagon);
    const FrameTiming before = pentagon->timing;
    ApplyContentionTiming(*pentagon, {0, 200, 100, true});
    EXPECT_EQ(pentagon->timing.firstLineEvent, before.firstLineEvent);
    EXPECT_TRUE(std::all_of(pentagon->contention.begin(), pentagon->contention.end(),
                            [](uint8_t d) { return d == 0; }));
}

// ListedModels gives six models, or seven with the Pentagon; OptionsModelEntry finds a model's
// place in that list and gives 3 for the Pentagon either way.
TEST(ModelList, SixOrSevenEntriesAndThePlus2SelectedInBoth) {
    EXPECT_EQ(ListedModels(false).size(), 6u);
    EXPECT_EQ(ListedModels(true).size(), 7u);
    for (bool withPentagon : {false, true}) {
        const int entry = OptionsModelEntry(ModelPlus2, withPentagon);
        ASSERT_GE(entry, 0);
        EXPECT_EQ(ListedModels(withPentagon)[size_t(entry)], ModelPlus2);
        EXPECT_EQ(OptionsModelEntry(ModelPentagon, withPentagon), 3);
    }
    // A model number with no entry gives -1.
    EXPECT_EQ(OptionsModelEntry(17, false), -1);
    EXPECT_EQ(DetailsModelEntry(ModelPentagon), 2) << "shown as the 128";
    EXPECT_EQ(DetailsModelEntry(ModelPlus3), 5);
}

// Four fixed sizes, plus a fifth entry naming the current size when it is none of them: User
// defined, or Full screen when the second flag is set.
TEST(WindowSizes, AFifthEntryForAnyOtherSize) {
    EXPECT_EQ(WindowSizeEntries({512, 384}, false, false).size(), 4);
    const QStringList user = WindowSizeEntries({300, 200}, false, false);
    ASSERT_EQ(user.size(), 5);
    EXPECT_EQ(user[4], QStringLiteral("[300x200] User defined"));
    EXPECT_EQ(WindowSizeEntries({1920, 1080}, true, false)[4],
              QStringLiteral("[1920x1080] Full screen"));
}

// With the border flag the fixed sizes are 320x240 doubled in width, height or both, so 512x384, a
// fixed size without the border, becomes the fifth, user defined entry.
TEST(WindowSizes, WithTheBorderTheSizesAreOfThePictureWithItsBorder) {
    const QStringList bordered = WindowSizeEntries({640, 480}, false, true);
    EXPECT_EQ(bordered, (QStringList{"[320x240] Normal size", "[640x240] Double width",
                                     "[320x480] Double height", "[640x480] Double size"}));
    EXPECT_EQ(WindowSizeEntries({512, 384}, false, true)[4],
              QStringLiteral("[512x384] User defined"));
}

// No drivers give one entry saying so; otherwise each joystick gets its listed name, or Joystick
// and its 1-based number when the name is empty or missing.
TEST(JoystickList, NamesFallBackToNumbers) {
    EXPECT_EQ(JoystickEntries(0, {}), QStringList{QStringLiteral("No joystick driver")});
    EXPECT_EQ(JoystickEntries(3, {"Pad", ""}),
              (QStringList{QStringLiteral("Pad"), QStringLiteral("Joystick 2"),
                           QStringLiteral("Joystick 3")}));
}

} // namespace
} // namespace quib
