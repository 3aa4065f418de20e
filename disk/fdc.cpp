/*
 * Emulates the +3's floppy controller as a state machine caught up lazily: each port access passes
 * the machine's T-state clock, and advance reopens changed disks, runs due step pulses and the
 * running command up to that moment. Written bytes move it from the command phase through
 * parameters to carrying out the command. Seeks run in the background per unit and post an
 * interrupt that SENSE INTERRUPT STATUS collects; track commands go to the execution code. Status
 * reads are cached until quietUntil, the earliest moment anything can change.
 */
#include "disk/fdc.h"

#include <algorithm>

#include "disk/disk_state.h"
#include "disk/fdc_execution.h"
#include "host/notice.h"
#include "machine/machine_state.h"

namespace quib {

namespace {

// ST3: write protected, ready, track 0, two-sided.
constexpr uint8_t kSt3WriteProtected = 0x40;
constexpr uint8_t kSt3Ready = 0x20;
constexpr uint8_t kSt3Track0 = 0x10;
constexpr uint8_t kSt3TwoSided = 0x08;

// Main status register: request for master, data direction, execution, busy.
constexpr uint8_t kMsrRequest = 0x80;
constexpr uint8_t kMsrToProcessor = 0x40;
constexpr uint8_t kMsrExecution = 0x20;
constexpr uint8_t kMsrBusy = 0x10;

// After each command or result byte RQM drops for 12 us.
constexpr uint64_t kRequestDelayT = 43;
// One millisecond; the 4 MHz clock doubles the data sheet's 8 MHz step times.
constexpr uint64_t kMillisecondT = 3547;
// RECALIBRATE gives up when track 0 has not come after this many steps.
constexpr uint8_t kRecalibrateSteps = 77;

// A command byte matches a row when its low five bits equal code and its top three bits set only
// flags the row allows.
struct CommandRow {
    uint8_t code;  // bits 4-0 of the command byte
    uint8_t flags; // of MT, MF and SK, those this command takes
    uint8_t parameters;
    FdcCommand kind;
};

// 0x46 has code 0x06 and only MF set, which 0xE0 allows, so it is READ DATA with eight parameters;
// 0x47 matches no row and stays Invalid.
constexpr CommandRow kCommands[] = {
    {0x06, 0xE0, 8, FdcCommand::ReadData},
    {0x0C, 0xE0, 8, FdcCommand::ReadDeletedData},
    {0x05, 0xC0, 8, FdcCommand::WriteData},
    {0x09, 0xC0, 8, FdcCommand::WriteDeletedData},
    {0x02, 0x60, 8, FdcCommand::ReadTrack},
    {0x0A, 0x40, 1, FdcCommand::ReadId},
    {0x0D, 0x40, 5, FdcCommand::FormatTrack},
    {0x11, 0xE0, 8, FdcCommand::ScanEqual},
    {0x19, 0xE0, 8, FdcCommand::ScanLowOrEqual},
    {0x1D, 0xE0, 8, FdcCommand::ScanHighOrEqual},
    {0x07, 0x00, 1, FdcCommand::Recalibrate},
    {0x0F, 0x00, 2, FdcCommand::Seek},
    {0x08, 0x00, 0, FdcCommand::SenseInterruptStatus},
    {0x04, 0x00, 1, FdcCommand::SenseDriveStatus},
    {0x03, 0x00, 2, FdcCommand::Specify},
};

// (16 - SRT) * 2 ms: SRT 0xD gives 3 * 2 = 6 ms, 21282 T-states.
uint64_t stepTime(const FdcState& f) {
    return uint64_t(16 - (f.stepRate & 15)) * 2 * kMillisecondT;
}

void giveResult(FdcState& f, uint64_t now, std::initializer_list<uint8_t> bytes) {
    f.resultCount = 0;
    for (uint8_t b : bytes) f.result[f.resultCount++] = b;
    f.resultPosition = 0;
    f.phase = FdcResultPhase;
    f.requestAt = now + kRequestDelayT;
}

// The unit stays busy until SENSE INTERRUPT STATUS takes its st0.
void finishSeek(FdcUnit& u, uint8_t st0) {
    u.seeking = false;
    u.interrupt = true;
    u.st0 = st0;
}

// Step pulses of every unit seeking, up to `now`.
void stepUnits(DiskState& d, uint64_t now) {
    FdcState& f = d.fdc;
    for (unsigned n = 0; n < f.unit.size(); ++n) {
        FdcUnit& u = f.unit[n];
        DiskImage& drive = d.drive[DriveOfUnit(n)];
        // Every step whose time has passed is run, so one call can take several steps after a long
        // gap between accesses.
        while (u.seeking && u.stepAt <= now) {
            const uint8_t select = uint8_t(u.st0 & 7);
            if (u.recalibrate) {
                // Recalibrate follows the physical head, not the PCN: it ends when the head
                // reaches cylinder 0, or with equipment check after 77 steps, setting PCN 0 either
                // way.
                if (drive.head == 0) {
                    u.pcn = 0;
                    finishSeek(u, kSt0SeekEnd | select);
                    break;
                }
                if (u.stepsLeft == 0) {
                    u.pcn = 0;
                    finishSeek(u, kSt0Abnormal | kSt0SeekEnd | kSt0EquipmentCheck | select);
                    break;
                }
                --u.stepsLeft;
                --drive.head;
            } else {
                // A seek compares PCN with the target and never reads the head, so it ends on the
                // count even where the head stopped.
                if (u.pcn == u.target) {
                    finishSeek(u, kSt0SeekEnd | select);
                    break;
                }
                // The head stops at either end of its travel; the count goes on.
                if (u.target > u.pcn) {
                    ++u.pcn;
                    if (drive.head < kDriveLastCylinder) ++drive.head;
                } else {
                    --u.pcn;
                    if (drive.head > 0) --drive.head;
                }
            }
            u.stepAt += stepTime(f);
        }
    }
}

// In the command phase the controller polls the ready lines; a change is an
// interrupt of its own.
void pollReady(DiskState& d) {
    for (unsigned n = 0; n < d.fdc.unit.size(); ++n) {
        FdcUnit& u = d.fdc.unit[n];
        // Only a change is reported, and a unit already holding an interrupt or still seeking
        // keeps its pending status.
        const bool ready = DriveReady(d, DriveOfUnit(n));
        if (ready == u.ready) continue;
        u.ready = ready;
        if (u.interrupt || u.seeking) continue;
        u.interrupt = true;
        u.st0 = uint8_t(kSt0ReadyChanged | (ready ? 0 : kSt0NotReady) | n);
    }
}

// Catches the controller up to `now`: disks changed, steps, the command.
void advance(DiskState& d, uint64_t now) {
    FdcState& f = d.fdc;
    // Time never runs backwards: a moment earlier than the last seen is taken as the last.
    if (now < f.now) now = f.now;
    for (unsigned drive = 0; drive < kDriveCount; ++drive) {
        if (!d.drive[drive].changed) continue;
        OpenImage(d, drive);
        // The disk left the drive under a running command.
        if (f.phase == FdcExecutionPhase && DriveOfUnit(f.parameters[0] & 3) == drive)
            EndCommand(d, f.now, kSt0ReadyChanged | kSt0NotReady);
    }
    stepUnits(d, now);
    if (f.phase == FdcExecutionPhase) RunExecution(d, now);
    f.now = now;
    if (f.phase == FdcCommandPhase) pollReady(d);
}

void startSeek(DiskState& d, uint64_t now, bool recalibrate) {
    FdcState& f = d.fdc;
    const unsigned n = f.parameters[0] & 3;
    FdcUnit& u = f.unit[n];
    u.busy = true;
    u.interrupt = false;
    // st0 starts with the head and unit bits of the first parameter; a drive that is not ready
    // ends the seek at once with abnormal termination.
    u.st0 = uint8_t(f.parameters[0] & 7);
    if (!DriveReady(d, DriveOfUnit(n))) {
        finishSeek(u, uint8_t(kSt0Abnormal | kSt0SeekEnd | kSt0NotReady | (f.parameters[0] & 7)));
        return;
    }
    u.recalibrate = recalibrate;
    u.target = recalibrate ? 0 : f.parameters[1];
    // With stepAt = now, the stepUnits call finishes a seek to the current cylinder, or a
    // recalibrate with the head at 0, without waiting a step.
    u.stepsLeft = kRecalibrateSteps;
    u.seeking = true;
    u.stepAt = now;
    stepUnits(d, now);
}

// Units are checked from 0 up and only the first pending interrupt is reported; with none the
// result is the lone invalid-command byte.
void senseInterruptStatus(FdcState& f, uint64_t now) {
    for (FdcUnit& u : f.unit) {
        if (!u.interrupt) continue;
        u.interrupt = false;
        u.busy = false;
        return giveResult(f, now, {u.st0, u.pcn});
    }
    giveResult(f, now, {kSt0Invalid});
}

uint8_t senseDriveStatus(const DiskState& d) {
    const uint8_t select = d.fdc.parameters[0] & 7;
    const unsigned drive = DriveOfUnit(select & 3);
    // An absent drive B leaves only the head and unit bits.
    if (drive == 1 && !d.bTwoDrives) return select; // nothing answers
    const DiskImage& image = d.drive[drive];
    uint8_t st3 = select;
    if (DriveReady(d, drive)) st3 |= kSt3Ready;
    if (image.head == 0) st3 |= kSt3Track0;
    if (image.present && image.readOnly) st3 |= kSt3WriteProtected;
    // The +3 reads the second head of its one-sided drive without complaint,
    // so the controller must see the two-side line high.
    return uint8_t(st3 | kSt3TwoSided);
}

// The last parameter byte has come: the command runs.
void carryOut(DiskState& d, uint64_t now) {
    FdcState& f = d.fdc;
    f.requestAt = now + kRequestDelayT;
    switch (FdcCommand(f.kind)) {
    case FdcCommand::Specify:
        f.stepRate = f.parameters[0] >> 4;
        f.headUnload = f.parameters[0] & 15;
        f.headLoad = f.parameters[1] >> 1;
        // SRT and HUT are the high and low nibble of the first byte, HLT the top seven bits of the
        // second and ND its bit 0.
        f.nonDma = f.parameters[1] & 1;
        f.phase = FdcCommandPhase;
        return;
    case FdcCommand::Seek:
    case FdcCommand::Recalibrate:
        f.phase = FdcCommandPhase;
        startSeek(d, now, FdcCommand(f.kind) == FdcCommand::Recalibrate);
        return;
    case FdcCommand::SenseInterruptStatus: return senseInterruptStatus(f, now);
    case FdcCommand::SenseDriveStatus: return giveResult(f, now, {senseDriveStatus(d)});
    case FdcCommand::Invalid: return giveResult(f, now, {kSt0Invalid});
    default: StartTrackCommand(d, now); return;
    }
}

void startCommand(DiskState& d, uint8_t value, uint64_t now) {
    FdcState& f = d.fdc;
    f.command = value;
    f.kind = uint8_t(FdcCommand::Invalid);
    f.parameterCount = 0;
    for (const CommandRow& row : kCommands) {
        if (row.code != (value & 0x1F) || (value & 0xE0 & ~row.flags)) continue;
        f.kind = uint8_t(row.kind);
        f.parameterCount = row.parameters;
        break;
    }
    f.parameterPosition = 0;
    f.requestAt = now + kRequestDelayT;
    // A command without parameters is carried out at its command byte.
    if (f.parameterCount == 0) return carryOut(d, now);
    f.phase = FdcParameterPhase;
}

// Polling loops read the status register most: nothing is worked out again
// while nothing can have changed.
bool statusUnchanged(const DiskState& d, uint64_t now) {
    // The cached status stands only inside the quiet window and while no disk and no drive B
    // setting has changed since it was worked out.
    const FdcState& f = d.fdc;
    return now >= f.now && now < f.quietUntil && !d.drive[0].changed && !d.drive[1].changed &&
           d.bTwoDrives == f.twoDrivesSeen;
}

uint64_t machineNow(const MachineState& m) {
    return m.diskState.clockBase + m.cpu.tstate;
}

// Bit 3 of the +3 paging port is the motor line; each port access syncs it first, so a motor
// change takes effect at that access's time.
void syncMotor(MachineState& m) {
    FdcSetMotor(m.diskState, (m.ports.pagingPlus3 & 0x08) != 0, machineNow(m));
}

uint8_t readMachineStatus(MachineState& m) {
    const DiskState& d = m.diskState;
    const uint64_t now = machineNow(m);
    // The cache is used only if the motor line matches too, since syncing a changed motor clears
    // quietUntil.
    if (((m.ports.pagingPlus3 & 0x08) != 0) == d.motor && statusUnchanged(d, now))
        return d.fdc.status;
    syncMotor(m);
    return FdcReadStatus(m.diskState, now);
}
uint8_t readMachineData(MachineState& m) {
    syncMotor(m);
    return FdcReadData(m.diskState, machineNow(m));
}
void writeMachineData(MachineState& m, uint8_t value) {
    syncMotor(m);
    FdcWriteData(m.diskState, value, machineNow(m));
}
void machineDrivesChanged(MachineState& m) {
    MarkDisksChanged(m.diskState);
}
void machineFrameEnd(MachineState& m) {
    // At each frame end the base grows by one frame, so the clock keeps rising across frames.
    m.diskState.clockBase += m.timing.frameLength;
}

} // namespace

void FdcWriteData(DiskState& d, uint8_t value, uint64_t now) {
    advance(d, now);
    FdcState& f = d.fdc;
    // A written byte may change the status, so the cached one is dropped.
    f.quietUntil = 0;
    now = f.now;
    switch (f.phase) {
    case FdcCommandPhase: return startCommand(d, value, now);
    case FdcParameterPhase:
        // The & 7 keeps the index inside the 8-byte parameter array.
        f.parameters[f.parameterPosition++ & 7] = value;
        f.requestAt = now + kRequestDelayT;
        if (f.parameterPosition >= f.parameterCount) carryOut(d, now);
        return;
    case FdcExecutionPhase: return ExecutionWrite(d, value, now);
    default: return; // the result phase takes nothing
    }
}

uint8_t FdcReadStatus(DiskState& d, uint64_t now) {
    FdcState& f = d.fdc;
    if (statusUnchanged(d, now)) return f.status;
    advance(d, now);
    now = f.now;
    uint8_t busy = 0;
    // quiet collects the earliest time something can change: a seeking unit's next step, RQM
    // returning, or the execution's next event.
    uint64_t quiet = UINT64_MAX;
    for (unsigned n = 0; n < f.unit.size(); ++n) {
        // Bits 0-3 of the status are the units busy seeking.
        if (f.unit[n].busy) busy |= uint8_t(1u << n);
        if (f.unit[n].seeking) quiet = std::min(quiet, f.unit[n].stepAt);
    }
    if (now < f.requestAt) quiet = std::min(quiet, f.requestAt);
    const uint8_t request = now >= f.requestAt ? kMsrRequest : 0;
    uint8_t msr = 0;
    switch (f.phase) {
    case FdcCommandPhase: msr = uint8_t(request | busy); break;
    case FdcParameterPhase: msr = uint8_t(request | kMsrBusy | busy); break;
    case FdcResultPhase: msr = uint8_t(request | kMsrToProcessor | kMsrBusy | busy); break;
    default:
        msr = uint8_t(kMsrBusy | busy);
        if (f.nonDma) msr |= kMsrExecution;
        if (ExecutionToProcessor(d)) msr |= kMsrToProcessor;
        if (ExecutionRequest(d, now)) msr |= kMsrRequest;
        quiet = std::min(quiet, ExecutionNextChange(d, now));
        break;
    }
    f.status = msr;
    f.quietUntil = quiet;
    f.twoDrivesSeen = d.bTwoDrives;
    return msr;
}

uint8_t FdcReadData(DiskState& d, uint64_t now) {
    advance(d, now);
    FdcState& f = d.fdc;
    f.quietUntil = 0;
    now = f.now;
    switch (f.phase) {
    case FdcParameterPhase: // the command is abandoned
        f.phase = FdcCommandPhase;
        f.requestAt = now + kRequestDelayT;
        return 0xFF;
    case FdcExecutionPhase: return ExecutionRead(d, now);
    case FdcResultPhase: {
        // Reading past the result bytes wraps around the array; the last result byte returns the
        // controller to the command phase.
        const uint8_t value = f.result[f.resultPosition++ % f.result.size()];
        f.requestAt = now + kRequestDelayT;
        if (f.resultPosition >= f.resultCount) f.phase = FdcCommandPhase;
        return value;
    }
    default: return 0xFF;
    }
}

void FdcSetMotor(DiskState& d, bool on, uint64_t now) {
    if (d.motor == on) return;
    advance(d, now);
    d.motor = on;
    FdcState& f = d.fdc;
    f.quietUntil = 0;
    // The drive went not ready under a running command.
    if (f.phase == FdcExecutionPhase && !DriveReady(d, DriveOfUnit(f.parameters[0] & 3)))
        EndCommand(d, f.now, kSt0ReadyChanged | kSt0NotReady);
    if (f.phase == FdcCommandPhase) pollReady(d);
}

// Idle means between commands; a seek in progress still counts as idle.
bool FdcIdle(const DiskState& d) {
    return d.fdc.phase == FdcCommandPhase;
}

void InstallDiskController(MachineState& m) {
    m.disk.readStatus = readMachineStatus;
    m.disk.readData = readMachineData;
    m.disk.writeData = writeMachineData;
    m.disk.drivesChanged = machineDrivesChanged;
    m.disk.frameEnd = machineFrameEnd;
}

// Saving is refused while a command is under way, with a notice shown to the host.
bool DiskAllowsSave(const MachineState& m, const Host& host) {
    if (FdcIdle(m.diskState)) return true;
    ShowNotice(host, kFdcNotReadyNotice);
    return false;
}

} // namespace quib
