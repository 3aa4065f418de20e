#pragma once
// Recording an RZX file: a snapshot of the machine, then every frame's fetch
// count and port reads. A change the frames cannot express (reset, snapshot,
// model change, poke: MachineState::machineChanges moves) closes the input
// block behind a new snapshot, and every five seconds of emulated time a
// snapshot is kept as a rollback point. The machine holds the recorder
// (MachineState::rzxRecorder) and RunMachineFrame records through it.
#include <atomic>
#include <cstdint>
#include <filesystem>

#include "files/rzx_file.h"
#include "machine/machine_state.h"

namespace quib {

// Frames between rollback points: five seconds at 50 frames a second.
constexpr uint32_t kRzxRollbackFrames = 250;

struct RzxRecorder {
    std::filesystem::path file;
    RzxRecording recording;
    uint32_t seenChanges = 0;
    uint32_t framesSinceSnapshot = 0;
    uint8_t (*innerRead)(MachineState&, uint16_t) = nullptr;
    std::atomic<uint32_t> framesRecorded{0}; // for the status bar
};

// Starts recording into `file` (written at the finish) from the machine as
// it stands; a playback in progress ends.
void StartRzxRecording(MachineState& m, const std::filesystem::path& file);

// One frame, recorded (RunMachineFrame calls it while a recorder is attached).
void RecordRzxFrame(MachineState& m);

// Back to the latest rollback point; what was recorded after it is dropped
// and recording goes on from there. False when not recording.
bool RollBackRzx(MachineState& m);

// The machine went back `frames` frames (a rewind): the recording drops its
// last `frames` frames, so it ends at the frame the machine is at and goes
// on from there. Back past the recording's start, it starts over from the
// machine as it is. False when not recording.
bool RewindRzxRecording(MachineState& m, uint32_t frames);

// Writes the file atomically and lets go of the machine. False when the file
// could not be written (the recording is then lost) or nothing was recorded.
bool FinishRzxRecording(MachineState& m);

} // namespace quib
