#pragma once
// The rules behind the Open and Save As dialogs, free of widgets: the filter
// lists, the extension each Save As file type gives a name, and the name the
// dialog proposes. The patterns come from the file door's table of file kinds
// (FileKinds), so the dialogs offer what the door opens.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

struct FileFilter {
    std::string description; // shown as is, runs of spaces included
    std::string pattern;     // patterns separated by ';'
};

// The Open dialog's filters; the first offers every kind the door opens.
const std::vector<FileFilter>& OpenFilters();
// Save As file types, numbered from 1 as the dialog's filter index.
const std::vector<FileFilter>& SaveAsFilters();

// The name Save As proposes when there is no current file.
inline constexpr std::string_view kDefaultSaveName = "ZX Spectrum File";

// The extension (with its dot) of Save As file type `filterIndex`; a disk
// image is a ".cpd" when `diskImage` is in the NORM format. Unknown indices give ".zxs".
std::string SaveAsExtension(int filterIndex, std::span<const uint8_t> diskImage);

// `name` with the extension of its file name replaced by `extension`, or
// with `extension` appended when the file name has no dot (a leading dot, as
// in ".profile", does not count).
std::string ReplaceExtension(std::string_view name, std::string_view extension);

// The name Save As starts with: the current file, or kDefaultSaveName, with
// the extension of `filterIndex`.
std::string ProposedSaveAsName(std::string_view currentFileName, int filterIndex,
                               std::span<const uint8_t> diskImage);

} // namespace quib
