#pragma once
// The settings store on Linux: a text file in the registry-export style,
// read whole at start and written atomically at exit, behind the Host's
// readRegistryValue / writeRegistryValue / flushRegistry services.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/atomic_file.h" // WriteFileAtomically, which saves the file
#include "host/registry_value.h"

namespace quib {

// The settings store: a text file in the style of a registry export.
//
//   [Software\Tarvo\quib\1.03]
//   "iZXModel"=hex:40,00,00,00
//   "dwCycleMS"=dword:00000014
//   "MRUList"="abc"
//
// Key paths and value names compare without regard to ASCII case. Everything
// read is written back in its place, including lines that could not be read,
// so a damaged or hand-edited file loses nothing but what is overwritten.

// A line of a section: a value, or text kept as read (a blank line, a comment,
// a line that could not be read, anything in a section without a usable header).
struct RegistryItem {
    bool raw = false;
    std::string text; // raw: the line(s) as read, without the final line feed
    std::string name; // value name as written; empty for the default value "@"
    std::string foldedName;
    RegistryValue value;
};

struct RegistrySection {
    // False for the lines before the first header and for a header that could
    // not be read; such a section holds only raw lines.
    bool valid = false;
    // The key path; for an invalid section its header line as read (empty for
    // the lines before the first header).
    std::string path;
    std::string foldedPath;
    std::vector<RegistryItem> items;
};

struct RegistryFile {
    std::vector<RegistrySection> sections;
    // Folded key path to the sections holding it, in file order; a key may
    // appear more than once, the later value winning.
    std::unordered_map<std::string, std::vector<size_t>> keySections;
};

// Never fails: lines that cannot be read are kept as raw text.
RegistryFile ParseRegistryFile(std::string_view text);
std::string FormatRegistryFile(const RegistryFile& file);

// The value in force (the last one when a name appears more than once), or null.
const RegistryValue* FindRegistryValue(const RegistryFile& file, std::string_view key,
                                       std::string_view name);
// Replaces the value in force or adds it, creating the key when missing. False,
// with nothing changed, for a key or name the file cannot represent.
bool SetRegistryValue(RegistryFile& file, std::string_view key, std::string_view name,
                      const RegistryValue& value);

// A settings file is a few kilobytes; a much larger one is not ours to rewrite,
// and its lines would cost far more memory than its bytes.
inline constexpr uintmax_t kRegistryFileLimit = 1u << 20;

enum class RegistryFileStatus {
    Loaded,
    Missing,    // no such file: an empty store
    Unreadable, // exists but cannot be read, or is too large: must not be overwritten
};
RegistryFileStatus LoadRegistryFile(const std::filesystem::path& path, RegistryFile& file);
// Creates the folder when missing; replaces the file atomically.
bool SaveRegistryFile(const std::filesystem::path& path, const RegistryFile& file);

// The settings file: $QUIB_CONFIG_DIR/settings.reg when that is set, else
// quib/settings.reg under $XDG_CONFIG_HOME (when absolute) or $HOME/.config.
// Empty when none of them is set.
std::filesystem::path SettingsFilePath();

} // namespace quib
