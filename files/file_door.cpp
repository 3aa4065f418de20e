#include "files/file_door.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "base/atomic_file.h"
#include "disk/disk_image.h"
#include "disk/fdc.h"
#include "files/open_media.h"
#include "files/riff_container.h"
#include "files/rzx_player.h"
#include "files/scr.h"
#include "files/sna.h"
#include "files/szx.h"
#include "files/tape_details.h"
#include "files/z80_snapshot.h"
#include "files/zip_archive.h"
#include "host/notice.h"
#include "tape/tape_deck.h"

namespace quib {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOpenFailed =
    "ERROR: Unable to open file.\n\nThe file you have selected could not be opened or the format "
    "is not recognized. Please specify a valid filename and|or one of the supported file types.";
constexpr std::string_view kSaveTypeWarning =
    "WARNING: Unsupported file type.\n\nThe file format you have specified cannot support all "
    "quib's futures. The default file format was used, instead.\nSelect ZX|Save As if you MUST "
    "save to this format.";
constexpr std::string_view kSaveTypeError =
    "ERROR: Unsupported file type.\n\nThis release of quib cannot save files in the format you "
    "have specified.";
constexpr std::string_view kNoTapeData = "ERROR: No tape data.";
constexpr std::string_view kNoDiskData = "ERROR: No disk data.";
constexpr std::string_view kWrongDiskFormat =
    "ERROR: Current disk data is not in the requested format.";
constexpr std::string_view kCreateFailed =
    "ERROR: Unable to create file.\n\nquib could not write to the file or folder you have "
    "selected. Please specify a valid filename and|or a file that is not in use by another "
    "application.";

// No Spectrum file comes near this (disk images stop at 16 MB); refusing
// anything larger keeps a stray choice or a lying ZIP header from exhausting
// memory.
constexpr uint64_t kMaxFileBytes = uint64_t{64} << 20;
// A recording of a whole cassette is larger: an hour of CD-quality stereo
// is some 640 MB. It is read whole and decoded as it plays.
constexpr uint64_t kMaxRecordingBytes = uint64_t{1} << 30;

uint64_t maxBytesOf(FileType type) {
    return type == FileType::Wav ? kMaxRecordingBytes : kMaxFileBytes;
}

constexpr std::string_view kPlainSaveExtension = ".zxs";

using ExtensionRow = FileKind;

constexpr ExtensionRow kExtensionTable[] = {
    {".zxd", FileType::Riff},    {".zxdisk", FileType::Riff}, {".zxs", FileType::Riff},
    {".zxsnap", FileType::Riff}, {".zxt", FileType::Riff},    {".zxtape", FileType::Riff},
    {".sna", FileType::Sna},     {".z80", FileType::Z80},     {".slt", FileType::Z80},
    {".blk", FileType::Tap},     {".tap", FileType::Tap},     {".cpd", FileType::Disk},
    {".dsk", FileType::Disk},    {".p3d", FileType::Disk},    {".scr", FileType::Scr},
    {".zip", FileType::Zip},     {".tzx", FileType::Tzx},     {".szx", FileType::Szx},
    {".rzx", FileType::Rzx},     {".pzx", FileType::Pzx},     {".csw", FileType::Csw},
    {".wav", FileType::Wav},
};

char lower(char ch) {
    return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch;
}

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

// Where the extension of `name` starts: its file name's last dot, unless that
// dot begins the file name. npos without one. Only the file name is searched,
// so that a dotted folder never lends its extension to a file without one.
size_t extensionStart(std::string_view name) {
    const size_t separator = name.find_last_of("/\\");
    const size_t base = separator == std::string_view::npos ? 0 : separator + 1;
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot <= base) return std::string_view::npos;
    return dot;
}

// Names become absolute once they are in use: a relative name is taken from
// the folder of the last open, and would lead elsewhere after the next one.
std::string absoluteName(const FileState& f, const std::string& name) {
    if (name.empty()) return name;
    fs::path path(name);
    if (path.is_relative() && !f.currentFolder.empty()) path = fs::path(f.currentFolder) / path;
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    return ec ? name : full.string();
}

// The folder part of `name` becomes the current folder (where the next file
// dialog starts, and what the next relative name is taken from).
void enterFolderOf(FileState& f, const std::string& name) {
    const size_t separator = name.find_last_of("/\\");
    if (separator == std::string::npos) return;
    f.currentFolder = separator == 0 ? name.substr(0, 1) : name.substr(0, separator);
}

// The whole file, with kBufferSlack bytes of `fill` behind it. Nothing when the
// file cannot be opened, is too large to be a Spectrum file, or gives fewer
// bytes than its size.
std::optional<PaddedBytes> readWhole(const std::string& name, uint8_t fill, uint64_t limit) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(fs::path(name), ec);
    if (ec || size > limit) return std::nullopt;
    std::ifstream in(fs::path(name), std::ios::binary);
    if (!in) return std::nullopt;
    PaddedBytes file(size_t(size), fill);
    in.read(reinterpret_cast<char*>(file.data()), std::streamsize(size));
    if (in.gcount() != std::streamsize(size)) return std::nullopt;
    return file;
}

RiffContext riffContext(FileContext& c) {
    return RiffContext{
        c.m, c.host, c.settings, c.files.diskImage, c.files.diskLoaded, c.files.details, {}, {}};
}

// A container opened: media it holds without machine state start as an
// opened tape or disk does.
RiffContext riffContext(FileContext& c, OpenRun& run) {
    RiffContext r = riffContext(c);
    r.autoLoadTape = [&c, &run](bool useConfiguredModel) {
        AutoLoadTape(c, run, useConfiguredModel);
    };
    r.autoBootDisk = [&c, &run] { AutoBootDisk(c, run); };
    return r;
}

// A snapshot or screen goes into the work buffer, where its loader reads it.
std::span<const uint8_t> intoWorkBuffer(FileState& f, PaddedBytes&& file) {
    f.workBuffer = std::move(file);
    return f.workBuffer.span();
}

// A disk image becomes the disk in drive A. The drive is given the new block
// at once: it may still point into the buffer just replaced.
void intoDriveA(FileContext& c, PaddedBytes&& file) {
    c.files.diskImage.bytes = std::move(file);
    AttachMemoryImage(c.m.diskState, 0, c.files.diskImage.image());
    c.files.diskLoaded = true;
}

void clearMediaFlags(FileContext& c) {
    c.m.tape.tapeLoaded = false;
    c.files.diskLoaded = false;
}

// The disks and tape an SZX file brought, where the machine record alone
// cannot keep them, and what the user should know about the file.
void applySzxMedia(FileContext& c, SzxOpened& opened) {
    MachineState& m = c.m;
    c.files.diskLoaded = false;
    if (!opened.tapeInserted) {
        m.tape.tapeLoaded = false;
        EjectTzx(m);
    }
    if (m.model == ModelPlus3 && opened.plus3Block) {
        for (unsigned drive = 0; drive < kDriveCount; ++drive) {
            SzxDisk& disk = opened.disks[drive];
            if (!disk.present) {
                EjectDisk(m.diskState, drive);
                continue;
            }
            if (drive == 1) m.diskState.bTwoDrives = true;
            if (!disk.embedded) {
                if (!AttachImageFile(m.diskState, drive, fs::path(disk.fileName)))
                    opened.warnings.push_back("The disk image \"" + disk.fileName +
                                              "\" the snapshot names cannot be opened: the "
                                              "drive stays empty.");
                continue;
            }
            if (drive == 0) {
                intoDriveA(c, std::move(disk.image));
            } else {
                c.files.diskImageB.bytes = std::move(disk.image);
                AttachMemoryImage(m.diskState, 1, c.files.diskImageB.image());
            }
        }
    }
    c.files.details.creator = opened.creator;
    if (opened.warnings.empty()) return;
    std::string text = "WARNING: The snapshot was opened with these differences:";
    for (const std::string& w : opened.warnings) text += "\n\n" + w;
    ShowNotice(c.host, text);
}

// Hands the bytes of a file or a ZIP entry to the loader of `type` and starts
// a tape or disk. False when the loader refused them; the machine and media
// are then as they were. No kind of Spectrum file is empty.
bool loadBytes(FileContext& c, OpenRun& run, FileType type, PaddedBytes&& file) {
    MachineState& m = c.m;
    if (file.empty()) return false;
    switch (type) {
    case FileType::Riff: {
        RiffContext r = riffContext(c, run);
        return LoadRiff(r, intoWorkBuffer(c.files, std::move(file)));
    }
    case FileType::Sna:
        if (!LoadSna(m, file.span())) return false;
        intoWorkBuffer(c.files, std::move(file));
        clearMediaFlags(c);
        return true;
    case FileType::Z80:
        if (!LoadZ80(m, file.span())) return false;
        intoWorkBuffer(c.files, std::move(file));
        clearMediaFlags(c);
        return true;
    case FileType::Szx: {
        SzxOpened opened;
        if (!LoadSzx(m, file.span(), opened)) return false;
        intoWorkBuffer(c.files, std::move(file));
        applySzxMedia(c, opened);
        return true;
    }
    case FileType::Scr:
        if (!LoadScr(m, file.span())) return false;
        intoWorkBuffer(c.files, std::move(file));
        clearMediaFlags(c);
        return true;
    case FileType::Tap: {
        if (!InsertTapFile(m, std::move(file))) return false;
        AutoLoadTape(c, run, true);
        return true;
    }
    case FileType::Disk: {
        if (!IsDiskImageFile(file.span())) return false;
        intoDriveA(c, std::move(file));
        AutoBootDisk(c, run);
        return true;
    }
    case FileType::Tzx: {
        if (!InsertTzxFile(m, std::move(file))) return false;
        c.files.diskLoaded = false;
        AutoLoadTzx(c, run);
        return true;
    }
    case FileType::Rzx: {
        std::string problem;
        if (!StartRzxPlayback(m, file.span(), problem)) {
            ShowNotice(c.host, "ERROR: Unable to play the recording.\n\n" + problem);
            run.failureReported = true;
            return false;
        }
        intoWorkBuffer(c.files, std::move(file));
        clearMediaFlags(c);
        EjectTzx(m);
        c.files.details.creator = m.rzxPlayer->recording.creator;
        return true;
    }
    case FileType::Pzx:
    case FileType::Csw:
    case FileType::Wav: {
        const SignalFormat format = type == FileType::Pzx   ? SignalFormat::Pzx
                                    : type == FileType::Csw ? SignalFormat::Csw
                                                            : SignalFormat::Wav;
        if (!InsertSignalTapeFile(m, format, std::move(file))) return false;
        c.files.diskLoaded = false;
        AutoLoadTzx(c, run);
        return true;
    }
    case FileType::Zip:
    case FileType::None: break;
    }
    return false;
}

// The first entry of the archive of a kind the program opens: archives often
// begin with a folder or a read-me. Not found when none is.
ZipEntryInfo firstOpenableEntry(std::span<const uint8_t> zip, ZipEntryInfo entry) {
    for (; entry.found; entry = ZipNextEntry(zip, entry)) {
        const FileType type = FileTypeOf(entry.name);
        if (type != FileType::None && type != FileType::Zip) return entry;
    }
    return entry;
}

// Opens the first entry of the archive `name` that the program opens;
// `entryType` tells what it was.
bool openZip(FileContext& c, OpenRun& run, const std::string& name, FileType& entryType) {
    // 0xFF behind the archive: past its end no signature can appear.
    const std::optional<PaddedBytes> archive = readWhole(name, 0xFF, kMaxRecordingBytes);
    if (!archive) return false;
    const std::span<const uint8_t> zip = archive->span();
    const ZipEntryInfo info = firstOpenableEntry(zip, ZipProbe(c.host, zip));
    if (!info.found) return false;
    entryType = FileTypeOf(info.name);
    // The entry's declared size bounds the extraction, and the archive bounds
    // what that size may honestly be; a larger claim fails the length check.
    const size_t length = size_t(std::min(
        {uint64_t(info.uncompressedSize), InflateLimit(zip.size()), maxBytesOf(entryType)}));
    PaddedBytes entry(length);
    // Extracted aside: a failed extraction leaves every buffer as it was.
    if (!ZipExtract(c.host, c.settings, zip, info, entry.span())) return false;
    if (!loadBytes(c, run, entryType, std::move(entry))) return false;
    enterFolderOf(c.files, name);
    return true;
}

enum class OpenOutcome {
    Opened,
    Failed,
    Screen, // a screen shown: reported as not opened, silently
};

// Opens a file of any kind but ZIP. A screen is shown, then reported as not
// opened: it is a picture, not a file to continue with.
OpenOutcome openDirect(FileContext& c, OpenRun& run, const std::string& name, FileType type) {
    std::optional<PaddedBytes> file = readWhole(name, 0, maxBytesOf(type));
    if (!file) return OpenOutcome::Failed;
    enterFolderOf(c.files, name);
    if (type == FileType::Scr)
        return LoadScr(c.m, file->span()) ? OpenOutcome::Screen : OpenOutcome::Failed;
    return loadBytes(c, run, type, std::move(*file)) ? OpenOutcome::Opened : OpenOutcome::Failed;
}

enum class SaveOutcome {
    Saved,
    Failed,   // nothing told the user yet
    Reported, // a notice already said why
    Screen,   // a screen written: reported as not saved, silently
};

SaveOutcome writeOut(const std::string& name, std::span<const uint8_t> bytes) {
    return WriteFileAtomically(fs::path(name), bytes) ? SaveOutcome::Saved : SaveOutcome::Failed;
}

SaveOutcome saveDisk(FileContext& c, const std::string& name) {
    const std::span<const uint8_t> image = DiskInDriveA(c.m.diskState, c.files.diskImage);
    const DiskFormat kind = DiskImageKind(image);
    if (kind == DiskFormat::None) {
        ShowNotice(c.host, kNoDiskData);
        return SaveOutcome::Reported;
    }
    const std::string_view extension = std::string_view(name).substr(extensionStart(name));
    const bool asRequested = (sameText(extension, ".dsk") &&
                              (kind == DiskFormat::Dsk || kind == DiskFormat::ExtendedDsk)) ||
                             (sameText(extension, ".cpd") && kind == DiskFormat::Norm);
    if (!asRequested) {
        ShowNotice(c.host, kWrongDiskFormat);
        return SaveOutcome::Reported;
    }
    return writeOut(name, image);
}

// Save As: the extension names the format.
SaveOutcome saveAs(FileContext& c, const std::string& name, uint32_t modifiers) {
    MachineState& m = c.m;
    switch (FileTypeOf(name)) {
    case FileType::Riff:
        return SaveRiff(riffContext(c), fs::path(name), modifiers) ? SaveOutcome::Saved
                                                                   : SaveOutcome::Failed;
    case FileType::Sna: return writeOut(name, BuildSna(m));
    case FileType::Z80: return writeOut(name, BuildZ80(m));
    case FileType::Szx: return writeOut(name, BuildSzx(m));
    case FileType::Tap:
        if (IsDefaultTape(m.tape.tap)) {
            ShowNotice(c.host, kNoTapeData);
            return SaveOutcome::Reported;
        }
        return writeOut(name, m.tape.tap.data());
    case FileType::Disk: return saveDisk(c, name);
    case FileType::Scr: {
        const SaveOutcome written = writeOut(name, BuildScr(m));
        return written == SaveOutcome::Saved ? SaveOutcome::Screen : written;
    }
    case FileType::Zip:
    case FileType::Tzx:
    case FileType::Rzx:
    case FileType::Pzx:
    case FileType::Csw:
    case FileType::Wav:
    case FileType::None: break;
    }
    ShowNotice(c.host, kSaveTypeError);
    return SaveOutcome::Reported;
}

// Tapes the signal player plays: the deck keeps them through the open.
bool isPlayerTape(FileType type) {
    return type == FileType::Tzx || type == FileType::Pzx || type == FileType::Csw ||
           type == FileType::Wav;
}

void refreshTitle(const FileContext& c) {
    if (c.host.refreshTitle) c.host.refreshTitle(c.host.context, c.files.currentFileName);
}

} // namespace

FileType FileTypeOf(std::string_view name) {
    const size_t dot = extensionStart(name);
    if (dot == std::string_view::npos) return FileType::None;
    const std::string_view extension = name.substr(dot);
    for (const ExtensionRow& row : kExtensionTable) {
        if (sameText(extension, row.extension)) return row.type;
    }
    return FileType::None;
}

std::span<const FileKind> FileKinds() {
    return kExtensionTable;
}

bool OpenCurrentFile(FileContext& c, uint32_t modifiers) {
    FileState& f = c.files;
    const std::string requested = f.currentFileName;
    const FileType type = FileTypeOf(requested);
    // The loaders and the auto-load see the name the file will be known by.
    const std::string name = absoluteName(f, requested);
    f.currentFileName = name;
    OpenRun run{modifiers};
    FileType loaded = type; // for a ZIP, the kind of its entry
    OpenOutcome outcome = OpenOutcome::Failed;
    if (type == FileType::Zip) {
        outcome = openZip(c, run, name, loaded) ? OpenOutcome::Opened : OpenOutcome::Failed;
    } else if (type != FileType::None) {
        outcome = openDirect(c, run, name, type);
    }
    if (outcome != OpenOutcome::Opened) {
        f.currentFileName = requested;
        if (outcome == OpenOutcome::Failed && !run.failureReported)
            ShowNotice(c.host, kOpenFailed, &c.settings.bWarnOnUnsupportedOpen);
        return false;
    }
    // Whatever else is opened takes the machine away from a recording playing.
    if (loaded != FileType::Rzx) StopRzxPlayback(c.m, "Playback ended: another file was opened.");
    // A snapshot with a tape of its own has put it in the deck already.
    if (!isPlayerTape(loaded) && loaded != FileType::Szx && loaded != FileType::Rzx) EjectTzx(c.m);
    if (type != FileType::Riff) {
        std::string creator = std::move(f.details.creator); // set by the snapshot's loader
        f.details = FileDetails{};
        if (loaded == FileType::Szx || loaded == FileType::Rzx)
            f.details.creator = std::move(creator);
    }
    // A PZX tape describes itself.
    if (loaded == FileType::Pzx)
        f.details = DetailsOfPzx(ReadPzxInfo(c.m.tape.signal.bytes.span()));
    // A container saved during a trap-driven load resumes with the TAPE light on.
    c.m.tape.tapeBusy = c.m.tape.tapeLoaded && c.m.tape.tap.remaining != 0;
    if (c.addRecentFile) c.addRecentFile(f.currentFileName);
    ShowOpenCaption(c, run);
    return true;
}

bool SaveCurrentFile(FileContext& c, uint32_t modifiers) {
    if (!DiskAllowsSave(c.m, c.host)) return false;
    FileState& f = c.files;
    std::string target = absoluteName(f, f.currentFileName);
    SaveOutcome outcome = SaveOutcome::Failed;
    // A plain Save keeps everything: always the container, always ".zxs". So
    // does a Save As in a format that cannot hold the machine.
    const FileType type = FileTypeOf(target);
    const bool asDefault = !f.saveAsMode || (type == FileType::Sna && !SnaHolds(c.m));
    if (target.empty()) {
        outcome = SaveOutcome::Failed;
    } else if (asDefault) {
        if (type != FileType::Riff)
            ShowNotice(c.host, kSaveTypeWarning, &c.settings.bWarnOnUnsupportedSave);
        const size_t dot = extensionStart(target);
        if (dot != std::string::npos) target.resize(dot);
        target += kPlainSaveExtension;
        outcome = SaveRiff(riffContext(c), fs::path(target), modifiers) ? SaveOutcome::Saved
                                                                        : SaveOutcome::Failed;
    } else {
        outcome = saveAs(c, target, modifiers);
    }
    switch (outcome) {
    case SaveOutcome::Saved:
        f.currentFileName = target;
        if (c.addRecentFile) c.addRecentFile(f.currentFileName);
        return true;
    case SaveOutcome::Failed: ShowNotice(c.host, kCreateFailed); return false;
    case SaveOutcome::Reported:
    case SaveOutcome::Screen: break;
    }
    return false;
}

bool OpenFileByName(FileContext& c, std::string_view fileName, uint32_t modifiers,
                    bool restoreOnFailure) {
    const std::string previous = c.files.currentFileName;
    c.files.saveAsMode = false;
    c.files.currentFileName = std::string(fileName);
    if (OpenCurrentFile(c, modifiers)) return true;
    if (restoreOnFailure) c.files.currentFileName = previous;
    return false;
}

bool SaveFile(FileContext& c, uint32_t modifiers) {
    c.files.saveAsMode = false;
    if (c.files.currentFileName.empty() || !SaveCurrentFile(c, modifiers)) return false;
    refreshTitle(c);
    return true;
}

bool SaveFileAs(FileContext& c, std::string_view fileName, uint32_t modifiers) {
    const std::string previous = c.files.currentFileName;
    c.files.saveAsMode = true;
    c.files.currentFileName = std::string(fileName);
    const bool saved = SaveCurrentFile(c, modifiers);
    c.files.saveAsMode = false;
    if (!saved) {
        c.files.currentFileName = previous;
        return false;
    }
    refreshTitle(c);
    return true;
}

void InitFileBuffers(FileContext& c) {
    // Out of the drive before its block is replaced.
    EjectDisk(c.m.diskState, 0);
    FileState& f = c.files;
    f.workBuffer = PaddedBytes();
    f.diskImage = DiskImageBuffer{};
    f.diskLoaded = false;
    f.details = FileDetails{};
    f.saveAsMode = false;
    InsertDefaultTape(c.m);
    EjectTzx(c.m);
}

void ForgetCurrentFile(FileContext& c) {
    c.files.currentFileName.clear();
    ForgetTapes(c.m);
    c.files.diskLoaded = false;
    c.files.details = FileDetails{};
}

} // namespace quib
