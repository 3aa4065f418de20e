#include "shell/dialogs/file_dialog_rules.h"

#include <cstring>

namespace quib {

const std::array<FileFilter, 10> kOpenFilters = {{
    {"ZX Spectrum Files",
     "*.blk;*.cpd;*.dsk;*.scr;*.slt;*.sna;*.tap;*.tzx;*.z80;*.zip;*.zx*;*.szx;*.rzx"},
    {"ZX Spectrum RIFF Files              (*.zx*)", "*.zx*"},
    {"ZX Spectrum Memory Images     (*.sna;*.z80)", "*.slt;*.sna;*.z80"},
    {"ZX Spectrum Tape Images         (*.tap)", "*.blk;*.tap;*.tzx"},
    {"ZX Spectrum (Auto)Disk Images (*.cpd;*.dsk)", "*.cpd;*.dsk"},
    {"ZX Spectrum Files in Zip Files     (*.zip)", "*.zip"},
    {"ZX Spectrum SZX Snapshots          (*.szx)", "*.szx"},
    {"ZX Spectrum Input Recordings     (*.rzx)", "*.rzx"},
    {"ZX Spectrum Tape Recordings     (*.pzx;*.csw;*.wav)", "*.csw;*.pzx;*.wav"},
    {"All ZX Spectrum Files and Tape Recordings",
     "*.blk;*.cpd;*.csw;*.dsk;*.pzx;*.rzx;*.scr;*.slt;*.sna;*.szx;*.tap;*.tzx;*.wav;*.z80;*.zip;"
     "*.zx*"},
}};

const std::array<FileFilter, 6> kSaveAsFilters = {{
    {"ZX Spectrum RIFF File", "*.zxs"},
    {"ZX Spectrum 48K Memory Image", "*.sna"},
    {"ZX Spectrum Z80 Memory Image", "*.z80"},
    {"ZX Spectrum Disk Image", "*.dsk;*.cpd"},
    {"ZX Spectrum Tape Image", "*.tap;*.blk"},
    {"ZX Spectrum SZX Memory Image", "*.szx"},
}};

std::string SaveAsExtension(int filterIndex, std::span<const uint8_t> diskImage) {
    switch (filterIndex) {
    case 2: return ".sna";
    case 3: return ".z80";
    case 4:
        return diskImage.size() >= 4 && std::memcmp(diskImage.data(), "NORM", 4) == 0 ? ".cpd"
                                                                                      : ".dsk";
    case 5: return ".tap";
    case 6: return ".szx";
    default: return ".zxs";
    }
}

std::string ReplaceExtension(std::string_view name, std::string_view extension) {
    const size_t slash = name.find_last_of('/');
    const size_t base = slash == std::string_view::npos ? 0 : slash + 1;
    const size_t dot = name.rfind('.');
    const bool hasDot = dot != std::string_view::npos && dot > base;
    std::string result(hasDot ? name.substr(0, dot) : name);
    result += extension;
    return result;
}

std::string ProposedSaveAsName(std::string_view currentFileName, int filterIndex,
                               std::span<const uint8_t> diskImage) {
    return ReplaceExtension(currentFileName.empty() ? kDefaultSaveName : currentFileName,
                            SaveAsExtension(filterIndex, diskImage));
}

} // namespace quib
