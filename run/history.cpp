#include "run/history.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace quib {

namespace {

// Walks every field the history keeps, in one order, so that writing the
// image and reading it back can never disagree. The variable-length fields
// come last: when their length changes, no fixed field moves, and the delta
// stays small.
template <class M, class V> void visitMachine(M& m, V& v) {
    v(m.cpu);
    // A 48K has no paging: banks other than 5, 2 and 0 never change there.
    // The model is one of the media, so one history never mixes the layouts.
    for (int page = 0; page < kFirstRomPage; ++page)
        if (m.model >= Model128 || page == 0 || page == 2 || page == 5)
            v.span(m.memory.store.page(page), kPageSize);
    v(m.memory.fetchTrappedRom);
    v(m.memory.contendedBanks);
    v(m.timing);
    v(m.events);
    v(m.ports);
    v(m.gateArrayLatch);
    v(m.screenOffset);
    v(m.snapshot);

    auto& s = m.sound;
    v(s.geometry);
    v(s.beeperBlock);
    v(s.beeperHighStart);
    v(s.ay);
    v(s.ayEventCount);
    v(s.lastAyEvent);
    v(s.ayBlock);
    v(s.ayBlockRight);

    auto& d = m.diskState;
    v(d.fdc);
    v(d.motor);
    v(d.clockBase);
    for (auto& drive : d.drive) {
        v(drive.changed);
        v(drive.present);
        v(drive.format);
        v(drive.tracks);
        v(drive.sides);
        v(drive.trackSize);
        v(drive.header);
        v(drive.head);
        v(drive.track);
    }

    auto& t = m.tape;
    v(t.tap.position);
    v(t.tap.remaining);
    v(t.tzx.position);
    v(t.tapeLoaded);
    v(t.tapeBusy);
    auto& p = t.player;
    v(p.playing);
    v(p.state);
    v(p.edgeTime);
    v(p.level);
    v(p.pendingPause);
    v(p.pilotPulse);
    v(p.pilotCount);
    v(p.pulseCount);
    v(p.sync1Pulse);
    v(p.sync2Pulse);
    v(p.zeroPulse);
    v(p.onePulse);
    v(p.bitPulse);
    v(p.bitIndex);
    v(p.bitEnd);
    v(p.loopStart);
    v(p.loopPasses);
    v(p.callBlock);
    v(p.callIndex);
    v(p.callNext);
    v(p.inCall);
    v(p.progressMark);
    v(p.stalledSteps);
    auto& ps = p.stream;
    v(ps.runAt);
    v(ps.sampleRate);
    v(ps.sampleRemainder);
    v(ps.pilotTable);
    v(ps.pilotStream);
    v(ps.dataTable);
    v(ps.dataStream);
    v(ps.pilotSymbols);
    v(ps.dataSymbols);
    v(ps.pilotAlphabet);
    v(ps.dataAlphabet);
    v(ps.pilotPulses);
    v(ps.dataPulses);
    v(ps.bitsPerSymbol);
    v(ps.phase);
    v(ps.entry);
    v(ps.repeats);
    v(ps.symbol);
    v(ps.pulseIndex);

    auto& video = m.video;
    v(video.border.count);
    v(video.beam);
    v(video.lastBorderCount);
    v(video.FlashPhase);
    v(video.flashCounter);
    v(video.frameSkipCounter);

    // The page map last: restoring it needs the banks' contention and the
    // trapped ROM's flag restored above.
    v.pageMap(m.memory);

    // Variable lengths from here on.
    v.prefix(s.ayEvents.data(), s.ayEventCount, kAyEventCapacity);
    v.prefix(video.border.colour.data(), video.border.count, BorderChangeList::kCapacity);
    v.prefix(video.border.tstate.data(), video.border.count, BorderChangeList::kCapacity);
    v.vector(ps.runs);
}

struct ImageWriter {
    std::vector<uint8_t>& out;

    void span(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + size);
    }
    template <class T> void operator()(const T& field) {
        static_assert(std::is_trivially_copyable_v<T>);
        span(&field, sizeof field);
    }
    void pageMap(const Memory& memory) {
        uint8_t mapped = 0;
        for (unsigned slot = 0; slot < 4; ++slot)
            if (memory.map.read[slot]) mapped |= uint8_t(1u << slot);
        (*this)(memory.map.page);
        (*this)(mapped);
    }
    template <class T> void prefix(const T* data, uint32_t count, uint32_t capacity) {
        span(data, sizeof(T) * std::min(count, capacity));
    }
    template <class T> void vector(const std::vector<T>& items) {
        (*this)(uint64_t(items.size()));
        span(items.data(), sizeof(T) * items.size());
    }
};

// Reads an image ImageWriter wrote from the same kind of machine.
struct ImageReader {
    const uint8_t* at;
    const uint8_t* end;

    void span(void* data, size_t size) {
        size = std::min(size, size_t(end - at));
        if (size) std::memcpy(data, at, size); // an empty vector's data may be null
        at += size;
    }
    template <class T> void operator()(T& field) {
        static_assert(std::is_trivially_copyable_v<T>);
        span(&field, sizeof field);
    }
    void pageMap(Memory& memory) {
        uint8_t page[4] = {};
        uint8_t mapped = 0;
        (*this)(page);
        (*this)(mapped);
        for (unsigned slot = 0; slot < 4; ++slot) {
            if (mapped & (1u << slot)) {
                MapPage(memory, slot, page[slot]);
            } else {
                memory.map.read[slot] = memory.map.write[slot] = nullptr;
                memory.map.fetch[slot] = nullptr;
                memory.map.contended[slot] = 0;
                memory.map.page[slot] = page[slot];
            }
        }
    }
    template <class T> void prefix(T* data, uint32_t count, uint32_t capacity) {
        span(data, sizeof(T) * std::min(count, capacity));
    }
    template <class T> void vector(std::vector<T>& items) {
        uint64_t size = 0;
        (*this)(size);
        items.resize(size_t(std::min<uint64_t>(size, uint64_t(end - at) / sizeof(T))));
        span(items.data(), sizeof(T) * items.size());
    }
};

void writeImage(const MachineState& m, std::vector<uint8_t>& out) {
    out.clear();
    ImageWriter writer{out};
    visitMachine(m, writer);
}

void readImage(MachineState& m, const std::vector<uint8_t>& image) {
    ImageReader reader{image.data(), image.data() + image.size()};
    visitMachine(m, reader);
}

HistoryMedia mediaOf(const MachineState& m) {
    HistoryMedia media;
    media.model = m.model;
    media.handlerSet = m.dispatchTables;
    media.tapBytes = m.tape.tap.bytes.data();
    media.tapLength = m.tape.tap.length();
    media.tzxBytes = m.tape.tzx.bytes.data();
    media.tzxLength = m.tape.tzx.length();
    for (unsigned n = 0; n < 2; ++n) {
        const DiskImage& drive = m.diskState.drive[n];
        media.diskMemory[n] = drive.backing == DiskBacking::File
                                  ? static_cast<const void*>(drive.fileBytes.data())
                                  : drive.memory;
        media.diskLength[n] =
            drive.backing == DiskBacking::File ? drive.fileBytes.size() : drive.memoryLength;
        media.diskBacking[n] = uint8_t(drive.backing);
        media.diskFile[n] = drive.fileName;
    }
    media.sltData = m.sltLevels.data.data();
    return media;
}

// As mediaOf(m) == media, without copying the file names every frame.
bool sameMedia(const HistoryMedia& media, const MachineState& m) {
    if (media.model != m.model || media.handlerSet != m.dispatchTables ||
        media.tapBytes != m.tape.tap.bytes.data() || media.tapLength != m.tape.tap.length() ||
        media.tzxBytes != m.tape.tzx.bytes.data() || media.tzxLength != m.tape.tzx.length() ||
        media.sltData != m.sltLevels.data.data())
        return false;
    for (unsigned n = 0; n < 2; ++n) {
        const DiskImage& drive = m.diskState.drive[n];
        const bool file = drive.backing == DiskBacking::File;
        const void* memory = file ? static_cast<const void*>(drive.fileBytes.data()) : drive.memory;
        const size_t length = file ? drive.fileBytes.size() : drive.memoryLength;
        if (media.diskBacking[n] != uint8_t(drive.backing) || media.diskMemory[n] != memory ||
            media.diskLength[n] != length || media.diskFile[n] != drive.fileName)
            return false;
    }
    return true;
}

void putCount(std::vector<uint8_t>& out, size_t v) {
    while (v >= 0x80) {
        out.push_back(uint8_t(v | 0x80));
        v >>= 7;
    }
    out.push_back(uint8_t(v));
}

size_t getCount(const uint8_t*& at, const uint8_t* end) {
    size_t v = 0;
    for (unsigned shift = 0; at < end && shift < 64; shift += 7) {
        const uint8_t b = *at++;
        v |= size_t(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    return v;
}

// Runs of changed bytes closer than this are stored as one.
constexpr size_t kJoinGap = 8;
// Equal stretches are skipped this many bytes at a time.
constexpr size_t kScanBlock = 256;

// Brings the image of the newest frame up to the machine in place, and
// collects on the way the delta that turns it back: the bytes it held where
// they changed. The delta is the older image's size, the count of run
// headers, the headers (gap since the last run, length) and the older bytes.
struct ImageUpdater {
    std::vector<uint8_t>& image;
    std::vector<uint8_t>& headers;
    std::vector<uint8_t>& older;
    std::vector<uint8_t>& tail; // the variable fields, written out first
    size_t at = 0;              // where the next field lies in the image
    size_t runEnd = 0;          // end of the run being collected, or of the last one
    size_t runStart = 0;
    size_t headersEnd = 0; // end of the last run written to the headers
    bool inRun = false;
    bool inTail = false;

    void closeRun() {
        if (!inRun) return;
        putCount(headers, runStart - headersEnd);
        putCount(headers, runEnd - runStart);
        headersEnd = runEnd;
        inRun = false;
    }

    // The image byte at `offset` is to become `value`.
    void changed(size_t offset, uint8_t value) {
        if (inRun && offset - runEnd <= kJoinGap) {
            older.insert(older.end(), image.begin() + runEnd, image.begin() + offset + 1);
        } else {
            closeRun();
            inRun = true;
            runStart = offset;
            older.push_back(image[offset]);
        }
        runEnd = offset + 1;
        image[offset] = value;
    }

    // `size` bytes of the newer image, compared with the older at `at`.
    void compare(const uint8_t* newer, size_t size) {
        uint8_t* current = image.data() + at;
        for (size_t i = 0; i < size;) {
            const size_t blockEnd = std::min(i + kScanBlock, size);
            if (std::memcmp(current + i, newer + i, blockEnd - i) == 0) {
                i = blockEnd;
                continue;
            }
            for (; i < blockEnd; ++i)
                if (current[i] != newer[i]) changed(at + i, newer[i]);
        }
        at += size;
    }

    void span(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        if (inTail) {
            tail.insert(tail.end(), bytes, bytes + size);
        } else {
            compare(bytes, size);
        }
    }
    template <class T> void operator()(const T& field) {
        static_assert(std::is_trivially_copyable_v<T>);
        span(&field, sizeof field);
    }
    void pageMap(const Memory& memory) {
        ImageWriter{tail}.pageMap(memory);
        compare(tail.data(), tail.size());
        tail.clear();
        inTail = true; // the variable fields follow
    }
    template <class T> void prefix(const T* data, uint32_t count, uint32_t capacity) {
        span(data, sizeof(T) * std::min(count, capacity));
    }
    template <class T> void vector(const std::vector<T>& items) {
        (*this)(uint64_t(items.size()));
        span(items.data(), sizeof(T) * items.size());
    }

    // The variable fields against the older image's, which may be longer or shorter.
    void finish() {
        const size_t olderSize = image.size();
        const size_t common = std::min(olderSize - at, tail.size());
        compare(tail.data(), common);
        if (olderSize > at) {
            // What the older image has beyond the newer one goes into the delta whole.
            closeRun();
            inRun = true;
            runStart = at;
            runEnd = olderSize;
            older.insert(older.end(), image.begin() + at, image.end());
        }
        closeRun();
        image.resize(at);
        image.insert(image.end(), tail.begin() + common, tail.end());
    }
};

void captureDelta(MachineHistory& h, const MachineState& m) {
    h.deltaHeaders.clear();
    h.deltaBytesScratch.clear();
    h.next.clear();
    const size_t olderSize = h.image.size();
    ImageUpdater updater{h.image, h.deltaHeaders, h.deltaBytesScratch, h.next};
    visitMachine(m, updater);
    updater.finish();

    std::vector<uint8_t>& delta = h.deltaScratch;
    delta.clear();
    putCount(delta, olderSize);
    putCount(delta, h.deltaHeaders.size());
    delta.insert(delta.end(), h.deltaHeaders.begin(), h.deltaHeaders.end());
    delta.insert(delta.end(), h.deltaBytesScratch.begin(), h.deltaBytesScratch.end());
}

void applyDelta(std::vector<uint8_t>& image, const std::vector<uint8_t>& delta) {
    const uint8_t* at = delta.data();
    const uint8_t* end = at + delta.size();
    image.resize(getCount(at, end));
    const size_t headerBytes = std::min(getCount(at, end), size_t(end - at));
    const uint8_t* header = at;
    const uint8_t* headerEnd = at + headerBytes;
    const uint8_t* bytes = headerEnd;
    size_t pos = 0;
    while (header < headerEnd) {
        pos += getCount(header, headerEnd);
        const size_t length = getCount(header, headerEnd);
        const size_t room = image.size() - std::min(pos, image.size());
        const size_t n = std::min({length, size_t(end - bytes), room});
        std::memcpy(image.data() + pos, bytes, n);
        bytes += n;
        pos += length;
    }
}

void dropOldest(MachineHistory& h) {
    h.deltaBytes -= h.deltas.front().size();
    h.deltas.pop_front();
}

void trim(MachineHistory& h) {
    while (!h.deltas.empty() &&
           (h.deltas.size() > h.depthFrames || h.deltaBytes > kHistoryByteLimit))
        dropOldest(h);
}

} // namespace

void SetHistoryDepth(MachineHistory& h, uint32_t seconds) {
    if (seconds != 0) seconds = std::clamp(seconds, kHistoryMinSeconds, kHistoryMaxSeconds);
    h.depthFrames = seconds * kHistoryFramesPerSecond;
    if (!h.depthFrames) {
        ClearHistory(h);
        return;
    }
    trim(h);
}

void ClearHistory(MachineHistory& h) {
    h.deltas.clear();
    h.deltaBytes = 0;
    h.hasImage = false;
}

void CaptureFrame(MachineHistory& h, const MachineState& m) {
    if (!h.depthFrames) return;
    if (!h.hasImage || !sameMedia(h.media, m)) {
        ClearHistory(h);
        writeImage(m, h.image);
        h.media = mediaOf(m);
        h.hasImage = true;
        return;
    }
    captureDelta(h, m);
    // Kept at its exact size: the scratch grows to the largest delta.
    h.deltas.emplace_back(h.deltaScratch.begin(), h.deltaScratch.end());
    h.deltaBytes += h.deltas.back().size();
    trim(h);
}

bool StepBack(MachineHistory& h, MachineState& m) {
    return StepBack(h, m, 1) == 1;
}

uint32_t StepBack(MachineHistory& h, MachineState& m, uint32_t frames) {
    if (!h.hasImage) return 0;
    if (!sameMedia(h.media, m)) {
        ClearHistory(h);
        return 0;
    }
    uint32_t stepped = 0;
    for (; stepped < frames && !h.deltas.empty(); ++stepped) {
        applyDelta(h.image, h.deltas.back());
        h.deltaBytes -= h.deltas.back().size();
        h.deltas.pop_back();
    }
    // The machine is written once, at the frame reached.
    if (stepped) readImage(m, h.image);
    return stepped;
}

size_t HistoryBytes(const MachineHistory& h) {
    return h.image.capacity() + h.next.capacity() + h.deltaScratch.capacity() +
           h.deltaHeaders.capacity() + h.deltaBytesScratch.capacity() + h.deltaBytes +
           h.deltas.size() * sizeof(std::vector<uint8_t>);
}

} // namespace quib
