#pragma once
// A sound device without a speaker: its streams are byte buffers, and what
// is written to them can be watched.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/host.h"
#include "platform/device_services.h"

namespace quib {

struct HeadlessSoundStream {
    bool exists = false;
    bool playing = false;
    uint32_t sampleRate = 0;
    int32_t volume = 0;
    uint32_t position = 0; // byte being played
    std::vector<uint8_t> bytes;
};

struct HeadlessSound {
    bool available = true; // false: behave as a machine without a sound device
    bool opened = false;
    // The player keeps pace with the writer: after each write the stream's
    // position moves to the start of what was written, so no frame is ever
    // dropped. Off: the position stays where a test puts it.
    bool followWriter = true;
    std::array<HeadlessSoundStream, 2> streams;
    // Told of every write, after it has landed in the stream.
    std::function<void(int stream, const uint8_t* data, uint32_t size)> onWrite;

    bool openDevice();
    bool createStream(int stream, uint32_t sampleRate, uint32_t bytes);
    void releaseStream(int stream);
    void playStream(int stream, bool play);
    uint32_t streamPosition(int stream) const;
    bool writeStream(int stream, uint32_t offset, const uint8_t* data, uint32_t size);
    void setStreamVolume(int stream, int32_t volume);
    int32_t streamVolume(int stream) const;
    void setStreamRate(int stream, uint32_t sampleRate);
};

// Points the sound services of `host` at the HeadlessSound that `get` finds
// behind host.context.
template <HeadlessSound& (*get)(void*)> void InstallHeadlessSound(Host& host) {
    InstallSoundServices<HeadlessSound, get>(host);
}

} // namespace quib
