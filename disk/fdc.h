#pragma once
// The +3's floppy disk controller, a uPD765A at 4 MHz driving 3-inch drives
// at 250 kbit/s MFM, 300 rpm. Every register access carries the time in
// T-states, and the controller catches up to it first: seeks step at the
// SPECIFY rate, sectors pass under the head as the disk turns, each data byte
// waits one byte period for the processor and is lost to an overrun after
// that. The +3 wires no terminal count, so a data command ends at EOT with
// end of cylinder, as on the machine. The drives are reached through
// disk_image.h; the machine's ports call in through InstallDiskController.
#include <array>
#include <cstdint>

#include "disk/disk_image.h"

namespace quib {

struct DiskState;
struct MachineState;
struct Host;

// The processor's clock: 3.5469 MHz, so 200 ms is one revolution.
inline constexpr uint64_t kRevolutionT = 709380;
// The largest sector the controller moves (size code 7).
inline constexpr uint32_t kMaxSectorBytes = 16384;

enum FdcPhase : uint8_t {
    FdcCommandPhase = 0,   // expecting a command byte
    FdcParameterPhase = 1, // taking parameter bytes
    FdcResultPhase = 2,    // giving result bytes
    FdcExecutionPhase = 3, // looking for sectors, moving data
};

// What the execution phase waits for next.
enum class FdcStep : uint8_t {
    None,
    Search,   // the next ID field or index hole while looking for sector R
    Transfer, // a data field passing byte by byte
    ReadId,   // the next ID field
    Index,    // the index hole before READ TRACK or FORMAT
    Format,   // FORMAT taking its ID bytes, then the rest of the revolution
    Finish,   // the result phase is due
};

// One of the four unit numbers; units 2 and 3 reach drives A and B again.
struct FdcUnit {
    uint8_t pcn = 0;      // present cylinder number, as the controller counts
    uint8_t target = 0;   // of the seek in progress
    bool seeking = false; // stepping; the drive-busy bit shows
    bool busy = false;    // drive-busy bit: from the seek until SENSE INTERRUPT STATUS
    bool recalibrate = false;
    uint8_t stepsLeft = 0;  // RECALIBRATE gives up after 77 steps
    uint64_t stepAt = 0;    // time of the next step pulse
    bool interrupt = false; // a seek end or ready change waits to be sensed
    uint8_t st0 = 0;        // ...with this ST0
    bool ready = false;     // the drive's ready line, as last polled
};

struct FdcState {
    uint8_t phase = FdcCommandPhase;
    uint8_t command = 0; // the command byte
    uint8_t kind = 0;    // its row in the command table
    uint8_t parameterCount = 0;
    std::array<uint8_t, 8> parameters{}; // HD/US, then C, H, R, N, EOT, GPL, DTL for data commands
    uint8_t parameterPosition = 0;
    std::array<uint8_t, 7> result{}; // ST0, ST1, ST2, C, H, R, N
    uint8_t resultCount = 0;
    uint8_t resultPosition = 0;

    uint64_t now = 0;        // the latest time seen
    uint64_t requestAt = 0;  // command and result phases: RQM returns at
    uint8_t stepRate = 0x0F; // SPECIFY: SRT, HUT, HLT, non-DMA
    uint8_t headUnload = 0x0F, headLoad = 0x01;
    bool nonDma = true;

    // The command being carried out.
    FdcStep step = FdcStep::None;
    uint64_t stepAt = 0; // when the step's next event falls
    uint8_t st0 = 0, st1 = 0, st2 = 0;
    uint8_t c = 0, h = 0, r = 0, n = 0; // the ID register
    uint8_t head = 0;                   // the head line
    uint8_t indexCount = 0;             // index holes passed while searching
    bool seenId = false;                // an ID field passed while searching
    bool eventIsIndex = false;
    uint8_t sectorPosition = 0; // in the loaded track: the sector found, or the next ID
    bool lastSector = false;    // a mark that ends the command after this sector
    bool skipData = false;      // the sector found is passed over (SK)
    bool writing = false;       // data flows to the disk (WRITE, FORMAT), or is compared (SCAN)
    uint64_t transferAt = 0;    // the data field's first byte passes the head
    uint32_t byteIndex = 0;     // bytes moved in this field
    uint32_t byteCount = 0;     // bytes the processor moves in this field
    uint32_t fieldBytes = 0;    // bytes of the field on the disk
    uint8_t sectorsLeft = 0;    // READ TRACK and FORMAT
    bool scanHit = true;        // SCAN: every byte so far satisfied the condition
    bool scanEqual = true;
    std::array<uint8_t, kMaxSectorBytes> buffer{};

    std::array<FdcUnit, 4> unit{};

    // A program polling the status register sees the same value until this
    // time, unless it touches the data register or the drives change.
    uint64_t quietUntil = 0;
    uint8_t status = 0;
    bool twoDrivesSeen = false;
};

// The port decoder's write to the data register (0x3FFD) at T-state `now`.
void FdcWriteData(DiskState& d, uint8_t value, uint64_t now);
// The main status register (0x2FFD).
uint8_t FdcReadStatus(DiskState& d, uint64_t now);
// The data register (0x3FFD).
uint8_t FdcReadData(DiskState& d, uint64_t now);
// The drives' motor line (bit 3 of 0x1FFD); the drives are ready only while it is on.
void FdcSetMotor(DiskState& d, bool on, uint64_t now);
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
