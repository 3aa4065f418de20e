// Actions on files and media: open, save, tapes, disks, the tape traps.
#include "tools/quibrun/actions.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "disk/insert_disk.h"
#include "files/file_door.h"
#include "tape/rom_traps.h"
#include "tape/tape_deck.h"
#include "tape/tzx_player.h"
#include "tools/quibrun/option_values.h"

namespace quibrun {

bool driveByName(const char*, const char* drive, unsigned& unit) {
    static const Named<unsigned> kDrives[] = {{"A", 0}, {"a", 0}, {"B", 1}, {"b", 1}};
    if (lookUp(kDrives, drive, unit)) return true;
    std::fprintf(stderr, "quibrun: --insert-disk takes drive A or B, not %s\n", drive);
    return false;
}

// The host's file choice answers with the file named on the command line.
int insertDisk(Runner& r, const char* drive, const char* file) {
    unsigned unit;
    if (!driveByName("--insert-disk", drive, unit)) return 2;
    MachineState& m = r.m();
    if (m.model != quib::ModelPlus3) {
        std::fprintf(stderr, "quibrun: --insert-disk needs a +3 (--model plus3 first)\n");
        return 2;
    }
    if (unit == 1) m.diskState.bTwoDrives = true;
    quib::Host chooser;
    chooser.context = const_cast<char*>(file);
    chooser.chooseFileToOpen = [](void* context, std::string_view, std::string_view,
                                  std::string& fileName) {
        fileName = static_cast<const char*>(context);
        return true;
    };
    if (!quib::InsertDisk(m, chooser, unit)) {
        const std::string problem = readProblem(file);
        std::fprintf(stderr, "quibrun: cannot open %s for reading and writing%s%s\n", file,
                     problem.empty() ? "" : ": ", problem.c_str());
        return 1;
    }
    return 0;
}

namespace {

// The second line of a failed open: what the system said, or that the
// content was refused.
void reportOpenFailure(const char* path) {
    std::string problem = readProblem(path);
    if (problem.empty()) problem = "not a file of the kind its extension names, or a damaged one";
    std::fprintf(stderr, "quibrun: cannot open %s: %s\n", path, problem.c_str());
}

} // namespace

// Opens any file the program opens, exactly as the program's open does
// (auto-load included), with the --shift/--ctrl keys held that came before.
// A screen file shows its picture and counts as done.
int openFile(Runner& r, const char* path) {
    r.m();
    const uint32_t held = r.headless.input.heldModifiers.load() | r.modifiersForOpen;
    r.modifiersForOpen = 0;
    const unsigned notices = r.headless.noticesShown;
    quib::FileContext c = r.fileContext();
    if (quib::OpenFileByName(c, path, held)) return 0;
    if (quib::FileTypeOf(path) == quib::FileType::Scr && r.headless.noticesShown == notices &&
        std::filesystem::is_regular_file(path))
        return 0;
    reportOpenFailure(path);
    return 1;
}

int holdShift(Runner& r, const char*) {
    r.modifiersForOpen |= quib::ModLeftShift;
    return 0;
}

int holdCtrl(Runner& r, const char*) {
    r.modifiersForOpen |= quib::ModCtrl;
    return 0;
}

// A tape goes into the deck without starting, as an open with Shift held.
bool tapeByName(const char*, const char* path, quib::FileType& type) {
    type = quib::FileTypeOf(path);
    if (type == quib::FileType::Tap || type == quib::FileType::Tzx || type == quib::FileType::Pzx ||
        type == quib::FileType::Csw || type == quib::FileType::Wav)
        return true;
    std::fprintf(stderr,
                 "quibrun: cannot insert %s: not a .tap, .blk, .tzx, .pzx, .csw or .wav file\n",
                 path);
    return false;
}

int insertTape(Runner& r, const char* path) {
    quib::FileType type;
    if (!tapeByName("--tape", path, type)) return 2;
    r.modifiersForOpen |= quib::ModLeftShift;
    return openFile(r, path);
}

int playTape(Runner& r, const char*) {
    MachineState& m = r.m();
    if (!quib::PlayerTapePresent(m.tape)) {
        std::fprintf(stderr,
                     "quibrun: --play needs a TZX, PZX, CSW or WAV tape (--tape FILE first)\n");
        return 2;
    }
    quib::TzxPlayStop(m);
    return 0;
}

int setTraps(Runner& r, const char* value) {
    bool on;
    if (!parseOnOff("--traps", value, on)) return 2;
    MachineState& m = r.m();
    m.tape.bRomTraps = on; // also for the ROMs of later resets
    quib::SetRomTraps(m, on);
    return 0;
}

// Saves as the program's Save As does: the format follows the extension. A
// screen file is written and counts as done.
int saveFile(Runner& r, const char* path) {
    const unsigned notices = r.headless.noticesShown;
    quib::FileContext c = r.fileContext();
    if (quib::SaveFileAs(c, path, r.headless.input.heldModifiers.load())) return 0;
    if (quib::FileTypeOf(path) == quib::FileType::Scr && r.headless.noticesShown == notices)
        return 0;
    const std::string problem = writeProblem(path);
    std::fprintf(stderr, "quibrun: cannot save %s%s%s\n", path, problem.empty() ? "" : ": ",
                 problem.c_str());
    return 1;
}

} // namespace quibrun
