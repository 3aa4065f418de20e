/*
 * Tests for the registry-file module, which reads text in the .reg format into a RegistryFile,
 * looks values up with FindRegistryValue, changes them with SetRegistryValue and writes text back
 * with FormatRegistryFile. Most cases parse some text, query or set values, then format and parse
 * again, checking that untouched lines survive and that the result is stable. Disk access goes
 * through LoadRegistryFile, SaveRegistryFile and WriteFileAtomically in temporary folders.
 * SettingsFilePath is checked against combinations of environment variables.
 */
#include "platform/registry_file.h"

#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

#include "tests/host/temp_dir.h"

namespace quib {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::ReadText;
using test::ScopedEnv;
using test::TempDir;
using test::WriteText;

// Copies the characters as raw bytes and adds no terminator, so string cases append '\0'
// themselves.
std::vector<uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

RegistryValue Binary(std::vector<uint8_t> data) {
    return {RegBinary, std::move(data)};
}

// Parsing what Format wrote must give the same text again.
void ExpectStable(const RegistryFile& file) {
    // The second formatting is compared with the first, not with the input, so input that is oddly
    // spaced or malformed only has to settle after one pass.
    const std::string once = FormatRegistryFile(file);
    EXPECT_EQ(FormatRegistryFile(ParseRegistryFile(once)), once);
}

// One source line and the value type and bytes it must parse to.
struct ValueCase {
    const char* line;
    uint32_t type;
    std::vector<uint8_t> data;
};

TEST(RegistryFileParse, ReadsEveryValueForm) {
    // Dwords are stored little-endian: dword:00000014 gives 14 00 00 00, and a short dword:7 gives
    // 07 00 00 00. Strings gain a trailing NUL, so "" becomes the single byte 0. Spaces,
    // upper-case HEX and a trailing \r are tolerated. A backslash at the end of a line continues
    // the value onto the next line, even when that backslash is the last byte of the file.
    const ValueCase cases[] = {
        {R"("v"=hex:40,00,00,00)", RegBinary, {0x40, 0, 0, 0}},
        {R"("v"=dword:00000014)", RegDword, {0x14, 0, 0, 0}},
        {R"("v"=dword:7)", RegDword, {7, 0, 0, 0}},
        {R"("v"=dword:FFFFFFFE)", RegDword, {0xFE, 0xFF, 0xFF, 0xFF}},
        {R"("v"="abc")", RegSz, {'a', 'b', 'c', 0}},
        {R"("v"="")", RegSz, {0}},
        {R"("v"="q\"uo\\te")", RegSz, {'q', '"', 'u', 'o', '\\', 't', 'e', 0}},
        {R"("v"=hex(2):41,00)", RegExpandSz, {0x41, 0}},
        {R"("v"=hex(0):)", RegNone, {}},
        {R"("v"=hex:)", RegBinary, {}},
        {"  \"v\" = HEX: 1 , ff \r", RegBinary, {0x01, 0xFF}},
        {"\"v\"=hex:01,02,\\\n  03,\\\n\t04", RegBinary, {1, 2, 3, 4}},
        {"\"v\"=hex:01,02\\", RegBinary, {1, 2}}, // continuation mark at the end of the file
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Each line is put under a [K] header so it can be found by key "K" and name "v".
        const RegistryFile file = ParseRegistryFile(std::string("[K]\n") + c.line);
        const RegistryValue* v = FindRegistryValue(file, "K", "v");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->type, c.type);
        EXPECT_EQ(v->data, c.data);
        ExpectStable(file);
    }
    // The @ line is the key's default value. It is found by an empty name and is stored as a
    // string with its NUL.
    const RegistryFile file = ParseRegistryFile("[K]\n@=\"default\"\n");
    ASSERT_NE(FindRegistryValue(file, "K", ""), nullptr);
    EXPECT_EQ(FindRegistryValue(file, "K", "")->data, Bytes(std::string("default") + '\0'));
}

TEST(RegistryFileParse, MalformedLineIsIgnoredButKeptVerbatim) {
    // Bad hex digits, a three-digit byte, stray commas, a dword longer than eight digits, empty or
    // signed dwords, unterminated or trailing text, a bad escape, bad hex(n) forms, unknown
    // prefixes, and a continuation line carrying bad bytes.
    const char* malformed[] = {
        R"("v"=hex:4g)",
        R"("v"=hex:400)",
        R"("v"=hex:40,)",
        R"("v"=hex:,40)",
        R"("v"=dword:123456789)",
        R"("v"=dword:)",
        R"("v"=dword:-1)",
        R"("v"="abc)",
        R"("v=hex:00)",
        R"(v=hex:00)",
        R"("v"hex:00)",
        R"("v"="abc" x)",
        R"("v"="bad\escape")",
        R"("v"=hex(zz):00)",
        R"("v"=hex(1)00)",
        R"("v"=-)",
        R"("v"=str:"x")",
        R"("v"=)",
        R"(@)",
        "\"v\"=hex:01,\\\n  zz",
    };
    for (const char* line : malformed) {
        SCOPED_TRACE(line);
        // The valid lines on either side show that a bad line drops only itself; the parser
        // resynchronises on the next line.
        const std::string text =
            std::string("[K]\n\"before\"=dword:00000001\n") + line + "\n\"after\"=dword:00000002\n";
        RegistryFile file = ParseRegistryFile(text);
        EXPECT_EQ(FindRegistryValue(file, "K", "v"), nullptr);
        ASSERT_NE(FindRegistryValue(file, "K", "before"), nullptr);
        ASSERT_NE(FindRegistryValue(file, "K", "after"), nullptr);
        EXPECT_EQ(FindRegistryValue(file, "K", "after")->data[0], 2);
        // Setting "v" must not overwrite the bad line. The output still has it verbatim on its own
        // line, and a reparse ignores it again and finds 9.
        ASSERT_TRUE(SetRegistryValue(file, "K", "v", Binary({9})));
        const std::string out = FormatRegistryFile(file);
        EXPECT_NE(out.find(std::string("\n") + line + "\n"), std::string::npos) << out;
        EXPECT_EQ(FindRegistryValue(ParseRegistryFile(out), "K", "v")->data,
                  std::vector<uint8_t>{9});
    }
}

TEST(RegistryFile, RewriteKeepsEverythingItDidNotChange) {
    // The input holds a comment, a stray line, an unterminated header and several keys, all of
    // which must come back unchanged apart from the values set below.
    RegistryFile file = ParseRegistryFile(R"(REGEDIT4

; hand-written note
[Software\Other\App]
"Unknown"="kept"

[Software\Tarvo\quib\1.03]
"iZXModel"=hex:30,00,00,00
"bSound"=dword:00000000
this line is broken
"Custom"=hex(7):61,00,00

[broken header
"Orphan"=dword:00000001
[Software\Tarvo\quib\1.03\FileMRU]
"MRUList"="a"
"a"="/tmp/x.z80"
)");
    // A header without its closing bracket does not open a key, so the value after it belongs to
    // no key called "broken header".
    EXPECT_EQ(FindRegistryValue(file, "broken header", "Orphan"), nullptr);
    ASSERT_TRUE(
        SetRegistryValue(file, "Software\\Tarvo\\quib\\1.03", "iZXModel", Binary({0x10, 0, 0, 0})));
    ASSERT_TRUE(SetRegistryValue(file, "Software\\Tarvo\\quib\\1.03", "dwCycleMS",
                                 Binary({0x28, 0, 0, 0})));
    ASSERT_TRUE(SetRegistryValue(file, "Software\\Tarvo\\quib\\1.03\\FileMRU", "b",
                                 {RegSz, Bytes(std::string("/tmp/y.tap") + '\0')}));
    ASSERT_TRUE(SetRegistryValue(file, "Software\\Other", "x", {RegDword, {5, 0, 0, 0}}));
    // The new key [Software\Other] is placed ahead of [Software\Other\App]. The new values are
    // added after the last line of their key's block, and each header is now preceded by a blank
    // line.
    EXPECT_EQ(FormatRegistryFile(file), R"(REGEDIT4

; hand-written note

[Software\Other]
"x"=dword:00000005

[Software\Other\App]
"Unknown"="kept"

[Software\Tarvo\quib\1.03]
"iZXModel"=hex:10,00,00,00
"bSound"=dword:00000000
this line is broken
"Custom"=hex(7):61,00,00
"dwCycleMS"=hex:28,00,00,00

[broken header
"Orphan"=dword:00000001

[Software\Tarvo\quib\1.03\FileMRU]
"MRUList"="a"
"a"="/tmp/x.z80"
"b"="/tmp/y.tap"
)");
    ExpectStable(file);
}

TEST(RegistryFile, NamesIgnoreCaseAndTheLastValueWins) {
    // [Key] and [KEY] are the same key, and the lookup returns the last of the three spellings of
    // the name, which holds 3.
    RegistryFile file = ParseRegistryFile("[Key]\n\"Name\"=dword:00000001\n[KEY]\n"
                                          "\"name\"=dword:00000002\n\"NAME\"=dword:00000003\n");
    ASSERT_NE(FindRegistryValue(file, "kEy", "nAmE"), nullptr);
    EXPECT_EQ(FindRegistryValue(file, "kEy", "nAmE")->data[0], 3);
    // The set replaces only that last line, keeping its spelling "NAME", and leaves the earlier
    // lines untouched.
    ASSERT_TRUE(SetRegistryValue(file, "KEY", "name", {RegDword, {4, 0, 0, 0}}));
    EXPECT_EQ(FormatRegistryFile(file), "[Key]\n\"Name\"=dword:00000001\n\n[KEY]\n"
                                        "\"name\"=dword:00000002\n\"NAME\"=dword:00000004\n");
}

TEST(RegistryFile, RefusesKeysAndNamesItCannotWriteBack) {
    RegistryFile file = ParseRegistryFile("[K]\n\"v\"=dword:00000001\n");
    const std::string before = FormatRegistryFile(file);
    // These are refused: an empty key, a leading '-' (which in .reg text marks a key deletion),
    // and a newline in a key or a name. The file's text stays the same.
    EXPECT_FALSE(SetRegistryValue(file, "", "v", Binary({1})));
    EXPECT_FALSE(SetRegistryValue(file, "-K", "v", Binary({1})));
    EXPECT_FALSE(SetRegistryValue(file, "K\nX", "v", Binary({1})));
    EXPECT_FALSE(SetRegistryValue(file, "K", "v\n", Binary({1})));
    EXPECT_EQ(FormatRegistryFile(file), before);

    // Awkward but representable values come back unchanged.
    const RegistryValue awkward[] = {
        {RegSz, Bytes(std::string("line\nbreak") + '\0')},
        {RegSz, Bytes("no terminator")},
        {RegSz, {}},
        {RegSz, Bytes(std::string("in\0side", 7) + '\0')},
        {RegDword, {1, 2, 3}},
        {0x12345678, {0xAB}},
    };
    // The key and name carry spaces, backslashes, quotes, a bracket and @, and are reused so that
    // each value overwrites the last.
    for (const RegistryValue& v : awkward) {
        ASSERT_TRUE(SetRegistryValue(file, " K \\ \"odd\" ]", "@\"\\", v));
        const RegistryFile back = ParseRegistryFile(FormatRegistryFile(file));
        const RegistryValue* read = FindRegistryValue(back, " K \\ \"odd\" ]", "@\"\\");
        ASSERT_NE(read, nullptr) << FormatRegistryFile(file);
        EXPECT_EQ(read->type, v.type);
        EXPECT_EQ(read->data, v.data);
    }
}

// Whatever comes before it, a well-formed key at the end of the file is read,
// and formatting what was read is stable.
TEST(RegistryFile, HostileInputNeverBreaksTheRest) {
    // A fixed seed keeps the random garbage the same on every run.
    std::mt19937 random(1234);
    std::string garbage(64 << 10, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    std::string allBytes;
    for (int i = 0; i < 256; ++i) allBytes += static_cast<char>(i);
    std::string manyHeaders;
    // 20000 sections cycle through only 50 key names, so each key is reopened 400 times.
    for (int i = 0; i < 20000; ++i)
        manyHeaders += "[k" + std::to_string(i % 50) + "]\n\"v\"=hex:01\n";
    std::string longContinuation = "[k]\n\"v\"=hex:00,\\\n";
    for (int i = 0; i < 20000; ++i) longContinuation += "  00,\\\n";
    std::string hugeHex = "[k]\n\"v\"=hex:00";
    // hugeHex holds 00 followed by 200000 more bytes, 200001 in all, which is the size checked at
    // the end.
    for (int i = 0; i < 200000; ++i) hugeHex += ",ff";

    const std::string inputs[] = {
        garbage,
        allBytes,
        std::string(4096, '\0'),
        std::string(600 << 10, 'A'),
        "[k]\n\"" + std::string(600 << 10, 'n'),
        hugeHex,
        manyHeaders,
        longContinuation,
        "[",
        "]",
        "[]",
        "[-]",
        "[-k]\n\"v\"=hex:01",
        "\"",
        "@",
        "=",
        "\\",
        "\"\\",
        "hex:",
        "[k]\n\"v\"=hex(",
        "[k]\n\"v\"=hex(1",
        "[k]\n\"v\"=hex(1)",
        "[k]\n\"v\"=\"\\",
        "[k]\r\n\"v\"=dword:00000001\r\n\r\n",
        "[k]\r\"v\"=dword:1\r",
        "[k\0]\n\"v\0\"=\"a\0b\"\n"s,
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.substr(0, 40));
        // The sentinel starts on a fresh line, and 0x2a is 42, the first byte expected below.
        const RegistryFile file = ParseRegistryFile(input + "\n[Sentinel]\n\"v\"=dword:0000002a\n");
        const RegistryValue* v = FindRegistryValue(file, "Sentinel", "v");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->data, (std::vector<uint8_t>{42, 0, 0, 0}));
        ExpectStable(file);
    }
    const RegistryFile big = ParseRegistryFile(hugeHex);
    ASSERT_NE(FindRegistryValue(big, "k", "v"), nullptr);
    EXPECT_EQ(FindRegistryValue(big, "k", "v")->data.size(), 200001u);
}

TEST(RegistryFileLoad, TellsMissingFromUnreadable) {
    TempDir dir;
    RegistryFile file;
    // A path that does not exist is Missing, while a directory exists but cannot be read as a
    // file.
    EXPECT_EQ(LoadRegistryFile(dir.path / "none.reg", file), RegistryFileStatus::Missing);
    EXPECT_EQ(LoadRegistryFile(dir.path, file), RegistryFileStatus::Unreadable);

    // One byte over kRegistryFileLimit is refused as Unreadable rather than read in part.
    WriteText(dir.path / "big.reg", std::string(kRegistryFileLimit + 1, '\n'));
    EXPECT_EQ(LoadRegistryFile(dir.path / "big.reg", file), RegistryFileStatus::Unreadable);

    WriteText(dir.path / "ok.reg", "[k]\n\"v\"=dword:00000001\n");
    EXPECT_EQ(LoadRegistryFile(dir.path / "ok.reg", file), RegistryFileStatus::Loaded);
    EXPECT_NE(FindRegistryValue(file, "k", "v"), nullptr);
}

// Counts entries in a folder, used to show that no temporary file is left beside the target.
size_t CountEntries(const fs::path& dir) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNothingElse) {
    TempDir dir;
    const fs::path target = dir.path / "settings.reg";
    ASSERT_TRUE(WriteFileAtomically(target, "first"));
    ASSERT_TRUE(WriteFileAtomically(target, "second"));
    EXPECT_EQ(ReadText(target), "second");
    EXPECT_EQ(CountEntries(dir.path), 1u);

    // The folder is created on saving.
    RegistryFile file;
    ASSERT_TRUE(SetRegistryValue(file, "k", "v", Binary({1})));
    ASSERT_TRUE(SaveRegistryFile(dir.path / "new" / "deeper" / "settings.reg", file));
    // A file built only through SetRegistryValue is formatted without any header line, and a
    // one-byte binary is written as hex:01.
    EXPECT_EQ(ReadText(dir.path / "new" / "deeper" / "settings.reg"), "[k]\n\"v\"=hex:01\n");
}

TEST(WriteFileAtomically, FailedWriteLeavesTheOldFileIntact) {
    TempDir dir;
    const fs::path target = dir.path / "settings.reg";
    WriteText(target, "old content");
    // At 256 KiB the new content is far larger than the 4096-byte limit set below.
    const std::string big(256 << 10, 'x');

    {
        // The file-size limit makes the write of the new content fail half-way.
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // With SIGXFSZ ignored, going past the size limit makes the write fail instead of ending
        // the test process.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = WriteFileAtomically(target, big);
        // The limit and handler are restored before any expectation, so a failure cannot leave
        // later tests running under them.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(written);
    }
    EXPECT_EQ(ReadText(target), "old content");
    EXPECT_EQ(CountEntries(dir.path), 1u);

    if (geteuid() != 0) { // root writes into read-only folders anyway
        // With no write permission the folder cannot take a new file, so the replacement cannot be
        // created.
        fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(WriteFileAtomically(target, big));
        fs::permissions(dir.path, fs::perms::owner_all);
        EXPECT_EQ(ReadText(target), "old content");
    }

    // A folder that cannot be created: a file stands in its way.
    RegistryFile file;
    ASSERT_TRUE(SetRegistryValue(file, "k", "v", Binary({1})));
    // target is a regular file, so the folder target/sub cannot be created under it.
    EXPECT_FALSE(SaveRegistryFile(target / "sub" / "settings.reg", file));
    EXPECT_EQ(ReadText(target), "old content");
}

TEST(SettingsFilePath, FollowsTheEnvironment) {
    struct Case {
        const char* quib;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // A non-empty QUIB_CONFIG_DIR wins. Otherwise an absolute XDG_CONFIG_HOME gives XDG/quib, and
    // a relative or empty one falls back to HOME/.config/quib. With none of the three set, the
    // result is an empty path.
    const Case cases[] = {
        {"/q", "/x", "/h", "/q/settings.reg"},
        {nullptr, "/x", "/h", "/x/quib/settings.reg"},
        {"", "/x", "/h", "/x/quib/settings.reg"},
        {nullptr, "relative", "/h", "/h/.config/quib/settings.reg"},
        {nullptr, "", "/h", "/h/.config/quib/settings.reg"},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // The guards are declared inside the loop, so each case's guards go out of scope before
        // the next case sets its own.
        ScopedEnv quib("QUIB_CONFIG_DIR", c.quib);
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(SettingsFilePath(), fs::path(c.expected));
    }
}

} // namespace
} // namespace quib
