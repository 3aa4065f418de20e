#pragma once
// The desktop's sound device: the engine's looping 8-bit streams (beeper and
// AY, and the AY's right side when it plays in stereo) played through one
// SDL2 audio device. Each stream is a ring with a play position that the
// device callback advances while it resamples the stream to the device rate
// and mixes the streams with their volumes. The device has one channel, or
// two while the AY's right side exists: the beeper then sounds on both, the
// AY stream on the left and its right side on the right.
//
// The engine writes each frame into the slot after the one it wrote last and
// never into the slot being played, so the ring only works while the player
// keeps a little behind the writer. The player therefore starts a set
// distance behind the first frame written (and goes back there when the
// writer has fallen behind), and since the emulation is paced by one clock
// and the device by another, and a slot holds one sample more than a frame's
// worth, the callback nudges each stream's playback rate to hold the
// unplayed part of the ring near that distance: enough for one callback, half
// a slot and some jitter, about 30 ms. The nudge starts from the device's
// clock as measured against the steady clock, so the fill controller only
// corrects what remains; it is a fraction of a percent with a sound card's
// clock, and never more than maxRateTrim.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "host/host.h"
#include "platform/device_services.h"

namespace quib {

// Counts since the device was opened, for tests and benchmarks.
struct SdlSoundStatistics {
    uint64_t callbacks = 0;      // device buffers filled
    uint64_t underruns = 0;      // callbacks that reached samples the writer had not written yet
    uint64_t deviceOpens = 0;    // including the probe of openDevice
    double beeperRateTrim = 1.0; // the beeper stream's current rate correction
    int64_t beeperFill = 0;      // unplayed beeper samples at the last callback
    double deviceClock = 1.0;    // the device's frames a second over its nominal rate, measured
};

struct SdlSound {
    // How far the callback may move a stream's rate off its nominal value
    // (0: never; a test that paces the machine by the device itself).
    double maxRateTrim = 0.02;

    SdlSound() = default;
    ~SdlSound(); // closes the device
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    // Whether a device can be opened: SDL's audio is started and a device is
    // opened and closed again. The device itself is held only while a stream
    // exists, so a program with sound off holds nothing.
    bool openDevice();
    bool createStream(int stream, uint32_t sampleRate, uint32_t bytes);
    void releaseStream(int stream);
    void playStream(int stream, bool play);
    uint32_t streamPosition(int stream) const;
    bool writeStream(int stream, uint32_t offset, const uint8_t* data, uint32_t size);
    void setStreamVolume(int stream, int32_t volume);
    int32_t streamVolume(int stream) const;
    void setStreamRate(int stream, uint32_t sampleRate);

    bool deviceOpen() const;
    uint32_t deviceRate() const { return deviceRate_; }
    int deviceChannels() const { return deviceChannels_; }
    SdlSoundStatistics statistics() const;

    // Frames a callback asks for. 480 at 48 kHz is exactly 10 ms, so the
    // drivers that keep time by sleeping whole milliseconds (SDL's dummy and
    // disk drivers) run near real time. Change it before the first stream.
    uint32_t bufferFrames = 480;

    // Called on the audio thread with each buffer just mixed (signed 16-bit,
    // left and right interleaved on a device with two channels; `count` is
    // the number of samples) and the steady clock's nanoseconds at the start
    // of the callback. Set it before the first stream is made.
    std::function<void(const int16_t* samples, uint32_t count, uint64_t nanoseconds)> onMixed;

  private:
    struct Stream {
        bool exists = false;
        bool playing = false;
        uint32_t rate = 0;    // nominal samples a second
        int32_t volume = 0;   // hundredths of a decibel
        int32_t gain = 65536; // volume as a 16.16 factor
        std::vector<uint8_t> bytes;
        uint32_t index = 0;    // ring offset of the sample being played
        uint32_t fraction = 0; // 0.32 fixed point between index and the next sample
        uint64_t played = 0;   // samples played since the stream was made
        // Written data, counted like `played`: the writer is ahead while
        // writtenEnd > played. Unknown until the first frame is written.
        bool primed = false;
        uint64_t writtenEnd = 0;
        uint32_t slotSize = 0; // size of the last write
        double fillAverage = 0;
        double trimIntegral = 0;
        double trim = 1.0;
    };

    static void callback(void* self, uint8_t* out, int bytes);
    void mix(int16_t* out, uint32_t frames);
    // Unplayed samples to keep on average for slots of `slotSize`.
    double targetFill(const Stream& s, uint32_t slotSize) const;
    void updateTrim(Stream& s, uint32_t count);
    // Measures the device's clock from the callbacks' times.
    void timeCallback(uint64_t nanoseconds, uint32_t frames);
    bool openSdlDevice(int channels);
    void closeSdlDevice();
    Stream* find(int stream);
    const Stream* find(int stream) const;

    bool started_ = false;     // SDL's audio subsystem
    bool available_ = false;   // the probe opened a device
    uint32_t device_ = 0;      // SDL_AudioDeviceID, 0 when closed
    uint32_t deviceRate_ = 0;  // frames a second
    uint32_t deviceChunk_ = 0; // frames per callback
    int deviceChannels_ = 1;
    mutable std::mutex mutex_;      // the streams, shared with the audio thread
    std::array<Stream, 3> streams_; // beeper, AY (its left side in stereo), AY right
    std::vector<int32_t> mixBuffer_;
    SdlSoundStatistics statistics_;
    // The device clock's measuring: the first callback's time, the last
    // one's, and the frames asked for since the first.
    uint64_t clockStart_ = 0;
    uint64_t clockLast_ = 0;
    uint64_t clockFrames_ = 0;
};

// Points the sound services of `host` at the SdlSound that `get` finds
// behind host.context.
template <SdlSound& (*get)(void*)> void InstallSdlSound(Host& host) {
    InstallSoundServices<SdlSound, get>(host);
}

} // namespace quib
