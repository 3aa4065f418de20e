#pragma once
// The one door through which the program reads and writes files: the kind of
// a file comes from its extension alone, the bytes go to that kind's loader,
// and the shared file state follows.
#include <functional>
#include <string>
#include <string_view>

#include "files/file_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "machine/machine_state.h"

namespace quib {

enum class FileType { None, Riff, Sna, Z80, Tap, Disk, Scr, Zip, Tzx };

// The kind named by the extension of `name` (case ignored; a dot at the very
// start of the file name does not count). None without a known extension.
FileType FileTypeOf(std::string_view name);

struct FileContext {
    MachineState& m;
    const Host& host;
    Settings& settings;
    FileState& files;
    // Told the name of each file opened or saved (the recent-file list).
    std::function<void(const std::string& fileName)> addRecentFile;
};

// Opens files.currentFileName. False on failure (after the open-failure
// notice, unless the file was a screen); the name is left as it was.
bool OpenCurrentFile(FileContext& c);
// Saves to files.currentFileName, in the format files.saveAsMode asks for.
bool SaveCurrentFile(FileContext& c);

// The start-up state of the buffers and media.
void InitFileBuffers(FileContext& c);
// A new machine from the menu: no current file, no loaded media flags, no TZX,
// no details; the tape and disk images stay.
void ForgetCurrentFile(FileContext& c);

} // namespace quib
