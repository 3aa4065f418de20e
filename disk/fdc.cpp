#include "disk/fdc.h"

#include <cstring>

#include "disk/disk_state.h"
#include "host/notice.h"
#include "machine/machine_state.h"

namespace quib {

namespace {

// ST0: interrupt code (bits 7-6), seek end, not ready.
constexpr uint8_t kSt0AbnormalEnd = 0x40;
constexpr uint8_t kSt0InterruptCode = 0xC0;
constexpr uint8_t kSt0SeekEnd = 0x20;
constexpr uint8_t kSt0NotReadyChange = 0xC8;
constexpr uint8_t kSt0Invalid = 0x80;
// ST1: no data, not writable, missing address mark.
constexpr uint8_t kSt1NoData = 0x04;
constexpr uint8_t kSt1NotWritable = 0x02;
constexpr uint8_t kSt1MissingAddressMark = 0x01;
// ST3: ready, track 0.
constexpr uint8_t kSt3Ready = 0x20;
constexpr uint8_t kSt3Track0 = 0x10;

// Main status register: request for master, data direction, execution, busy.
constexpr uint8_t kMsrReady = 0x80;
constexpr uint8_t kMsrExecution = 0xE0;
constexpr uint8_t kMsrResult = 0xD0;

constexpr uint8_t kSenseInterruptStatus = 0x08;

struct Command {
    uint8_t code;
    uint8_t parameterBytes;
    uint8_t resultBytes;
    void (*run)(DiskState&);
};

unsigned unitOf(const FdcState& f) {
    return f.parameters[0] & 1; // units 2 and 3 answer as 0 and 1
}

uint8_t headOf(const FdcState& f) {
    return (f.parameters[0] >> 2) & 1;
}

bool abnormal(const FdcState& f) {
    return (f.st0 & kSt0InterruptCode) != 0;
}

void prepareStatus(DiskState& d) {
    FdcState& f = d.fdc;
    const unsigned unit = unitOf(f);
    const DiskImage& image = d.drive[unit];
    f.st0 = f.parameters[0] & 0x07;
    f.st1 = f.st2 = 0;
    f.st3 = uint8_t(unit | kSt3Ready);
    if (!image.present) {
        f.st0 |= kSt0NotReadyChange;
        f.st3 &= ~kSt3Ready;
    }
    if (f.unit[unit].cylinder == 0) f.st3 |= kSt3Track0;
    if (image.beyondLastTrack) f.st0 |= kSt0InterruptCode;
}

void copyStatusToResult(FdcState& f) {
    f.result[0] = f.st0;
    f.result[1] = f.st1;
    f.result[2] = f.st2;
}

// Position of sector `id` in the loaded track, or -1.
int findSector(const DiskImage& image, uint8_t id) {
    for (unsigned p = 0; p < kMaxSectorIds && image.sectorTable[p] != 0xFF; ++p)
        if (image.sectorTable[p] == id) return int(p);
    return -1;
}

// The sector's data in the track data, or null when the track lacks it.
uint8_t* sectorData(DiskImage& image, uint8_t id) {
    const int p = findSector(image, id);
    if (p < 0 || image.sectorPlace[p].length == 0) return nullptr;
    return image.trackData.data() + kSectorBytes * unsigned(p);
}

// A head bit that differs from the unit's side turns the disk over.
void selectSide(DiskState& d) {
    FdcState& f = d.fdc;
    const unsigned unit = unitOf(f);
    if (!d.drive[unit].present || headOf(f) == f.unit[unit].side) return;
    f.unit[unit].side = headOf(f);
    LoadTrack(d, unit);
}

void specify(DiskState&) {} // step and head times are not emulated

void senseDriveStatus(DiskState& d) {
    FdcState& f = d.fdc;
    prepareStatus(d);
    if (unitOf(f) == 1) f.st3 = uint8_t((f.st3 & ~kSt3Ready) | (d.bTwoDrives ? kSt3Ready : 0));
    f.result[0] = f.st3;
}

void recalibrate(DiskState& d) {
    FdcState& f = d.fdc;
    prepareStatus(d);
    f.st0 |= kSt0SeekEnd;
    FdcUnit& unit = f.unit[unitOf(f)];
    unit.cylinder = 0;
    unit.side = headOf(f);
    LoadTrack(d, unitOf(f));
}

void seek(DiskState& d) {
    FdcState& f = d.fdc;
    FdcUnit& unit = f.unit[unitOf(f)];
    unit.cylinder = f.parameters[1];
    unit.side = headOf(f);
    prepareStatus(d);
    f.st0 |= kSt0SeekEnd;
    LoadTrack(d, unitOf(f));
}

void senseInterruptStatus(DiskState& d) {
    FdcState& f = d.fdc;
    if (f.previousCommand == kSenseInterruptStatus) {
        f.byteCount = 1;
        f.result[0] = kSt0Invalid;
        return;
    }
    f.result[0] = f.st0;
    f.result[1] = f.unit[unitOf(f)].cylinder;
    f.st0 = kSt0Invalid;
}

void readId(DiskState& d) {
    FdcState& f = d.fdc;
    prepareStatus(d);
    if (!abnormal(f)) {
        const unsigned unit = unitOf(f);
        DiskImage& image = d.drive[unit];
        // Successive IDs pass under the head as the disk turns.
        if (image.nextIdPosition >= kMaxSectorIds ||
            image.sectorTable[image.nextIdPosition] == 0xFF)
            image.nextIdPosition = 0;
        const unsigned p = image.nextIdPosition;
        if (image.sectorTable[p] == 0xFF) { // a track without sectors
            f.st0 |= kSt0AbnormalEnd;
            f.st1 |= kSt1MissingAddressMark;
        } else {
            f.result[3] = f.unit[unit].cylinder;
            f.result[4] = f.unit[unit].side;
            f.result[5] = image.sectorTable[p];
            f.result[6] = image.sectorTable[kSectorSizesAt + p];
            image.nextIdPosition = uint8_t(p + 1);
        }
    }
    copyStatusToResult(f);
}

void readData(DiskState& d) {
    FdcState& f = d.fdc;
    prepareStatus(d);
    const unsigned unit = unitOf(f);
    uint8_t last = f.parameters[3];
    uint32_t copied = 0;
    if (!abnormal(f) && d.drive[unit].present) {
        selectSide(d);
        DiskImage& image = d.drive[unit];
        for (unsigned r = f.parameters[3]; r <= f.parameters[5]; ++r) {
            last = uint8_t(r);
            const uint8_t* data = sectorData(image, uint8_t(r));
            if (!data || copied == kSectorsWithData) {
                f.st1 |= kSt1NoData;
                break;
            }
            std::memcpy(f.transfer.data() + kSectorBytes * copied, data, kSectorBytes);
            ++copied;
        }
    }
    copyStatusToResult(f);
    f.result[5] = last;
    f.dataBytesLeft = kSectorBytes * copied;
    f.dataReadPosition = 0;
}

void finishWrite(DiskState& d) {
    FdcState& f = d.fdc;
    f.writePending = false;
    prepareStatus(d);
    const unsigned unit = unitOf(f);
    DiskImage& image = d.drive[unit];
    f.result[3] = f.unit[unit].cylinder;
    f.result[4] = 0;
    if (!image.present || abnormal(f)) {
        f.st1 |= kSt1NoData;
    } else {
        uint32_t stored = 0;
        for (unsigned r = f.parameters[3]; r <= f.parameters[5]; ++r) {
            uint8_t* data = sectorData(image, uint8_t(r));
            if (!data || stored == kSectorsWithData) {
                f.st1 |= kSt1NoData;
                break;
            }
            std::memcpy(data, f.transfer.data() + kSectorBytes * stored, kSectorBytes);
            f.result[5] = uint8_t(r);
            ++stored;
        }
        // A disk file that could not be rewritten must not pass for written.
        if (stored && !WriteTrackBack(d, unit)) {
            f.st0 |= kSt0AbnormalEnd;
            f.st1 |= kSt1NotWritable;
        }
    }
    copyStatusToResult(f);
    f.phase = FdcResultPhase;
    f.byteCount = 7;
    f.resultPosition = 0;
}

void writeData(DiskState& d) {
    FdcState& f = d.fdc;
    selectSide(d);
    const unsigned r = f.parameters[3], eot = f.parameters[5];
    const int32_t sectors = r <= eot ? int32_t(eot - r + 1) : 0;
    f.writePending = true;
    f.transferWritePosition = 0;
    f.phase = FdcParameterPhase;
    f.byteCount = int32_t(kSectorBytes) * sectors;
    if (f.byteCount == 0) finishWrite(d);
}

void formatTrack(DiskState& d) {
    FdcState& f = d.fdc;
    prepareStatus(d);
    const unsigned unit = unitOf(f);
    DiskImage& image = d.drive[unit];
    f.result[3] = f.unit[unit].cylinder;
    f.result[4] = f.result[5] = f.result[6] = 0;
    // Only the +3's own format can be laid down: the sector IDs stay as they are.
    if (!image.present || abnormal(f) || f.parameters[1] != 2 || f.parameters[2] != 9) {
        f.st1 |= kSt1NoData;
    } else {
        image.trackData.fill(f.parameters[4]);
        if (!WriteTrackBack(d, unit)) {
            f.st0 |= kSt0AbnormalEnd;
            f.st1 |= kSt1NotWritable;
        }
    }
    copyStatusToResult(f);
}

constexpr Command kCommands[] = {
    {0x03, 2, 0, specify},     {0x04, 1, 1, senseDriveStatus},
    {0x07, 1, 0, recalibrate}, {0x08, 0, 2, senseInterruptStatus},
    {0x0F, 2, 0, seek},        {0x45, 8, 7, writeData},
    {0x46, 8, 7, readData},    {0x4A, 1, 7, readId},
    {0x4D, 5, 7, formatTrack}, {0x66, 8, 7, readData},
};

void carryOut(DiskState& d) {
    FdcState& f = d.fdc;
    const Command& c = kCommands[f.command];
    f.byteCount = c.resultBytes;
    f.phase = c.resultBytes ? FdcResultPhase : FdcCommandPhase;
    f.resultPosition = 0;
    f.dataBytesLeft = 0;
    c.run(d);
}

void startCommand(DiskState& d, uint8_t value) {
    FdcState& f = d.fdc;
    f.previousCommand = f.currentCommand;
    f.currentCommand = value;
    for (unsigned drive = 0; drive < kDriveCount; ++drive)
        if (d.drive[drive].changed) OpenImage(d, drive);
    for (uint8_t i = 0; i < std::size(kCommands); ++i) {
        if (kCommands[i].code != value) continue;
        f.command = i;
        f.byteCount = kCommands[i].parameterBytes;
        f.parameterPosition = 0;
        f.phase = FdcParameterPhase;
        if (f.byteCount == 0) carryOut(d);
        return;
    }
    f.result[0] = kSt0Invalid;
    f.resultPosition = 0;
    f.byteCount = 1;
    f.dataBytesLeft = 0;
    f.phase = FdcResultPhase;
}

uint8_t readMachineStatus(MachineState& m) {
    return FdcReadStatus(m.diskState);
}
uint8_t readMachineData(MachineState& m) {
    return FdcReadData(m.diskState);
}
void writeMachineData(MachineState& m, uint8_t value) {
    FdcWriteData(m.diskState, value);
}
void machineDrivesChanged(MachineState& m) {
    MarkDisksChanged(m.diskState);
}

} // namespace

void FdcWriteData(DiskState& d, uint8_t value) {
    FdcState& f = d.fdc;
    switch (f.phase) {
    case FdcCommandPhase: startCommand(d, value); return;
    case FdcParameterPhase:
        if (f.writePending) {
            if (f.transferWritePosition < kTransferBytes)
                f.transfer[f.transferWritePosition] = value;
            ++f.transferWritePosition;
        } else if (f.parameterPosition < f.parameters.size()) {
            f.parameters[f.parameterPosition++] = value;
        }
        if (--f.byteCount > 0) return;
        if (f.writePending) {
            finishWrite(d);
        } else {
            carryOut(d);
        }
        return;
    default:
        if (--f.byteCount < 0) {
            f.byteCount = 0;
            f.phase = FdcCommandPhase;
        } else if (f.resultPosition < f.result.size()) {
            f.result[f.resultPosition++] = value;
        }
        return;
    }
}

uint8_t FdcReadStatus(const DiskState& d) {
    const FdcState& f = d.fdc;
    if (f.writePending) return kMsrExecution;
    if (f.phase == FdcResultPhase) return f.dataBytesLeft ? kMsrExecution : kMsrResult;
    return kMsrReady;
}

uint8_t FdcReadData(DiskState& d) {
    FdcState& f = d.fdc;
    if (f.phase == FdcParameterPhase) { // the command is abandoned
        f.phase = FdcCommandPhase;
        f.byteCount = 0;
        f.writePending = false;
        return 0xFF;
    }
    if (f.phase != FdcResultPhase) return 0xFF;
    if (f.dataBytesLeft) {
        --f.dataBytesLeft;
        const uint32_t at = f.dataReadPosition++;
        return at < kTransferBytes ? f.transfer[at] : 0xFF;
    }
    const uint8_t value = f.resultPosition < f.result.size() ? f.result[f.resultPosition] : 0xFF;
    ++f.resultPosition;
    if (--f.byteCount <= 0) {
        f.byteCount = 0;
        f.phase = FdcCommandPhase;
    }
    return value;
}

bool FdcIdle(const DiskState& d) {
    return d.fdc.phase == FdcCommandPhase;
}

void InstallDiskController(MachineState& m) {
    m.disk.readStatus = readMachineStatus;
    m.disk.readData = readMachineData;
    m.disk.writeData = writeMachineData;
    m.disk.drivesChanged = machineDrivesChanged;
}

bool DiskAllowsSave(const MachineState& m, const Host& host) {
    if (FdcIdle(m.diskState)) return true;
    ShowNotice(host, kFdcNotReadyNotice);
    return false;
}

} // namespace quib
