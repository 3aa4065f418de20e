// ROM image files that replace the built-in images: where they are looked
// for, which one wins, and what a machine loads from the set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "machine/roms.h"
#include "platform/rom_files.h"
#include "tests/scratch_dir.h"

namespace quib::test {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& file, size_t size, uint8_t fill) {
    std::ofstream out(file, std::ios::binary);
    std::vector<char> bytes(size, char(fill));
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The first byte of the 48 BASIC ROM page of a 48K loaded from `folders`.
uint8_t firstBasicByte(const std::vector<fs::path>& folders, MachineModel model = Model48K) {
    auto m = std::make_unique<MachineState>();
    m->model = model;
    m->roms = FindRomFiles(folders);
    LoadRoms(*m);
    return m->memory.store.page(kBasicRomPage)[0];
}

TEST(RomFiles, AReplacementMustBeExactly16384Bytes) {
    const struct {
        size_t size;
        bool taken;
    } cases[] = {{16383, false}, {16384, true}, {16385, false}, {0, false}};
    for (const auto& c : cases) {
        ScratchDir dir;
        writeFile(dir.path / "ROM0480.BIN", c.size, 0xC9);
        EXPECT_EQ(firstBasicByte({dir.path}), c.taken ? 0xC9 : 0xF3) << c.size << " bytes";
    }
}

TEST(RomFiles, TheFirstFileOnTheSearchPathDecides) {
    ScratchDir first, second, empty;
    writeFile(second.path / "ROM0480.BIN", 16384, 0x22);
    EXPECT_EQ(firstBasicByte({empty.path, first.path, second.path}), 0x22); // in a later folder

    writeFile(first.path / "ROM0480.BIN", 16384, 0x11);
    EXPECT_EQ(firstBasicByte({empty.path, first.path, second.path}), 0x11); // the earlier wins

    // A wrongly sized file found first is not skipped for a later one: the
    // built-in image stands, as when a lookup finds an unusable file.
    writeFile(first.path / "ROM0480.BIN", 100, 0x11);
    EXPECT_EQ(firstBasicByte({first.path, second.path}), 0xF3);

    // Only the pages of the live model are replaced.
    writeFile(first.path / "ROM1281.BIN", 16384, 0x33);
    EXPECT_EQ(firstBasicByte({first.path}), 0xF3);
    EXPECT_EQ(firstBasicByte({first.path}, Model128), 0x33);
}

TEST(RomFiles, SearchPathIsProgramFolderThenCurrentFolderThenPath) {
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    setenv("PATH", "/opt/one::/opt/two", 1);
    const std::vector<fs::path> folders = RomSearchFolders();
    setenv("PATH", saved.c_str(), 1);

    ASSERT_EQ(folders.size(), 4u);
    EXPECT_EQ(folders[0], fs::read_symlink("/proc/self/exe").parent_path());
    EXPECT_EQ(folders[1], fs::current_path());
    EXPECT_EQ(folders[2], fs::path("/opt/one"));
    EXPECT_EQ(folders[3], fs::path("/opt/two"));
}

} // namespace
} // namespace quib::test
