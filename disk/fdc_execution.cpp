#include "disk/fdc_execution.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "disk/disk_state.h"

namespace quib {

namespace {

// ST1 and ST2 bits the execution phase sets.
constexpr uint8_t kSt1EndOfCylinder = 0x80;
constexpr uint8_t kSt1Overrun = 0x10;
constexpr uint8_t kSt1NoData = 0x04;
constexpr uint8_t kSt1NotWritable = 0x02;
constexpr uint8_t kSt1MissingAddressMark = 0x01;
constexpr uint8_t kSt2WrongCylinder = 0x10;
constexpr uint8_t kSt2ScanHit = 0x08;
constexpr uint8_t kSt2ScanNotSatisfied = 0x04;
constexpr uint8_t kSt2BadCylinder = 0x02;

// Command byte flags.
constexpr uint8_t kMultiTrack = 0x80;
constexpr uint8_t kMfm = 0x40;
constexpr uint8_t kSkip = 0x20;

// After a result byte is due, RQM comes up this much later (12 us).
constexpr uint64_t kRequestDelayT = 43;
// The lead-in before FORMAT's first ID, and what each sector adds besides its data.
constexpr uint32_t kFormatLeadIn = 146;
constexpr uint32_t kFormatSectorBytes = 22 + 22 + 12 + 4 + 2;

uint64_t byteTime(uint64_t bytes) {
    return bytes * kRevolutionT / kTrackBytes;
}

// The first index hole strictly after `after`.
uint64_t nextIndex(uint64_t after) {
    return (after / kRevolutionT + 1) * kRevolutionT;
}

// When byte position `pos` of the track next passes the head, strictly after `after`.
uint64_t nextPass(uint64_t after, uint32_t pos) {
    uint64_t t = after / kRevolutionT * kRevolutionT + byteTime(pos);
    if (t <= after) t += kRevolutionT;
    return t;
}

FdcCommand kindOf(const FdcState& f) {
    return FdcCommand(f.kind);
}

unsigned unitOf(const FdcState& f) {
    return f.parameters[0] & 3;
}

unsigned driveOf(const FdcState& f) {
    return DriveOfUnit(unitOf(f));
}

bool isScan(FdcCommand k) {
    return k == FdcCommand::ScanEqual || k == FdcCommand::ScanLowOrEqual ||
           k == FdcCommand::ScanHighOrEqual;
}

bool isWrite(FdcCommand k) {
    return k == FdcCommand::WriteData || k == FdcCommand::WriteDeletedData;
}

DiskTrack& trackOf(DiskState& d) {
    return TrackUnderHead(d, driveOf(d.fdc), d.fdc.head);
}

// IDs the head can read: an FM command finds none on an MFM track.
unsigned idsOnTrack(const FdcState& f, const DiskTrack& t) {
    return (f.command & kMfm) ? t.count : 0;
}

uint8_t eot(const FdcState& f) {
    return f.parameters[5];
}

// The time slot of the processor's byte `i`: a data field's bytes follow each
// other; FORMAT's four ID bytes come in each sector's gap.
uint64_t slotTime(const FdcState& f, uint32_t i) {
    if (f.step == FdcStep::Format)
        return f.transferAt + byteTime(uint64_t(i / 4) * f.fieldBytes + i % 4);
    return f.transferAt + byteTime(i);
}

// The next ID field or index hole after `after`, whichever comes first.
void scheduleSearch(DiskState& d, uint64_t after) {
    FdcState& f = d.fdc;
    const DiskTrack& t = trackOf(d);
    uint64_t best = nextIndex(after);
    f.eventIsIndex = true;
    for (unsigned p = 0; p < idsOnTrack(f, t); ++p) {
        const uint64_t at = nextPass(after, t.sector[p].idEnd);
        if (at < best) best = at, f.eventIsIndex = false, f.sectorPosition = uint8_t(p);
    }
    f.step = FdcStep::Search;
    f.stepAt = best;
}

void searchFrom(DiskState& d, uint64_t after) {
    d.fdc.indexCount = 0;
    d.fdc.seenId = false;
    scheduleSearch(d, after);
}

// The data field of the sector just found (its ID ended at stepAt).
void startTransfer(DiskState& d, const TrackSector& s) {
    FdcState& f = d.fdc;
    const FdcCommand k = kindOf(f);
    const uint64_t revolution = f.stepAt - byteTime(s.idEnd);
    f.transferAt = revolution + byteTime(s.dataStart);
    f.fieldBytes = 128u << std::min<uint8_t>(f.n, 7);
    f.byteCount = f.fieldBytes;
    if (f.n == 0 && f.parameters[7] < 128) f.byteCount = f.parameters[7];
    f.byteIndex = 0;
    f.writing = isWrite(k) || isScan(k);
    f.scanHit = f.scanEqual = true;
    if (!isWrite(k)) {
        // A weak sector gives its copies in turn, so no two reads agree.
        DiskImage& image = d.drive[driveOf(f)];
        uint8_t& copy = image.track.nextCopy[f.sectorPosition];
        const std::span<const uint8_t> data = SectorCopy(image, s, copy);
        if (s.copies > 1) copy = uint8_t((copy + 1) % s.copies);
        const size_t stored = std::min<size_t>(data.size(), f.fieldBytes);
        if (stored) std::memcpy(f.buffer.data(), data.data(), stored);
        // Past its stored bytes the field runs into the gap that follows.
        std::fill(f.buffer.begin() + stored, f.buffer.begin() + f.fieldBytes, 0x4E);
    } else {
        std::fill_n(f.buffer.begin(), f.fieldBytes, 0);
    }
    f.step = FdcStep::Transfer;
    f.stepAt = f.byteCount ? slotTime(f, 1) : f.transferAt + byteTime(f.fieldBytes + 2);
}

// The end of the data field just moved: the next sector, or the end.
void nextSector(DiskState& d, uint64_t at) {
    FdcState& f = d.fdc;
    const FdcCommand k = kindOf(f);
    if (k == FdcCommand::ReadTrack) {
        f.r++;
        if (--f.sectorsLeft == 0) {
            f.st1 |= kSt1EndOfCylinder;
            return EndCommand(d, at, kSt0Abnormal);
        }
        const DiskTrack& t = trackOf(d);
        f.sectorPosition = uint8_t((f.sectorPosition + 1) % std::max(1u, idsOnTrack(f, t)));
        f.eventIsIndex = false;
        f.step = FdcStep::Search;
        f.stepAt = nextPass(at, t.sector[f.sectorPosition].idEnd);
        return;
    }
    const uint8_t stp = isScan(k) ? std::max<uint8_t>(1, f.parameters[7] & 3) : 1;
    const bool last = isScan(k) ? unsigned(f.r) + stp > eot(f) : f.r == eot(f);
    if (!last) {
        f.r = uint8_t(f.r + stp);
        return searchFrom(d, at);
    }
    // The +3 gives no terminal count: past EOT the command ends at the
    // cylinder's end, unless multi-track carries it to the second head.
    if ((f.command & kMultiTrack) && f.head == 0) {
        f.head = 1, f.h = 1, f.r = 1;
        return searchFrom(d, at);
    }
    f.st1 |= kSt1EndOfCylinder;
    if (isScan(k)) f.st2 |= kSt2ScanNotSatisfied;
    EndCommand(d, at, kSt0Abnormal);
}

void fieldEnd(DiskState& d) {
    FdcState& f = d.fdc;
    const FdcCommand k = kindOf(f);
    const uint64_t at = f.stepAt;
    const unsigned drive = driveOf(f);
    const TrackSector s = trackOf(d).sector[f.sectorPosition];
    const bool dataError = (s.st1 & kSt1DataError) && (s.st2 & kSt2DataErrorInData);
    if (k == FdcCommand::ReadTrack) {
        if (dataError) f.st1 |= kSt1DataError, f.st2 |= kSt2DataErrorInData;
        return nextSector(d, at);
    }
    if (isWrite(k)) {
        const std::span<const uint8_t> data(f.buffer.data(), f.fieldBytes);
        if (!WriteSector(d, drive, f.sectorPosition, data, k == FdcCommand::WriteDeletedData)) {
            f.st1 |= kSt1NotWritable;
            return EndCommand(d, at, kSt0Abnormal);
        }
    } else if (dataError) {
        f.st1 |= kSt1DataError, f.st2 |= kSt2DataErrorInData;
        return EndCommand(d, at, kSt0Abnormal);
    }
    if (isScan(k) && f.scanHit) {
        if (f.scanEqual) f.st2 |= kSt2ScanHit;
        return EndCommand(d, at, 0);
    }
    if (f.lastSector) return EndCommand(d, at, kSt0Abnormal);
    nextSector(d, at);
}

// An ID field has passed the head while a data command looks for sector R.
void idPassed(DiskState& d) {
    FdcState& f = d.fdc;
    const FdcCommand k = kindOf(f);
    const DiskTrack& t = trackOf(d);
    const TrackSector& s = t.sector[f.sectorPosition];
    const bool idError = (s.st1 & kSt1DataError) && !(s.st2 & kSt2DataErrorInData);
    f.seenId = true;
    if (k == FdcCommand::ReadTrack) {
        // Every sector is read in the order of the track, whatever its ID says.
        if (s.c != f.c || s.h != f.h || s.r != f.r || s.n != f.n) f.st1 |= kSt1NoData;
        if (idError) f.st1 |= kSt1DataError;
        if (s.st2 & kSt2MissingDataMark) {
            f.st1 |= kSt1MissingAddressMark, f.st2 |= kSt2MissingDataMark;
            return nextSector(d, f.stepAt);
        }
        return startTransfer(d, s);
    }
    if (s.r == f.r && s.h == f.h && s.n == f.n && s.c != f.c) {
        f.st2 |= kSt2WrongCylinder;
        if (s.c == 0xFF) f.st2 |= kSt2BadCylinder;
    }
    if (s.c != f.c || s.h != f.h || s.r != f.r || s.n != f.n) return scheduleSearch(d, f.stepAt);
    f.st2 &= uint8_t(~(kSt2WrongCylinder | kSt2BadCylinder));
    if (idError) {
        f.st1 |= kSt1DataError;
        return EndCommand(d, f.stepAt, kSt0Abnormal);
    }
    if (s.st2 & kSt2MissingDataMark) {
        f.st1 |= kSt1MissingAddressMark, f.st2 |= kSt2MissingDataMark;
        return EndCommand(d, f.stepAt, kSt0Abnormal);
    }
    if (!isWrite(k)) {
        const bool deleted = (s.st2 & kSt2ControlMark) != 0;
        if (deleted != (k == FdcCommand::ReadDeletedData)) {
            // The other kind of mark: skipped with SK, else read as the last sector.
            f.st2 |= kSt2ControlMark;
            if (f.command & kSkip) {
                const uint64_t revolution = f.stepAt - byteTime(s.idEnd);
                return nextSector(d, revolution + byteTime(s.dataEnd));
            }
            f.lastSector = true;
        }
    }
    startTransfer(d, s);
}

void searchEvent(DiskState& d) {
    FdcState& f = d.fdc;
    if (!f.eventIsIndex) return idPassed(d);
    // Two index holes without the sector: it is not on this track.
    if (++f.indexCount < 2) return scheduleSearch(d, f.stepAt);
    f.st1 |= f.seenId ? kSt1NoData : kSt1MissingAddressMark;
    EndCommand(d, f.stepAt, kSt0Abnormal);
}

void readIdEvent(DiskState& d) {
    FdcState& f = d.fdc;
    if (f.eventIsIndex) {
        if (++f.indexCount < 2) {
            scheduleSearch(d, f.stepAt);
            f.step = FdcStep::ReadId;
            return;
        }
        f.st1 |= kSt1MissingAddressMark;
        return EndCommand(d, f.stepAt, kSt0Abnormal);
    }
    const TrackSector& s = trackOf(d).sector[f.sectorPosition];
    f.c = s.c, f.h = s.h, f.r = s.r, f.n = s.n;
    if ((s.st1 & kSt1DataError) && !(s.st2 & kSt2DataErrorInData)) {
        f.st1 |= kSt1DataError;
        return EndCommand(d, f.stepAt, kSt0Abnormal);
    }
    EndCommand(d, f.stepAt, 0);
}

// The index hole that READ TRACK and FORMAT start from.
void indexEvent(DiskState& d) {
    FdcState& f = d.fdc;
    const DiskTrack& t = trackOf(d);
    if (kindOf(f) == FdcCommand::FormatTrack) {
        const uint8_t n = f.parameters[1];
        f.sectorsLeft = f.parameters[2];
        f.fieldBytes = kFormatSectorBytes + (128u << std::min<uint8_t>(n, 7)) + f.parameters[3];
        f.transferAt = f.stepAt + byteTime(kFormatLeadIn);
        f.byteIndex = 0;
        f.byteCount = 4u * f.sectorsLeft;
        f.writing = true;
        f.step = FdcStep::Format;
        f.stepAt = f.byteCount ? slotTime(f, 1) : nextIndex(f.stepAt);
        return;
    }
    if (idsOnTrack(f, t) == 0) {
        f.st1 |= kSt1MissingAddressMark;
        return EndCommand(d, nextIndex(f.stepAt), kSt0Abnormal);
    }
    f.sectorsLeft = eot(f) ? eot(f) : 1;
    f.sectorPosition = 0;
    f.eventIsIndex = false;
    f.step = FdcStep::Search;
    f.stepAt = f.stepAt + byteTime(t.sector[0].idEnd);
}

void formatEvent(DiskState& d) {
    FdcState& f = d.fdc;
    if (f.byteIndex < f.byteCount) {
        f.st1 |= kSt1Overrun;
        return EndCommand(d, f.stepAt, kSt0Abnormal);
    }
    // The revolution is complete: the track is laid down.
    std::vector<FormatId> ids(f.sectorsLeft);
    for (size_t p = 0; p < ids.size(); ++p)
        ids[p] = {f.buffer[4 * p], f.buffer[4 * p + 1], f.buffer[4 * p + 2], f.buffer[4 * p + 3]};
    if (!ids.empty()) {
        const FormatId& last = ids.back();
        f.c = last.c, f.h = last.h, f.r = last.r, f.n = last.n;
    }
    // An FM track is nothing an MFM read can find: it is stored without sectors.
    if (!(f.command & kMfm)) ids.clear();
    if (!FormatTrack(d, driveOf(f), ids, f.parameters[1], f.parameters[3], f.parameters[4])) {
        f.st1 |= kSt1NotWritable;
        return EndCommand(d, f.stepAt, kSt0Abnormal);
    }
    EndCommand(d, f.stepAt, 0);
}

void transferEvent(DiskState& d) {
    FdcState& f = d.fdc;
    if (f.byteIndex < f.byteCount) { // the byte's time ran out unserved
        f.st1 |= kSt1Overrun;
        return EndCommand(d, f.stepAt, kSt0Abnormal);
    }
    fieldEnd(d);
}

// The next deadline once byte `byteIndex` has been moved.
void byteMoved(FdcState& f) {
    if (f.byteIndex < f.byteCount) {
        f.stepAt = slotTime(f, f.byteIndex + 1);
    } else if (f.step == FdcStep::Format) {
        f.stepAt = nextIndex(f.transferAt);
    } else {
        f.stepAt = f.transferAt + byteTime(f.fieldBytes + 2);
    }
}

} // namespace

bool DriveReady(const DiskState& d, unsigned drive) {
    if (drive == 1 && !d.bTwoDrives) return false;
    return d.motor && d.drive[drive].present;
}

void EndCommand(DiskState& d, uint64_t at, uint8_t st0Bits) {
    FdcState& f = d.fdc;
    f.st0 = uint8_t(f.st0 | st0Bits | (f.head << 2) | unitOf(f));
    f.result = {f.st0, f.st1, f.st2, f.c, f.h, f.r, f.n};
    f.resultCount = 7;
    f.resultPosition = 0;
    f.step = FdcStep::None;
    f.phase = FdcResultPhase;
    f.requestAt = at + kRequestDelayT;
}

void StartTrackCommand(DiskState& d, uint64_t now) {
    FdcState& f = d.fdc;
    const FdcCommand k = kindOf(f);
    const unsigned drive = driveOf(f);
    f.phase = FdcExecutionPhase;
    f.head = (f.parameters[0] >> 2) & 1;
    f.st0 = f.st1 = f.st2 = 0;
    f.indexCount = 0;
    f.seenId = false;
    f.lastSector = false;
    f.writing = false;
    f.byteIndex = f.byteCount = 0;
    if (k == FdcCommand::ReadId || k == FdcCommand::FormatTrack) {
        f.c = d.fdc.unit[unitOf(f)].pcn, f.h = f.head, f.r = 0, f.n = 0;
    } else {
        f.c = f.parameters[1], f.h = f.parameters[2], f.r = f.parameters[3], f.n = f.parameters[4];
    }
    // The drive's two-side line is high, so the second head of a one-sided
    // disk is not refused: it finds the first side's IDs.
    if (!DriveReady(d, drive)) return EndCommand(d, now, kSt0Abnormal | kSt0NotReady);
    const bool writes = isWrite(k) || k == FdcCommand::FormatTrack;
    if (writes && d.drive[drive].readOnly) {
        f.st1 |= kSt1NotWritable;
        return EndCommand(d, now, kSt0Abnormal);
    }
    switch (k) {
    case FdcCommand::ReadId:
        searchFrom(d, now);
        f.step = FdcStep::ReadId;
        return;
    case FdcCommand::ReadTrack:
    case FdcCommand::FormatTrack:
        f.step = FdcStep::Index;
        f.stepAt = nextIndex(now);
        return;
    default: searchFrom(d, now); return;
    }
}

void RunExecution(DiskState& d, uint64_t now) {
    FdcState& f = d.fdc;
    // Each event moves time forward; the bound only guards against a loop.
    for (int guard = 0; guard < 100000 && f.phase == FdcExecutionPhase && f.stepAt <= now;
         ++guard) {
        switch (f.step) {
        case FdcStep::Search: searchEvent(d); break;
        case FdcStep::ReadId: readIdEvent(d); break;
        case FdcStep::Index: indexEvent(d); break;
        case FdcStep::Transfer: transferEvent(d); break;
        case FdcStep::Format: formatEvent(d); break;
        case FdcStep::None:
        case FdcStep::Finish: EndCommand(d, f.stepAt, 0); break;
        }
    }
}

bool ExecutionRequest(const DiskState& d, uint64_t now) {
    const FdcState& f = d.fdc;
    if (!f.nonDma || f.byteIndex >= f.byteCount) return false;
    if (f.step != FdcStep::Transfer && f.step != FdcStep::Format) return false;
    return now >= slotTime(f, f.byteIndex);
}

uint64_t ExecutionNextChange(const DiskState& d, uint64_t now) {
    const FdcState& f = d.fdc;
    uint64_t next = f.stepAt;
    const bool slots = f.step == FdcStep::Transfer || f.step == FdcStep::Format;
    if (slots && f.byteIndex < f.byteCount) {
        const uint64_t open = slotTime(f, f.byteIndex);
        if (open > now) next = std::min(next, open);
    }
    return next;
}

bool ExecutionToProcessor(const DiskState& d) {
    const FdcCommand k = kindOf(d.fdc);
    return !(isWrite(k) || isScan(k) || k == FdcCommand::FormatTrack);
}

uint8_t ExecutionRead(DiskState& d, uint64_t now) {
    FdcState& f = d.fdc;
    if (!ExecutionRequest(d, now) || f.writing) return 0xFF;
    const uint8_t value = f.buffer[f.byteIndex++];
    byteMoved(f);
    return value;
}

void ExecutionWrite(DiskState& d, uint8_t value, uint64_t now) {
    FdcState& f = d.fdc;
    if (!ExecutionRequest(d, now) || !f.writing) return;
    const FdcCommand k = kindOf(f);
    if (isScan(k)) {
        // 0xFF from the processor matches any byte.
        const uint8_t disk = f.buffer[f.byteIndex];
        if (value != 0xFF && disk != value) {
            f.scanEqual = false;
            if (k == FdcCommand::ScanEqual || (k == FdcCommand::ScanLowOrEqual && disk > value) ||
                (k == FdcCommand::ScanHighOrEqual && disk < value))
                f.scanHit = false;
        }
    } else {
        f.buffer[f.byteIndex] = value;
    }
    f.byteIndex++;
    byteMoved(f);
}

} // namespace quib
