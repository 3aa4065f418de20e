#pragma once
// Playing an RZX recording: the machine starts from the recording's first
// snapshot, then each frame runs until its recorded fetch count is used up
// while every port read takes the next recorded byte. Further snapshots
// restart the machine where they stand. The machine holds the player
// (MachineState::rzxPlayer) and RunMachineFrame plays through it; the player
// lets go of the machine when the recording ends or runs out of step, and
// the program shows its message.
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "files/rzx_file.h"
#include "machine/machine_state.h"

namespace quib {

enum class RzxPlayState : uint8_t {
    Playing,
    Finished,  // every frame played; the user has the machine
    OutOfStep, // the machine no longer ran as recorded
    Stopped,   // the user took over
};

struct RzxPlayer {
    RzxRecording recording;
    size_t nextBlock = 0; // of recording.order
    const RzxInputBlock* input = nullptr;
    size_t nextFrame = 0; // of *input

    // The frame running: its reads still to give.
    uint32_t readAt = 0;
    uint32_t readsLeft = 0;
    bool overread = false;
    uint8_t (*innerRead)(MachineState&, uint16_t) = nullptr;

    // Read by the user interface without the machine's lock; the message is
    // written before the state leaves Playing.
    std::atomic<uint32_t> framesPlayed{0};
    uint32_t totalFrames = 0;
    std::atomic<RzxPlayState> state{RzxPlayState::Playing};
    std::string message;
};

// Opens a recording: its first snapshot becomes the machine, and the
// machine's frames come from the recording from now on. False, with the
// machine untouched and `problem` saying why, for no recording, a damaged
// one, one whose snapshot is external or cannot be read, or one without
// a snapshot.
bool StartRzxPlayback(MachineState& m, std::span<const uint8_t> file, std::string& problem);

// One frame of the recording (RunMachineFrame calls it while a player is
// attached). At the end of the recording, or when the machine has left the
// recorded course, the player lets go and the frame runs as a normal one.
void PlayRzxFrame(MachineState& m);

// The user takes over: playback ends with `why` as its message, and the
// machine runs on from where it is.
void StopRzxPlayback(MachineState& m, const std::string& why);

// "Playing recording: frame 120 of 4000", for the status bar.
std::string RzxProgressText(const RzxPlayer& p);

} // namespace quib
