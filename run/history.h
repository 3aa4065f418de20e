#pragma once
// The machine's recent past, for rewinding. After every frame the emulation
// runs, CaptureFrame files the machine away: the history keeps one flat image
// of the newest frame and, for each frame before it, only the bytes in which
// that frame differed from the next (a reverse delta). Stepping back applies
// one delta and writes the image into the machine, which is then exactly the
// machine after that frame: processor, memory, latches, AY, beeper, tape and
// disk positions, the controller, the border and the screen snapshot.
//
// Not kept, and so never rewound: live input (keyboard, joystick: after a
// rewind the keys are those the user holds), settings, the sound device, and
// the media themselves (tape and disk contents, ROMs, the model). When media
// change (another file opened, a SAVE to tape, a new model) the history
// starts again from there, since older frames would not fit them.
//
// Engine only: the emulation thread captures and steps back under the
// emulation lock; the user interface changes the depth inside a pause.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <vector>

#include "machine/machine_state.h"

namespace quib {

// Frames kept per second of depth.
constexpr uint32_t kHistoryFramesPerSecond = 50;
// Depths the user may choose, in seconds; 0 turns the history off.
constexpr uint32_t kHistoryMinSeconds = 10;
constexpr uint32_t kHistoryMaxSeconds = 300;
constexpr uint32_t kHistoryDefaultSeconds = 60;
// Whatever the depth, the deltas stay under this; the oldest go first.
constexpr size_t kHistoryByteLimit = size_t(256) << 20;

// What the history cannot rewind across. Compared, never dereferenced.
struct HistoryMedia {
    MachineModel model = ModelPlus2;
    const void* handlerSet = nullptr;
    const void* tapBytes = nullptr;
    uint32_t tapLength = 0;
    const void* tzxBytes = nullptr;
    uint32_t tzxLength = 0;
    const void* diskMemory[2] = {};
    size_t diskLength[2] = {};
    uint8_t diskBacking[2] = {};
    std::filesystem::path diskFile[2];
    const void* sltData = nullptr;
};

struct MachineHistory {
    uint32_t depthFrames = 0;   // 0: off, nothing is kept
    bool hasImage = false;      // `image` holds the newest frame
    std::vector<uint8_t> image; // the newest frame, flat
    // Scratch of the capture: the variable fields, the delta and its parts.
    std::vector<uint8_t> next;
    std::vector<uint8_t> deltaScratch;
    std::vector<uint8_t> deltaHeaders;
    std::vector<uint8_t> deltaBytesScratch;
    std::deque<std::vector<uint8_t>> deltas; // back(): turns `image` into the frame before
    size_t deltaBytes = 0;
    HistoryMedia media;
};

// Keeps `seconds` of frames (0 or 10-300; other values are brought into that
// range). A shallower depth drops the oldest frames at once.
void SetHistoryDepth(MachineHistory& h, uint32_t seconds);

// Forgets every frame; the next capture starts afresh.
void ClearHistory(MachineHistory& h);

// Files the machine away as the newest frame. Call after each frame ran.
void CaptureFrame(MachineHistory& h, const MachineState& m);

// Makes the machine the frame before the newest one, which becomes the newest.
// False, with the machine unchanged, when no earlier frame is kept (or the
// media changed since the last capture: the history is then cleared).
bool StepBack(MachineHistory& h, MachineState& m);

// Steps back up to `frames` frames; the number actually stepped.
uint32_t StepBack(MachineHistory& h, MachineState& m, uint32_t frames);

// Frames the machine can go back.
inline uint32_t HistoryFrames(const MachineHistory& h) {
    return uint32_t(h.deltas.size());
}

// Bytes the history holds: image, scratch and deltas.
size_t HistoryBytes(const MachineHistory& h);

} // namespace quib
