#pragma once
// SZX ("ZXST") snapshots: the whole machine of every model in tagged blocks
// (processor, ULA and paging, RAM pages, AY, tape, +3 drives). The file door
// opens and saves them; the RZX player and recorder carry them inside
// recordings. Reading decodes the whole file into a staging record first, so
// that a file whose blocks lie is refused with the machine untouched.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/padded_bytes.h"
#include "disk/disk_image.h"
#include "machine/machine_state.h"

namespace quib {

// A disk a DSK block puts in a drive: an image carried in the file, or the
// name of an image file on the computer that wrote it.
struct SzxDisk {
    bool present = false;
    bool embedded = false;
    PaddedBytes image;    // embedded
    std::string fileName; // named
};

// What an opened file says beyond the machine itself.
struct SzxOpened {
    std::string creator; // "name major.minor", empty without a creator block
    // Header flag bit 0: the model's alternate (late) ULA timing, which the
    // opened machine takes.
    bool lateTimings = false;
    std::array<SzxDisk, kDriveCount> disks; // from the DSK blocks
    bool plus3Block = false;                // the file describes the +3 drives
    uint8_t driveCount = 0;
    bool tapeInserted = false;         // a TAPE block put its tape in the deck
    std::vector<std::string> warnings; // worth telling the user; the file opened
};

// The machine an SZX file holds. False, with the machine as it was, for a
// file that is no SZX file, names a model this program does not have, lacks
// the processor, ULA or a RAM page of its model, or has a block that lies
// (runs past the end, is shorter than its fixed part, holds a page that does
// not inflate to exactly 16 KB). Unknown blocks are skipped. The tape in a
// TAPE block goes into the deck; disks are left to the caller in `opened`.
bool LoadSzx(MachineState& m, std::span<const uint8_t> file, SzxOpened& opened);

// The machine as an SZX file (version 1.5), RAM pages compressed, the tape
// and +3 disks embedded.
std::vector<uint8_t> BuildSzx(const MachineState& m);

} // namespace quib
