/*
 * Keeps quick-save slots as container files on disk. QuickSlotFolder and QuickSlotFile turn the
 * current file's name and a slot number into a path, and the save, load and view calls hand that
 * path to the container's SaveRiff and LoadRiff. Save and load work on the live machine and file
 * state through a RiffContext built from the FileContext. Viewing loads the slot into a fresh
 * machine and file state of its own, so the live ones stay untouched.
 */
#include "files/quick_slots.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "disk/fdc.h"
#include "files/riff_container.h"
#include "machine/reset.h"

namespace quib {

namespace fs = std::filesystem;

namespace {

// FNV-1a: stable from run to run, unlike std::hash.
uint64_t nameHash(std::string_view text) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char ch : text) {
        h ^= ch;
        h *= 0x100000001b3ull;
    }
    return h;
}

// The file's name with anything a folder name should not hold made '_'.
std::string readableName(std::string_view fileName) {
    // Only the last path component is kept, so "/games/Jet Set.tap" gives "Jet_Set.tap".
    std::string name = fs::path(std::string(fileName)).filename().string();
    for (char& ch : name)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == '_'))
            ch = '_';
    // Longer names are cut to 64 characters; the hash suffix still tells such names apart.
    if (name.size() > 64) name.resize(64);
    return name;
}

// Slots outside 1 to kQuickSlotCount fail before any file or folder is touched.
bool validSlot(int slot) {
    return slot >= 1 && slot <= kQuickSlotCount;
}

std::optional<std::vector<uint8_t>> readSlot(const fs::path& file) {
    std::error_code ec;
    // A missing path, a folder or an unopenable file yields nothing, which the callers report as
    // an empty slot or no view; an empty file still yields bytes, which LoadRiff then rejects.
    if (!fs::is_regular_file(file, ec)) return {};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

RiffContext riffContext(FileContext& c) {
    // The two start callbacks are left empty, and LoadRiff calls them only when set, so a slot
    // holding media without machine state never starts them.
    return RiffContext{
        c.m, c.host, c.settings, c.files.diskImage, c.files.diskLoaded, c.files.details, {}, {}};
}

} // namespace

fs::path QuickSlotFolder(const fs::path& root, std::string_view currentFileName) {
    if (currentFileName.empty()) return root / "no-file";
    // Sixteen hex digits and the terminating zero fill the 17 bytes; only the first 8 digits go
    // into the folder name, after "Jet_Set.tap-".
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(nameHash(currentFileName)));
    return root / (readableName(currentFileName) + "-" + std::string(hash, 8));
}

fs::path QuickSlotFile(const fs::path& folder, int slot) {
    return folder / ("slot" + std::to_string(slot) + ".zxs");
}

SlotOutcome SaveQuickSlot(FileContext& c, const fs::path& folder, int slot) {
    if (!validSlot(slot)) return SlotOutcome::Failed;
    if (!DiskAllowsSave(c.m, c.host)) return SlotOutcome::Refused;
    std::error_code ec;
    // An existing folder is no error; any other failure to make it counts as Failed.
    fs::create_directories(folder, ec);
    if (ec) return SlotOutcome::Failed;
    // Ctrl: tape and disk go with the machine whatever bAttachTapes says, so
    // the slot comes back with the media it was saved with.
    return SaveRiff(riffContext(c), QuickSlotFile(folder, slot), ModCtrl) ? SlotOutcome::Done
                                                                          : SlotOutcome::Failed;
}

SlotOutcome LoadQuickSlot(FileContext& c, const fs::path& folder, int slot) {
    if (!validSlot(slot)) return SlotOutcome::Failed;
    const std::optional<std::vector<uint8_t>> bytes = readSlot(QuickSlotFile(folder, slot));
    if (!bytes) return SlotOutcome::Empty;
    RiffContext r = riffContext(c);
    return LoadRiff(r, *bytes) ? SlotOutcome::Done : SlotOutcome::Failed;
}

std::optional<QuickSlotView> ViewQuickSlot(const fs::path& folder, int slot) {
    if (!validSlot(slot)) return {};
    const fs::path file = QuickSlotFile(folder, slot);
    const std::optional<std::vector<uint8_t>> bytes = readSlot(file);
    if (!bytes) return {};
    // The slot is opened into a machine of its own, quietly, and its
    // displayed screen taken from there.
    auto m = std::make_unique<MachineState>();
    ResetMachine(*m);
    Settings settings;
    const Host quiet{};
    // This local FileState receives the slot's disk image and details, so those of the open file
    // are not replaced.
    FileState files;
    FileContext c{*m, quiet, settings, files, {}};
    RiffContext r = riffContext(c);
    if (!LoadRiff(r, *bytes)) return {};
    QuickSlotView view;
    std::memcpy(view.screen.data(), m->displayedScreen(), kScreenBytes);
    std::error_code ec;
    const fs::file_time_type written = fs::last_write_time(file, ec);
    // When the file's time cannot be read, saved keeps its default value.
    if (!ec) view.saved = std::chrono::file_clock::to_sys(written);
    return view;
}

} // namespace quib
