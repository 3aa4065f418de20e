#pragma once
// The one door through which the program reads and writes files: the kind of
// a file comes from its extension alone, the bytes go to that kind's loader,
// and the shared file state follows.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "files/file_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "machine/machine_state.h"

namespace quib {

enum class FileType { None, Riff, Sna, Z80, Tap, Disk, Scr, Zip, Tzx, Szx, Rzx, Pzx, Csw, Wav };

// The kind named by the extension of `name` (case ignored; a dot at the very
// start of the file name does not count). None without a known extension.
FileType FileTypeOf(std::string_view name);

// The table behind FileTypeOf: every extension the door opens (with its dot),
// and the kind it names. The Open and Save As dialogs build their filters from it.
struct FileKind {
    std::string_view extension;
    FileType type;
};
std::span<const FileKind> FileKinds();

struct FileContext {
    MachineState& m;
    const Host& host;
    Settings& settings;
    FileState& files;
    // Told the name of each file opened or saved (the recent-file list).
    std::function<void(const std::string& fileName)> addRecentFile;
};

// Every open and save receives the ModifierKeys the user held as the command
// began. Shift: an open inserts a tape or disk without starting it, a save
// leaves the machine state out of the container. Ctrl: an open shows the tape
// browser first, a save attaches tape and disk whatever bAttachTapes says.
//
// A relative name is taken from files.currentFolder (the folder of the last
// open) when there is one, else from the process's working directory, which
// no open or save changes.

// Opens files.currentFileName. False on failure (after the open-failure
// notice, unless the file was a screen); the name is left as it was. On
// success the name is made absolute, its folder becomes files.currentFolder
// and the host's caption follows the name (once per open).
bool OpenCurrentFile(FileContext& c, uint32_t modifiers);
// Saves to files.currentFileName, in the format files.saveAsMode asks for. On
// success the name saved to (absolute) becomes current; on failure the name
// stays.
bool SaveCurrentFile(FileContext& c, uint32_t modifiers);

// The open-by-name command (a dropped file, the command line, a recent file):
// `fileName` becomes the current file and is opened. When the open fails the
// previous name comes back if `restoreOnFailure`.
bool OpenFileByName(FileContext& c, std::string_view fileName, uint32_t modifiers,
                    bool restoreOnFailure = true);

// The Save command for the current file: always the program's own container,
// under the current name with its extension made ".zxs". With no current file
// nothing is done and the result is false: the menu runs Save As instead. On
// success the host's caption follows the name.
bool SaveFile(FileContext& c, uint32_t modifiers);

// Save As with the name already chosen (by the dialog or the command line): the
// format follows the extension. When the save fails (or writes a screen, which
// is not a file to continue with) the previous name comes back.
bool SaveFileAs(FileContext& c, std::string_view fileName, uint32_t modifiers);

// The start-up state of the buffers and media.
void InitFileBuffers(FileContext& c);
// A new machine from the menu: no current file, no loaded media flags, no TZX,
// no details; the tape and disk images stay.
void ForgetCurrentFile(FileContext& c);

} // namespace quib
