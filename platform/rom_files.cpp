/*
 * Collects the folders to search in order, then for each ROM image name takes the first file
 * "<name>.BIN" found in them. That file is accepted only if it is a regular file exactly
 * kRomImageSize bytes long and reads in full. Accepted images go into the RomSet's replacements
 * under their name, and every other name keeps its built-in image.
 */
#include "platform/rom_files.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "machine/models.h"

namespace quib {

namespace fs = std::filesystem;

namespace {

// The first file of that name on the search path, as a path lookup would
// find it; empty when there is none.
fs::path findOnPath(const std::vector<fs::path>& folders, const std::string& fileName) {
    // A candidate whose status fails is passed over, and so is a directory of that name. Any other
    // entry ends the search even if it turns out unusable later.
    for (const fs::path& folder : folders) {
        std::error_code ec;
        fs::path candidate = folder / fileName;
        const fs::file_status st = fs::status(candidate, ec);
        if (!ec && fs::exists(st) && !fs::is_directory(st)) return candidate;
    }
    return {};
}

bool readExactImage(const fs::path& file, std::array<uint8_t, kRomImageSize>& image) {
    std::error_code ec;
    // ec is tested after both calls, so a failed size query also refuses the file.
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) != kRomImageSize || ec)
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    in.read(reinterpret_cast<char*>(image.data()), kRomImageSize);
    // A file that grew or shrank after the size check is not taken either.
    return in.gcount() == std::streamsize(kRomImageSize) && in.peek() == EOF;
}

} // namespace

std::vector<fs::path> RomSearchFolders() {
    std::vector<fs::path> folders;
    std::error_code ec;
    // On Linux /proc/self/exe links to the running program; if it cannot be read, that folder is
    // left out.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) folders.push_back(exe.parent_path());
    fs::path cwd = fs::current_path(ec);
    if (!ec) folders.push_back(cwd);
    if (const char* path = std::getenv("PATH")) {
        std::string all(path);
        size_t start = 0;
        // Empty entries are skipped: "/bin::/usr/bin" gives two folders. Once start reaches the
        // length, one last pass finds nothing and moves start past the end.
        while (start <= all.size()) {
            size_t end = all.find(':', start);
            if (end == std::string::npos) end = all.size();
            if (end > start) folders.emplace_back(all.substr(start, end - start));
            start = end + 1;
        }
    }
    return folders;
}

RomSet FindRomFiles(const std::vector<fs::path>& folders) {
    RomSet set;
    for (const std::string_view name : RomImageNames()) {
        const fs::path file = findOnPath(folders, std::string(name) + ".BIN");
        std::array<uint8_t, kRomImageSize> image;
        // An image that fails to read is dropped, and the built-in one stands for that name.
        if (!file.empty() && readExactImage(file, image))
            set.replacements.emplace(std::string(name), image);
    }
    return set;
}

} // namespace quib
