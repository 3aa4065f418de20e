#pragma once
// The +3's floppy disk controller, as far as the ROM's disk routines use it.
// Every command does its work when its last byte arrives: no rotation, step or
// motor timing.
#include <array>
#include <cstdint>

#include "disk/disk_image.h"

namespace quib {

struct DiskState;
struct MachineState;
struct Host;

inline constexpr uint32_t kTransferBytes = kSectorsWithData * kSectorBytes;

// Phases of the data register protocol.
enum FdcPhase : uint8_t {
    FdcCommandPhase = 0,   // expecting a command byte
    FdcParameterPhase = 1, // taking parameter bytes, or the data of a WRITE DATA
    FdcResultPhase = 2,    // giving the data of a READ DATA, then result bytes
};

struct FdcUnit {
    uint8_t cylinder = 0; // present cylinder, never limited
    uint8_t side = 0;
};

struct FdcState {
    uint8_t phase = FdcCommandPhase;
    uint8_t currentCommand = 0;
    uint8_t previousCommand = 0;
    uint8_t command = 0;   // index of the command in progress in the command table
    int32_t byteCount = 0; // parameter or data bytes still expected, result bytes left
    std::array<uint8_t, 8> parameters{}; // HD/US, then C, H, R, N, EOT, GPL, DTL
    uint8_t parameterPosition = 0;
    std::array<uint8_t, 7> result{}; // ST0, ST1, ST2, C, H, R, N
    uint8_t resultPosition = 0;
    uint8_t st0 = 0, st1 = 0, st2 = 0, st3 = 0; // pending status
    uint32_t dataBytesLeft = 0;
    uint32_t dataReadPosition = 0;
    uint32_t transferWritePosition = 0;
    bool writePending = false; // a WRITE DATA is taking its data
    // Sector data of one command, R first. No command moves more sectors than
    // a track holds with data, so bytes beyond are never used.
    std::array<uint8_t, kTransferBytes> transfer{};
    std::array<FdcUnit, kDriveCount> unit{};
};

// The port decoder's write to the data register (0x3FFD).
void FdcWriteData(DiskState& d, uint8_t value);
// The main status register (0x2FFD).
uint8_t FdcReadStatus(const DiskState& d);
// The data register (0x3FFD).
uint8_t FdcReadData(DiskState& d);
// True while the controller waits for a command.
bool FdcIdle(const DiskState& d);

// Connects the controller to the machine's disk ports; every reset then has
// the controller read both images anew.
void InstallDiskController(MachineState& m);

// Asked before a snapshot is saved. A controller in the middle of a command
// would be caught between two bytes: the user is told why and the save must
// not go on. A motor that merely runs is saved with the machine (a game that
// runs from disk may never stop it).
bool DiskAllowsSave(const MachineState& m, const Host& host);

inline constexpr const char* kFdcNotReadyNotice =
    "ERROR: FDC status is not READY.\n\nTough luck! Try again later.";

} // namespace quib
