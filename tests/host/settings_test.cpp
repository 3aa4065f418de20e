/*
 * Tests LoadSettings and SaveSettings against a registry-export style text file in a scratch
 * folder found through QUIB_CONFIG_DIR. kFields lists each setting with its default and whether a
 * save writes it. The tests build input with HexLine and LE32 and run a load, change and save
 * cycle through HeadlessHost. They then check the result with LoadRegistryFile and
 * FindRegistryValue, or by loading again. Covered are defaults, round trips by name, value length
 * rules, saving turned off, repair of the recent list, keeping lines that are not understood,
 * damaged, oversized or unreadable files, and a Host with no store.
 */
#include "host/settings.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

#include "platform/headless_host.h"
#include "tests/host/temp_dir.h"

namespace quib {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::ScopedEnv;
using test::TempDir;
using test::WriteText;

// One row per setting. get and set are function pointers made from captureless lambdas, so the
// table can be a constant array.
struct Field {
    const char* name;
    int64_t defaultValue;
    bool written; // saved while bSaveSettings is on
    int64_t (*get)(const Settings&);
    void (*set)(Settings&, int64_t);
};

// #n makes the value name from the field name, so each row reads and writes the value stored under
// that exact name; set converts the int64_t to the field's own value type.
#define FIELD(n, def, written)                                                                     \
    Field {                                                                                        \
#n, def, written, [](const Settings& s) -> int64_t { return s.n.load(); },                 \
            [](Settings& s, int64_t v) { s.n = static_cast<decltype(s.n.load())>(v); }       \
    }

// Index order matters in EachFieldIsReadAndWrittenUnderItsOwnName, where row i gets 1000+i. Of the
// 44 rows, 8 are not written, which gives the count of 36 checked later.
const Field kFields[] = {
    FIELD(iMLTB, 0, true),
    FIELD(bAlternateDialogs, 0, true),
    FIELD(bCenterDialogs, 1, true),
    FIELD(bSaveSettings, 1, true),
    FIELD(dwCompression, 3, true),
    FIELD(bBrowseTapes, 1, true),
    FIELD(bAttachTapes, 1, true),
    FIELD(dwCycleMS, 20, true),
    FIELD(iZXModel, 64, true),
    FIELD(dwTapeByteTicks, 200, true),
    FIELD(bSlowMemory, 0, true),
    FIELD(dwDDrawFS, 0, true),
    FIELD(bDDrawVidBlt, 0, false),
    FIELD(iFrameSkip, 2, true),
    FIELD(bHighVideo, 1, false),
    FIELD(bHighColor, 0, true),
    FIELD(bSound, 1, true),
    FIELD(bLowPassFilter, 0, true),
    FIELD(lVolume, 0, true),
    FIELD(dwFrequency, 50, true),
    FIELD(bBothSHIFTs, 1, true),
    FIELD(iJoyKeyType, 0, true),
    FIELD(bMatrixEffect, 1, true),
    FIELD(bPCKeyboard, 0, true),
    FIELD(bWindowBorder, 0, true),
    FIELD(iAYStereo, 0, true),
    FIELD(bJoystick, 0, true),
    FIELD(iJoyJoyType, 0, true),
    FIELD(iJoyID, 0, true),
    FIELD(bWarnOnUnsupportedOpen, 1, true),
    FIELD(bWarnOnUnsupportedSave, 1, true),
    FIELD(bWarnOnMinorVersion, 1, true),
    FIELD(bWarnOnMultiFileZIPs, 1, true),
    FIELD(bStatus, 1, true),
    FIELD(bToolbar, 1, true),
    FIELD(iNextTip, 1, true),
    FIELD(bTwoDrives, 0, false),
    FIELD(bPausedInfo, 1, false),
    FIELD(bFDCSaveHack, 0, false),
    FIELD(bScanLines, 1, false),
    FIELD(bVBlankSync, 0, false),
    FIELD(bModelX, 0, false),
    FIELD(bLateTiming, 0, true), // beyond the original set
    FIELD(dwRewindSeconds, 60, true),
};

// Keeps the low 32 bits, little-endian: 1000 gives e8,03,00,00 and -1 gives ff,ff,ff,ff.
std::vector<uint8_t> LE32(int64_t v) {
    const auto u = static_cast<uint32_t>(v);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
}

// Sixteen bytes: left, top, right, bottom, each in the form LE32 gives.
std::vector<uint8_t> RectBytes(const Rect& r) {
    std::vector<uint8_t> out;
    for (int32_t v : {r.left, r.top, r.right, r.bottom}) {
        const auto b = LE32(v);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// For example ("iZXModel", LE32(48)) gives "iZXModel"=hex:30,00,00,00 with a newline; buf holds
// ",xx" plus its terminator.
std::string HexLine(const char* name, const std::vector<uint8_t>& data) {
    std::string line = std::string("\"") + name + "\"=hex:";
    char buf[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", data[i]);
        line += buf;
    }
    return line + "\n";
}

const std::string kMainHeader = "[Software\\Tarvo\\quib\\1.03]\n";
const std::string kRecentHeader = "[Software\\Tarvo\\quib\\1.03\\FileMRU]\n";

// Each test runs the program's load and save against its own settings folder,
// found the way the program finds it: through QUIB_CONFIG_DIR.
class SettingsTest : public ::testing::Test {
  protected:
    TempDir dir;
    // Members are built in order, so dir exists before the variable points at it.
    ScopedEnv env{"QUIB_CONFIG_DIR", dir.path.c_str()};
    fs::path file = dir.path / "settings.reg";

    // One run of the program: load, let `change` act on the records, save.
    template <class Change> void Run(Settings& s, RecentFiles& recent, Change change) {
        HeadlessHost headless;
        headless.noticeStream = nullptr;
        const Host host = headless.host();
        LoadSettings(s, recent, host);
        change(s, recent);
        SaveSettings(s, recent, host);
    }
    // For tests that only look at the file after the save.
    template <class Change> void Run(Change change) {
        Settings s;
        RecentFiles recent;
        Run(s, recent, change);
    }
    // Loads without saving, so the file stays as it is.
    void Load(Settings& s, RecentFiles& recent) {
        HeadlessHost headless;
        LoadSettings(s, recent, headless.host());
    }
    RegistryFile Stored() {
        RegistryFile stored;
        EXPECT_EQ(LoadRegistryFile(file, stored), RegistryFileStatus::Loaded);
        return stored;
    }
};

// Loading alone does not create the file; it appears only when the save runs after this lambda.
TEST_F(SettingsTest, FirstRunGivesEveryDefaultAndWritesTheFileOnExit) {
    Settings s;
    RecentFiles recent;
    Run(s, recent, [&](Settings& loaded, RecentFiles&) {
        for (const Field& f : kFields) EXPECT_EQ(f.get(loaded), f.defaultValue) << f.name;
        EXPECT_EQ(loaded.rcClient, (Rect{0, 0, 256, 192}));
        EXPECT_FALSE(fs::exists(file));
    });
    EXPECT_TRUE(recent.order.empty());

    const RegistryFile stored = Stored();
    size_t written = 0;
    for (const Field& f : kFields) {
        SCOPED_TRACE(f.name);
        const RegistryValue* v = FindRegistryValue(stored, kSettingsKey, f.name);
        if (!f.written) {
            EXPECT_EQ(v, nullptr);
            continue;
        }
        ++written;
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->type, RegBinary);
        EXPECT_EQ(v->data, LE32(f.defaultValue));
    }
    const RegistryValue* rect = FindRegistryValue(stored, kSettingsKey, "rcClient");
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->data, RectBytes({0, 0, 256, 192}));

    // Nothing but these values is written.
    size_t stored_count = 0;
    // Counts the items in the main section that are not flagged raw; the +1 below is rcClient.
    for (const RegistrySection& section : stored.sections) {
        if (section.foldedPath != "software\\tarvo\\quib\\1.03") continue;
        for (const RegistryItem& item : section.items) stored_count += !item.raw;
    }
    EXPECT_EQ(stored_count, written + 1);
    EXPECT_EQ(written, 36u);

    const RegistryValue* order = FindRegistryValue(stored, kRecentFilesKey, "MRUList");
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->type, RegSz);
    // An empty recent list is written as an MRUList string holding only its terminator byte, and
    // no slot values.
    EXPECT_EQ(order->data, std::vector<uint8_t>{0});
    EXPECT_EQ(FindRegistryValue(stored, kRecentFilesKey, "a"), nullptr);
}

// The file gives row i the value 1000+i. After the save, written rows hold 2000+i and the rest
// keep what the file held; bDDrawVidBlt, row 12, stays at 1012.
TEST_F(SettingsTest, EachFieldIsReadAndWrittenUnderItsOwnName) {
    std::string text = kMainHeader;
    for (size_t i = 0; i < std::size(kFields); ++i)
        text += HexLine(kFields[i].name, LE32(1000 + i));
    text += HexLine("rcClient", RectBytes({-1, -2, 640, 480}));
    WriteText(file, text);

    Run([&](Settings& s, RecentFiles&) {
        for (size_t i = 0; i < std::size(kFields); ++i) {
            EXPECT_EQ(kFields[i].get(s), 1000 + static_cast<int64_t>(i)) << kFields[i].name;
        }
        EXPECT_EQ(s.rcClient, (Rect{-1, -2, 640, 480}));
        for (size_t i = 0; i < std::size(kFields); ++i) kFields[i].set(s, 2000 + i);
        s.rcClient = Rect{10, 20, 522, 404};
    });

    const RegistryFile stored = Stored();
    for (size_t i = 0; i < std::size(kFields); ++i) {
        SCOPED_TRACE(kFields[i].name);
        const RegistryValue* v = FindRegistryValue(stored, kSettingsKey, kFields[i].name);
        ASSERT_NE(v, nullptr);
        // Values the program never writes keep what the user put there.
        EXPECT_EQ(v->data, LE32((kFields[i].written ? 2000 : 1000) + static_cast<int64_t>(i)));
    }
    EXPECT_EQ(FindRegistryValue(stored, kSettingsKey, "rcClient")->data,
              RectBytes({10, 20, 522, 404}));
}

TEST_F(SettingsTest, ValueIsTakenByItsBytesWhenItFits) {
    struct Case {
        std::string line;
        int32_t iZXModel;
    };
    // A value of up to 4 bytes overwrites the low bytes of the default (64), and a longer one is
    // ignored, whatever its type. "0" is the bytes 30,00, giving 48. hex:30 replaces only the low
    // byte, also giving 48. "abcd" is 5 bytes with its terminator, so it is ignored.
    const Case cases[] = {
        {"\"iZXModel\"=dword:00000030", 48}, // written by hand
        {"\"iZXModel\"=hex:10,00,00,00", 16},
        {"\"iZXModel\"=hex(7):60,00,00,00", 96}, // the type is not looked at
        {"\"iZXModel\"=\"0\"", 0x30},            // nor for a string: its bytes "0", 0
        {"\"iZXModel\"=hex:30", 48},             // a shorter value replaces the low bytes
        {"\"iZXModel\"=hex:", 64},
        {"\"iZXModel\"=hex:30,00,00,00,00", 64}, // too long: ignored
        {"\"iZXModel\"=hex:30,00,00,00,00,00,00,00", 64},
        {"\"iZXModel\"=\"abcd\"", 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // rcClient with only 4 bytes replaces just left, giving {1, 0, 256, 192}.
        WriteText(file, kMainHeader + c.line + "\n\"rcClient\"=hex:01,00,00,00\n");
        Settings s;
        RecentFiles recent;
        Load(s, recent);
        EXPECT_EQ(s.iZXModel.load(), c.iZXModel);
        EXPECT_EQ(s.rcClient, (Rect{1, 0, 256, 192}));
    }
    // Twenty bytes is more than the 16 a Rect takes, so the default rectangle stays.
    WriteText(file, kMainHeader + HexLine("rcClient", std::vector<uint8_t>(20, 1)));
    Settings s;
    RecentFiles recent;
    Load(s, recent);
    EXPECT_EQ(s.rcClient, (Rect{0, 0, 256, 192}));
}

// With bSaveSettings at 0, the first run's changes to iZXModel and bSound are lost, but the recent
// list is saved. The second run switches saving on and keeps 80. The third switches it off again,
// and only that switch is stored.
TEST_F(SettingsTest, SavingOffKeepsOnlyTheRecentFilesAndTheSwitch) {
    WriteText(file,
              kMainHeader + HexLine("bSaveSettings", LE32(0)) + HexLine("iZXModel", LE32(48)));
    Run([](Settings& s, RecentFiles& recent) {
        EXPECT_EQ(s.bSaveSettings.load(), 0);
        s.iZXModel = 16;
        s.bSound = 0;
        recent.order = "a";
        recent.slot[0] = "/games/manic.tap";
    });
    Settings s;
    RecentFiles recent;
    Run(s, recent, [](Settings& s, RecentFiles&) {
        EXPECT_EQ(s.iZXModel.load(), 48);
        EXPECT_EQ(s.bSound.load(), 1);
        // Turned on again: this exit saves.
        s.bSaveSettings = 1;
        s.iZXModel = 80;
    });
    EXPECT_EQ(recent.order, "a");
    EXPECT_EQ(recent.slot[0], "/games/manic.tap");

    Run([](Settings& s, RecentFiles&) {
        EXPECT_EQ(s.bSaveSettings.load(), 1);
        EXPECT_EQ(s.iZXModel.load(), 80);
        s.bSaveSettings = 0; // turning it off is remembered, the rest of this run is not
        s.iZXModel = 16;
    });
    Settings last;
    Load(last, recent);
    EXPECT_EQ(last.bSaveSettings.load(), 0);
    EXPECT_EQ(last.iZXModel.load(), 80);
}

TEST_F(SettingsTest, RecentFilesKeepWhatCanBeUsed) {
    struct Case {
        const char* what;
        std::string lines;
        std::string order;
        std::vector<std::string> slots;
    };
    // kRecentPathLimit characters plus the terminator are one byte more than a stored path may
    // take.
    const std::string longPath(kRecentPathLimit, 'p'); // with its terminator one byte too long
    // Kept slots are renumbered from a in MRUList order, oldest first. In "gap renumbered", "ca"
    // becomes "ab" with /c in slot a and /a in slot b. A repeated or foreign letter, a letter
    // without a usable path, and an MRUList of more than 5 bytes are dropped.
    const Case cases[] = {
        {"valid",
         "\"MRUList\"=\"cab\"\n\"a\"=\"/a\"\n\"b\"=\"/b\"\n\"c\"=\"/c\"\n",
         "cab",
         {"/a", "/b", "/c"}},
        {"no terminator",
         "\"MRUList\"=hex:61,62,63,64,61\n\"a\"=\"/a\"\n\"b\"=\"/b\"\n"
         "\"c\"=\"/c\"\n\"d\"=\"/d\"\n",
         "abcd",
         {"/a", "/b", "/c", "/d"}},
        {"longer than 5 bytes", "\"MRUList\"=\"abcde\"\n\"a\"=\"/a\"\n", "", {}},
        {"repeated letter",
         "\"MRUList\"=\"aab\"\n\"a\"=\"/a\"\n\"b\"=\"/b\"\n",
         "ab",
         {"/a", "/b"}},
        {"foreign letter", "\"MRUList\"=\"bXa\"\n\"a\"=\"/a\"\n\"b\"=\"/b\"\n", "ba", {"/a", "/b"}},
        {"missing path", "\"MRUList\"=\"ba\"\n\"a\"=\"/a\"\n", "a", {"/a"}},
        {"gap renumbered", "\"MRUList\"=\"ca\"\n\"a\"=\"/a\"\n\"c\"=\"/c\"\n", "ab", {"/c", "/a"}},
        {"path too long",
         "\"MRUList\"=\"ab\"\n\"a\"=\"" + longPath + "\"\n\"b\"=\"/b\"\n",
         "a",
         {"/b"}},
        {"empty path", "\"MRUList\"=\"ab\"\n\"a\"=\"\"\n\"b\"=\"/b\"\n", "a", {"/b"}},
        {"path without terminator", "\"MRUList\"=\"a\"\n\"a\"=hex:2f,78\n", "a", {"/x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(file, kRecentHeader + c.lines);
        Settings s;
        RecentFiles recent;
        // A load and save with no change stores the repaired list; loading again below shows it
        // stays the same.
        Run(s, recent, [](Settings&, RecentFiles&) {});
        EXPECT_EQ(recent.order, c.order);
        for (size_t i = 0; i < kRecentFileSlots; ++i) {
            EXPECT_EQ(recent.slot[i], i < c.slots.size() ? c.slots[i] : "") << i;
        }
        // What was kept reads back the same after saving.
        RecentFiles again;
        Load(s, again);
        EXPECT_EQ(again.order, recent.order);
        EXPECT_EQ(again.slot, recent.slot);
    }
}

// Comments, other sections, values the program does not write or know, and a line that cannot be
// read all stay word for word. The broken line does not set iMLTB, and iZXModel is rewritten as
// hex:10,00,00,00, which is 16.
TEST_F(SettingsTest, SavingKeepsWhatItDoesNotKnow) {
    WriteText(file, "; written by hand\n"
                    "[Software\\Elsewhere]\n\"Other\"=\"kept\"\n\n" +
                        kMainHeader +
                        "\"iZXModel\"=hex:30,00,00,00\n"
                        "\"bModelX\"=dword:00000001\n"
                        "this line is broken \"iMLTB\"=hex:01,00,00,00\n"
                        "\"Mine\"=hex:01,02\n");
    Run([](Settings& s, RecentFiles&) {
        EXPECT_EQ(s.iZXModel.load(), 48);
        EXPECT_EQ(s.bModelX.load(), 1);
        EXPECT_EQ(s.iMLTB.load(), 0);
        s.iZXModel = 16;
    });
    const std::string text = ReadText(file);
    for (const char* kept :
         {"; written by hand\n", "\"Other\"=\"kept\"\n", "\"bModelX\"=dword:00000001\n",
          "this line is broken \"iMLTB\"=hex:01,00,00,00\n", "\"Mine\"=hex:01,02\n",
          "\"iZXModel\"=hex:10,00,00,00\n"}) {
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " missing from\n" << text;
    }
}

TEST_F(SettingsTest, DamagedFileLoadsWhatItCan) {
    // A fixed seed gives the same garbage on every run.
    std::mt19937 random(7);
    std::string garbage(4096, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    std::replace(garbage.begin(), garbage.end(), '[', '{'); // a header would be tidied up
    // The dwCycleMS line has no closing quote and 100000 letters; it is skipped and keeps its
    // default of 20, while the bSound line after it is still read.
    WriteText(file, garbage + "\n" + kMainHeader + "\"iZXModel\"=hex:30,00,00,00\n\"dwCycleMS" +
                        std::string(100000, 'x') + "\n\"bSound\"=dword:00000000\n" + garbage);
    Run([](Settings& s, RecentFiles&) {
        EXPECT_EQ(s.iZXModel.load(), 48);
        EXPECT_EQ(s.bSound.load(), 0);
        EXPECT_EQ(s.dwCycleMS.load(), 20u);
    });
    Settings s;
    RecentFiles recent;
    Load(s, recent);
    EXPECT_EQ(s.iZXModel.load(), 48);
    // The garbage survives the save word for word.
    EXPECT_NE(ReadText(file).find(garbage), std::string::npos);
}

TEST_F(SettingsTest, UnreadableFileGivesDefaultsAndIsLeftAlone) {
    // The file is larger than kRegistryFileLimit, so nothing is read from it, and the save leaves
    // it unchanged even though iZXModel was changed to 16.
    const std::string tooBig =
        kMainHeader + "\"iZXModel\"=hex:30,00,00,00\n" + std::string(kRegistryFileLimit, ';');
    WriteText(file, tooBig);
    Run([](Settings& s, RecentFiles&) {
        EXPECT_EQ(s.iZXModel.load(), 64);
        s.iZXModel = 16;
    });
    EXPECT_EQ(ReadText(file), tooBig);

    fs::remove(file);
    // With a folder where the file should be, loading gives the defaults and saving leaves the
    // folder in place.
    fs::create_directory(file);
    Run([](Settings& s, RecentFiles&) { EXPECT_EQ(s.iZXModel.load(), 64); });
    EXPECT_TRUE(fs::is_directory(file));
}

// A default Host has no settings store: loading and saving change nothing, and the defaults stay.
TEST(SettingsWithoutStore, KeepsDefaults) {
    Settings s;
    RecentFiles recent;
    const Host none;
    LoadSettings(s, recent, none);
    SaveSettings(s, recent, none);
    EXPECT_EQ(s.iZXModel.load(), 64);
    EXPECT_EQ(s.dwCycleMS.load(), 20u);
}

} // namespace
} // namespace quib
