#pragma once
// What the sound side keeps between the processor's port writes, the end of
// each frame and the output streams.
#include <array>
#include <cstdint>
#include <vector>

namespace quib {

// Samples are unsigned 8-bit; this is the silent level.
constexpr uint8_t kSilence = 128;
// One sample per this many T-states.
constexpr uint32_t kTStatesPerSample = 128;
// Room for the longest frame's samples.
constexpr uint32_t kSoundBlockSize = 640;
constexpr uint32_t kAyEventCapacity = 40960;
// Slots of one frame each in an output stream.
constexpr uint32_t kSoundSlots = 12;

// With the AY in stereo the AY stream carries its left side and a third
// stream its right side; a device that cannot make the third plays the AY in
// mono, the two sides' middle.
enum SoundStream : int { BeeperStream = 0, AyStream = 1, AyRightStream = 2 };
constexpr int kSoundStreams = 3;

using SoundBlock = std::array<uint8_t, kSoundBlockSize>;

// Sample rate and frame size for a frame of `frameLength` T-states.
struct SoundGeometry {
    uint32_t frameLength = 69888;
    uint32_t baseRate = 27300;      // samples a second at 50 frames a second
    uint32_t samplesPerFrame = 547; // the first this many samples of a block are used
    // The rate the samples are made at in the machine's own time (a frame's
    // samples span its T-states at `cpuClock`): what a recording plays at and
    // what the device is told, so pitches come out as the machine makes them.
    uint32_t sampleRate = 27394;
};

SoundGeometry SoundGeometryFor(uint32_t frameLength, uint32_t cpuClock);

// One AY register write, stamped with its frame T-state.
struct AyEvent {
    uint32_t tstate = 0;
    uint8_t reg = 0;
    uint8_t value = 0;
};

// The tone phase: a whole cycle is kAyCycle, the output is high in its
// second half. Enough bits that the longest period keeps its pitch within a
// few parts in 100000.
constexpr uint32_t kAyPhaseBits = 24;
constexpr uint32_t kAyCycle = 1u << kAyPhaseBits;
// One envelope step in the envelope position.
constexpr uint32_t kAyEnvelopeStep = 1u << 26;

struct AyState {
    std::array<uint8_t, 16> regs{};
    // T-states a sample, in 65536ths: the grid the steps are worked out for
    // (the frame's T-states over its samples). A reset keeps it.
    uint32_t tStatesPerSample = uint32_t((uint64_t(69888) << 16) / 547);
    std::array<uint32_t, 3> toneStep{};  // phase advance per sample, from the period
    std::array<uint32_t, 3> tonePhase{}; // kAyPhaseBits bits
    uint32_t noiseStep = 0x10000;        // from R6
    uint32_t noiseStepNow = 0x10000;     // in use until the next noise clock
    uint32_t noisePhase = 0;
    uint32_t noiseShift = 1; // 17-bit shift register
    uint8_t noiseOut = 0;
    uint32_t envStep = 0;              // from R11/R12
    uint32_t envStepNow = 0;           // in use since the last R13 write
    uint32_t envPos = 0;               // in kAyEnvelopeSteps: step 0-31 of the shape
    bool envInUse = false;             // a volume register selects the envelope
    bool digital = false;              // all channels off and volumes written as samples
    uint32_t digitalCount = 0;         // volume writes in a row with all channels off
    std::array<int32_t, 3> toneAmp{};  // per channel: its DAC level with the tone on, else 0
    std::array<int32_t, 3> noiseAmp{}; // the same with the noise on
};

// Where the AY's three channels sit (iAYStereo): all in the middle, or A on
// the left, C (ABC) or B (ACB) on the right and the other in the middle.
enum AyStereo : int32_t { AyMono = 0, AyStereoABC = 1, AyStereoACB = 2 };

// The device side: two looping streams of kSoundSlots frame-sized slots.
struct SoundOutputState {
    bool deviceOpen = false;
    bool streamsExist = false;
    bool paused = false;
    bool streamsStale = false;    // the frame length changed since the streams were made
    bool stereoWanted = false;    // the streams were made for the AY in stereo
    bool rightStream = false;     // ... and AyRightStream exists
    uint32_t samplesPerFrame = 0; // slot size of the existing streams
    uint32_t baseRate = 0;        // their rate at real speed: the sample rate
    std::array<uint32_t, kSoundStreams> slot{}; // slot written last, per stream
    std::array<uint64_t, kSoundStreams>
        droppedFrames{}; // frames not written because the player was there
};

struct SoundState {
    SoundGeometry geometry;

    SoundBlock beeperBlock;
    uint32_t beeperHighStart = 0; // T-state at which bit 4 last went high

    AyState ay;
    std::vector<AyEvent> ayEvents = std::vector<AyEvent>(kAyEventCapacity); // on the heap: large
    uint32_t ayEventCount = 0;
    AyEvent lastAyEvent;     // the last write of the previous frame that had any
    SoundBlock ayBlock;      // mono, or the left side in stereo
    SoundBlock ayBlockRight; // the right side in stereo
    AyStereo ayStereo = AyMono;

    SoundOutputState output;

    SoundState() {
        beeperBlock.fill(kSilence);
        ayBlock.fill(kSilence);
        ayBlockRight.fill(kSilence);
    }
};

} // namespace quib
