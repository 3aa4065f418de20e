/*
 * Builds the Open and Save As filter lists once each, from two row tables, and derives the Save As
 * extension and proposed name. Open rows name file kinds, and their patterns are gathered from
 * FileKinds in that table's order. Save As rows list their extensions directly. Save As indexes
 * count from 1, as the dialogs do.
 */
#include "shell/dialogs/file_dialog_rules.h"

#include <algorithm>

#include "disk/disk_image.h"
#include "files/file_door.h"

namespace quib {

namespace {

using T = FileType;

// The Open filters: their words, and the kinds whose extensions they list
// (none: every kind).
struct OpenFilterRow {
    const char* description;
    std::vector<FileType> types;
};
// The text inside each description is for display only; the pattern used comes from the listed
// kinds, and an empty list gathers every kind.
const OpenFilterRow kOpenFilterRows[] = {
    {"ZX Spectrum Files", {}},
    {"ZX Spectrum RIFF Files              (*.zx*)", {T::Riff}},
    {"ZX Spectrum Memory Images     (*.sna;*.z80)", {T::Sna, T::Z80}},
    {"ZX Spectrum Tape Images         (*.tap)", {T::Tap, T::Tzx}},
    {"ZX Spectrum (Auto)Disk Images (*.cpd;*.dsk)", {T::Disk}},
    {"ZX Spectrum Files in Zip Files     (*.zip)", {T::Zip}},
    // Later formats, after the listed filters so their indexes stay.
    {"ZX Spectrum SZX Snapshots          (*.szx)", {T::Szx}},
    {"ZX Spectrum Input Recordings     (*.rzx)", {T::Rzx}},
    {"ZX Spectrum Tape Recordings     (*.pzx;*.csw;*.wav)", {T::Pzx, T::Csw, T::Wav}},
};

// Save As file types: the extensions offered, the first being the one a name
// gets (a disk image in the NORM format takes the second).
struct SaveAsRow {
    const char* description;
    FileType type;
    std::vector<std::string_view> extensions;
};
const SaveAsRow kSaveAsRows[] = {
    {"ZX Spectrum RIFF File", T::Riff, {".zxs"}},
    {"ZX Spectrum 48K Memory Image", T::Sna, {".sna"}},
    {"ZX Spectrum Z80 Memory Image", T::Z80, {".z80"}},
    {"ZX Spectrum Disk Image", T::Disk, {".dsk", ".cpd"}},
    {"ZX Spectrum Tape Image", T::Tap, {".tap", ".blk"}},
    {"ZX Spectrum SZX Memory Image", T::Szx, {".szx"}},
};

// Example: {".dsk", ".cpd"} gives "*.dsk;*.cpd"; an empty list gives an empty string.
std::string patternOf(const std::vector<std::string_view>& extensions) {
    std::string pattern;
    for (std::string_view extension : extensions) {
        if (!pattern.empty()) pattern += ';';
        pattern += '*';
        pattern += extension;
    }
    return pattern;
}

// Extensions follow the order of FileKinds, not of `types`, and every kind with a listed type adds
// its own extension.
std::vector<std::string_view> extensionsOf(const std::vector<FileType>& types) {
    std::vector<std::string_view> extensions;
    for (const FileKind& kind : FileKinds())
        if (types.empty() || std::find(types.begin(), types.end(), kind.type) != types.end())
            extensions.push_back(kind.extension);
    return extensions;
}

} // namespace

const std::vector<FileFilter>& OpenFilters() {
    // A function-local static built by a lambda: the list is made on the first call, and later
    // calls return the same vector.
    static const std::vector<FileFilter> filters = [] {
        std::vector<FileFilter> list;
        for (const OpenFilterRow& row : kOpenFilterRows)
            list.push_back({row.description, patternOf(extensionsOf(row.types))});
        return list;
    }();
    return filters;
}

const std::vector<FileFilter>& SaveAsFilters() {
    static const std::vector<FileFilter> filters = [] {
        std::vector<FileFilter> list;
        for (const SaveAsRow& row : kSaveAsRows)
            list.push_back({row.description, patternOf(row.extensions)});
        return list;
    }();
    return filters;
}

std::string SaveAsExtension(int filterIndex, std::span<const uint8_t> diskImage) {
    // Any index outside 1 to the row count falls back to the first row's first extension, ".zxs".
    if (filterIndex < 1 || filterIndex > int(std::size(kSaveAsRows)))
        return std::string(kSaveAsRows[0].extensions[0]);
    const SaveAsRow& row = kSaveAsRows[filterIndex - 1];
    // Only the Disk row has a second choice: index 4 gives ".cpd" for a NORM image and ".dsk"
    // otherwise. Index 5 always gives ".tap".
    const bool norm = row.type == FileType::Disk && DiskImageKind(diskImage) == DiskFormat::Norm;
    return std::string(row.extensions[norm ? 1 : 0]);
}

std::string ReplaceExtension(std::string_view name, std::string_view extension) {
    const size_t slash = name.find_last_of('/');
    const size_t base = slash == std::string_view::npos ? 0 : slash + 1;
    const size_t dot = name.rfind('.');
    // Only a dot after the last '/' that is not the file name's first character counts.
    // "dir.v2/game" has its dot before the base, giving "dir.v2/game.sna"; ".profile" has its dot
    // at the base, giving ".profile.sna".
    const bool hasDot = dot != std::string_view::npos && dot > base;
    std::string result(hasDot ? name.substr(0, dot) : name);
    result += extension;
    return result;
}

std::string ProposedSaveAsName(std::string_view currentFileName, int filterIndex,
                               std::span<const uint8_t> diskImage) {
    // With no current file and index 1, this proposes "ZX Spectrum File.zxs".
    return ReplaceExtension(currentFileName.empty() ? kDefaultSaveName : currentFileName,
                            SaveAsExtension(filterIndex, diskImage));
}

} // namespace quib
