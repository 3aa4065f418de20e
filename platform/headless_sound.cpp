/*
 * Models a sound device in memory for runs without audio hardware. Every per-stream call first
 * goes through find, which gives null for an index outside the two slots or for a slot not
 * created, so such calls do nothing, return 0 or return false. createStream works only after
 * openDevice has succeeded. writeStream copies into the stream's byte buffer as a ring, may move
 * the play position along with the writer, and only then reports the write to onWrite.
 */
#include "platform/headless_sound.h"

#include "platform/sound_ring.h"

namespace quib {

namespace {

// A slot counts only while exists is set, which createStream sets and releaseStream clears.
HeadlessSoundStream* find(std::array<HeadlessSoundStream, 2>& streams, int stream) {
    if (stream < 0 || stream >= int(streams.size()) || !streams[stream].exists) return nullptr;
    return &streams[stream];
}

const HeadlessSoundStream* find(const std::array<HeadlessSoundStream, 2>& streams, int stream) {
    if (stream < 0 || stream >= int(streams.size()) || !streams[stream].exists) return nullptr;
    return &streams[stream];
}

} // namespace

bool HeadlessSound::openDevice() {
    // Once opened it stays opened, even if available is cleared later; before that, each call
    // retries against available.
    opened = opened || available;
    return opened;
}

bool HeadlessSound::createStream(int stream, uint32_t sampleRate, uint32_t bytes) {
    if (!opened || stream < 0 || stream >= int(streams.size()) || bytes == 0) return false;
    HeadlessSoundStream& s = streams[stream];
    // Resets the whole slot first, so playing, volume and position left from an earlier stream in
    // the same slot start again from zero.
    s = HeadlessSoundStream{};
    s.exists = true;
    s.sampleRate = sampleRate;
    s.bytes.assign(bytes, 0);
    return true;
}

void HeadlessSound::releaseStream(int stream) {
    // Resetting clears exists, so later calls on this index are ignored until it is created again.
    if (HeadlessSoundStream* s = find(streams, stream)) *s = HeadlessSoundStream{};
}

void HeadlessSound::playStream(int stream, bool play) {
    if (HeadlessSoundStream* s = find(streams, stream)) s->playing = play;
}

uint32_t HeadlessSound::streamPosition(int stream) const {
    const HeadlessSoundStream* s = find(streams, stream);
    return s ? s->position : 0;
}

bool HeadlessSound::writeStream(int stream, uint32_t offset, const uint8_t* data, uint32_t size) {
    HeadlessSoundStream* s = find(streams, stream);
    // A write as long as the whole buffer is allowed; one longer is refused before anything is
    // copied.
    if (!s || size > s->bytes.size()) return false;
    offset = CopyIntoRing(s->bytes, offset, data, size);
    // The position follows only while playing; a stopped stream keeps the position it had.
    if (followWriter && s->playing) s->position = offset;
    if (onWrite) onWrite(stream, data, size);
    return true;
}

void HeadlessSound::setStreamVolume(int stream, int32_t volume) {
    if (HeadlessSoundStream* s = find(streams, stream)) s->volume = volume;
}

int32_t HeadlessSound::streamVolume(int stream) const {
    const HeadlessSoundStream* s = find(streams, stream);
    return s ? s->volume : 0;
}

void HeadlessSound::setStreamRate(int stream, uint32_t sampleRate) {
    if (HeadlessSoundStream* s = find(streams, stream)) s->sampleRate = sampleRate;
}

} // namespace quib
