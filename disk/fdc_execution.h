#pragma once
// The controller's execution phase for the commands that read or write the
// track: finding sectors as the disk turns, moving their bytes one byte
// period at a time, and the result each outcome gives. fdc.cpp runs the
// register protocol and the drives and calls in here.
#include <cstdint>

namespace quib {

struct DiskState;

// Rows of the command table.
enum class FdcCommand : uint8_t {
    ReadData,
    ReadDeletedData,
    WriteData,
    WriteDeletedData,
    ReadTrack,
    ReadId,
    FormatTrack,
    ScanEqual,
    ScanLowOrEqual,
    ScanHighOrEqual,
    Recalibrate,
    Seek,
    SenseInterruptStatus,
    SenseDriveStatus,
    Specify,
    Invalid,
};

// ST0 bits.
inline constexpr uint8_t kSt0Abnormal = 0x40;
inline constexpr uint8_t kSt0Invalid = 0x80;
inline constexpr uint8_t kSt0ReadyChanged = 0xC0;
inline constexpr uint8_t kSt0SeekEnd = 0x20;
inline constexpr uint8_t kSt0EquipmentCheck = 0x10;
inline constexpr uint8_t kSt0NotReady = 0x08;

// The drive a unit number reaches: the +3 decodes only bit 0.
inline unsigned DriveOfUnit(unsigned unit) {
    return unit & 1;
}

// The drive's ready line: a drive fitted, a disk in it and the motor on.
bool DriveReady(const DiskState& d, unsigned drive);

// Starts a command that works on the track, its parameters taken.
void StartTrackCommand(DiskState& d, uint64_t now);

// Carries the execution phase forward to `now`.
void RunExecution(DiskState& d, uint64_t now);

// The processor's data register access during the execution phase.
uint8_t ExecutionRead(DiskState& d, uint64_t now);
void ExecutionWrite(DiskState& d, uint8_t value, uint64_t now);

// True while a byte waits for the processor (read) or is asked of it (write).
bool ExecutionRequest(const DiskState& d, uint64_t now);
// The earliest time after `now` at which the execution phase changes by itself.
uint64_t ExecutionNextChange(const DiskState& d, uint64_t now);
// True when bytes go from the controller to the processor.
bool ExecutionToProcessor(const DiskState& d);

// Ends the command in progress at `at` with the ST0 bits given; the result
// phase follows.
void EndCommand(DiskState& d, uint64_t at, uint8_t st0Bits);

} // namespace quib
