#include "platform/sdl_sound.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/sdl_subsystem.h"
#include "platform/sound_ring.h"

#include <SDL.h>

namespace quib {

namespace {

constexpr int kDeviceRate = 48000;
// Unplayed samples kept beyond one callback and half a slot, for the jitter
// of the emulation thread and of the device.
constexpr double kJitterSeconds = 0.008;
// How the rate correction follows the fill, as a share of its target: the
// fill is averaged over about 32 callbacks, an error moves the rate by
// kProportional times itself at once and by kIntegralPerSecond times itself
// more every second. Together they settle a change of the clocks' ratio in a
// few seconds without overshoot.
constexpr double kFillSmoothing = 1.0 / 32;
constexpr double kProportional = 0.026;
constexpr double kIntegralPerSecond = 0.0065;

// The device clock is measured from kClockSettleSeconds after the device
// opened, or after a gap of kClockStallBuffers buffers between callbacks; a
// measure further off than kClockPlausible is not used.
constexpr double kClockSettleSeconds = 2.0;
constexpr double kClockStallBuffers = 10;
constexpr double kClockPlausible = 0.05;

constexpr int32_t kSilentVolume = -10000;

constexpr int kAyStream = 1, kAyRightStream = 2;

int32_t GainOf(int32_t volume) {
    if (volume <= kSilentVolume) return 0;
    if (volume >= 0) return 65536;
    return int32_t(std::lround(65536.0 * std::pow(10.0, volume / 2000.0)));
}

uint64_t SteadyNanoseconds() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

} // namespace

SdlSound::~SdlSound() {
    closeSdlDevice();
    if (started_) StopSdlSubsystem(SDL_INIT_AUDIO);
}

SdlSound::Stream* SdlSound::find(int stream) {
    if (stream < 0 || stream >= int(streams_.size()) || !streams_[stream].exists) return nullptr;
    return &streams_[stream];
}

const SdlSound::Stream* SdlSound::find(int stream) const {
    if (stream < 0 || stream >= int(streams_.size()) || !streams_[stream].exists) return nullptr;
    return &streams_[stream];
}

bool SdlSound::openSdlDevice(int channels) {
    if (device_ && deviceChannels_ == channels) return true;
    closeSdlDevice();
    SDL_AudioSpec want{}, have{};
    want.freq = kDeviceRate;
    want.format = AUDIO_S16SYS;
    want.channels = uint8_t(channels);
    want.samples = uint16_t(bufferFrames);
    want.callback = &SdlSound::callback;
    want.userdata = this;
    // SDL converts channels and format itself; a device that insists on its
    // own rate gets it, and the streams are resampled to that.
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!id) return false;
    {
        std::lock_guard lock(mutex_);
        ++statistics_.deviceOpens;
        deviceRate_ = uint32_t(have.freq);
        deviceChunk_ = have.samples;
        deviceChannels_ = channels;
        clockStart_ = 0; // another device, another clock
        statistics_.deviceClock = 1.0;
    }
    device_ = id;
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void SdlSound::closeSdlDevice() {
    // Not under the lock: closing waits for the audio thread, which takes it.
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

bool SdlSound::openDevice() {
    if (available_) return true;
    if (!started_) started_ = StartSdlSubsystem(SDL_INIT_AUDIO);
    if (!started_) return false;
    // Opening is the only test that holds on every driver: ALSA without a
    // sound server lists devices that then fail to open.
    available_ = openSdlDevice(1);
    closeSdlDevice();
    return available_;
}

bool SdlSound::deviceOpen() const {
    return device_ != 0;
}

bool SdlSound::createStream(int stream, uint32_t sampleRate, uint32_t bytes) {
    if (!available_ || stream < 0 || stream >= int(streams_.size()) || bytes == 0) return false;
    // The AY's right side needs the second channel: the device opens again with it.
    if (!openSdlDevice(stream == kAyRightStream || streams_[kAyRightStream].exists ? 2 : 1))
        return false;
    std::lock_guard lock(mutex_);
    Stream& s = streams_[stream];
    s = Stream{};
    s.exists = true;
    s.rate = sampleRate;
    s.bytes.assign(bytes, 0);
    return true;
}

void SdlSound::releaseStream(int stream) {
    bool anyLeft = false;
    {
        std::lock_guard lock(mutex_);
        if (Stream* s = find(stream)) *s = Stream{};
        for (const Stream& s : streams_) anyLeft = anyLeft || s.exists;
    }
    if (!anyLeft) closeSdlDevice();
}

void SdlSound::playStream(int stream, bool play) {
    std::lock_guard lock(mutex_);
    if (Stream* s = find(stream)) s->playing = play;
}

uint32_t SdlSound::streamPosition(int stream) const {
    std::lock_guard lock(mutex_);
    const Stream* s = find(stream);
    return s ? s->index : 0;
}

bool SdlSound::writeStream(int stream, uint32_t offset, const uint8_t* data, uint32_t size) {
    std::lock_guard lock(mutex_);
    Stream* s = find(stream);
    if (!s || size > s->bytes.size()) return false;
    const uint32_t length = uint32_t(s->bytes.size());
    offset = CopyIntoRing(s->bytes, offset, data, size);
    if (size == length) {
        // The whole ring at once (silence at set-up): no frame written yet.
        s->primed = false;
        return true;
    }
    if (!s->primed) {
        // The first frame: the player moves to the target distance behind it.
        // Everything else in the ring is silence, so the jump is not heard,
        // and the latency starts where it should instead of wherever the
        // player happened to be.
        const uint32_t behind =
            uint32_t(std::clamp(targetFill(*s, size) - size / 2.0, 0.0, double(length - size)));
        s->index = (offset + length - behind) % length;
        s->fraction = 0;
        s->fillAverage = 0; // starts again from the next callback's fill; the trim stays
    }
    // Where the player will next meet `offset`; a frame that follows the last
    // one there simply extends what is waiting to be played.
    const uint64_t ahead = (offset + length - s->index) % length;
    s->writtenEnd = s->played + ahead + size;
    s->primed = true;
    s->slotSize = size;
    return true;
}

void SdlSound::setStreamVolume(int stream, int32_t volume) {
    std::lock_guard lock(mutex_);
    if (Stream* s = find(stream)) {
        s->volume = volume;
        s->gain = GainOf(volume);
    }
}

int32_t SdlSound::streamVolume(int stream) const {
    std::lock_guard lock(mutex_);
    const Stream* s = find(stream);
    return s ? s->volume : 0;
}

void SdlSound::setStreamRate(int stream, uint32_t sampleRate) {
    std::lock_guard lock(mutex_);
    if (Stream* s = find(stream)) s->rate = sampleRate;
}

SdlSoundStatistics SdlSound::statistics() const {
    std::lock_guard lock(mutex_);
    return statistics_;
}

void SdlSound::callback(void* self, uint8_t* out, int bytes) {
    const uint64_t now = SteadyNanoseconds();
    SdlSound& sound = *static_cast<SdlSound*>(self);
    const uint32_t count = uint32_t(bytes) / sizeof(int16_t);
    int16_t* samples = reinterpret_cast<int16_t*>(out);
    {
        std::lock_guard lock(sound.mutex_);
        const uint32_t frames = count / uint32_t(sound.deviceChannels_);
        sound.timeCallback(now, frames);
        sound.mix(samples, frames);
    }
    if (sound.onMixed) sound.onMixed(samples, count, now);
}

void SdlSound::timeCallback(uint64_t nanoseconds, uint32_t frames) {
    // Frames asked for after the first callback, over the time since: the
    // longer it runs, the less the callbacks' jitter counts. A gap of many
    // buffers (the process stalled) starts the measuring again.
    const double gap = double(nanoseconds - clockLast_) / 1e9;
    if (!clockStart_ || nanoseconds <= clockLast_ || !deviceRate_ ||
        gap > kClockStallBuffers * frames / deviceRate_) {
        clockStart_ = clockLast_ = nanoseconds;
        clockFrames_ = 0;
        return;
    }
    clockLast_ = nanoseconds;
    clockFrames_ += frames;
    const double seconds = double(nanoseconds - clockStart_) / 1e9;
    if (seconds < kClockSettleSeconds) return;
    const double measured = double(clockFrames_) / deviceRate_ / seconds;
    if (std::abs(measured - 1.0) < kClockPlausible) statistics_.deviceClock = measured;
}

double SdlSound::targetFill(const Stream& s, uint32_t slotSize) const {
    // The fill saws between writes: aim its average at one callback, half a
    // slot and the jitter allowance.
    const double callback = deviceRate_ ? double(deviceChunk_) * s.rate / deviceRate_ : 0;
    return callback + slotSize / 2.0 + kJitterSeconds * s.rate;
}

void SdlSound::updateTrim(Stream& s, uint32_t count) {
    if (!s.primed) return;
    const double fill = double(int64_t(s.writtenEnd - s.played));
    if (fill < double(count) * s.rate / deviceRate_) {
        // The writer is late and the player is about to run into old slots:
        // the next frame written puts it back at the target distance, rather
        // than leaving the writer a whole ring ahead.
        ++statistics_.underruns;
        s.primed = false;
        return;
    }
    const double target = targetFill(s, s.slotSize);
    if (s.fillAverage == 0)
        s.fillAverage = fill;
    else
        s.fillAverage += (fill - s.fillAverage) * kFillSmoothing;
    const double error = (s.fillAverage - target) / target;
    const double wanted = kProportional * error + s.trimIntegral;
    // A device that plays fast takes the stream slower to begin with.
    const double clock = 1.0 / statistics_.deviceClock - 1.0;
    // The integral stands still while the trim is at its limit and the error
    // would push it further, so it does not wind up during a long stall.
    if (std::abs(clock + wanted) < maxRateTrim || (wanted > 0) != (error > 0))
        s.trimIntegral += kIntegralPerSecond * error * count / deviceRate_;
    s.trim = 1.0 + std::clamp(clock + wanted, -maxRateTrim, maxRateTrim);
}

void SdlSound::mix(int16_t* out, uint32_t frames) {
    ++statistics_.callbacks;
    const uint32_t channels = uint32_t(deviceChannels_), count = frames * channels;
    if (mixBuffer_.size() < count) mixBuffer_.resize(count);
    std::fill(mixBuffer_.begin(), mixBuffer_.begin() + count, 0);
    const bool stereo = channels == 2 && streams_[kAyRightStream].exists;
    for (size_t n = 0; n < streams_.size(); ++n) {
        Stream& s = streams_[n];
        if (!s.exists || !s.playing || s.rate == 0 || deviceRate_ == 0) continue;
        updateTrim(s, frames);
        if (n == 0) {
            statistics_.beeperRateTrim = s.trim;
            statistics_.beeperFill = s.primed ? int64_t(s.writtenEnd - s.played) : 0;
        }
        // The channels the stream sounds on: with the AY's two sides, the AY
        // stream is the left one and the right side the right one.
        uint32_t first = 0, last = channels - 1;
        if (stereo && n == kAyStream) last = 0;
        if (stereo && n == kAyRightStream) first = 1;
        // 32.32 fixed point: stream samples per device sample.
        const uint64_t step = uint64_t(std::llround(s.rate * s.trim / deviceRate_ * 4294967296.0));
        const uint32_t length = uint32_t(s.bytes.size());
        const uint8_t* ring = s.bytes.data();
        for (uint32_t i = 0; i < frames; ++i) {
            // Linear interpolation between the sample being played and the next.
            const uint32_t next = s.index + 1 == length ? 0 : s.index + 1;
            const int32_t a = ring[s.index] - 128, b = ring[next] - 128;
            const int32_t v = a * 256 + int32_t((int64_t(b - a) * 256 * s.fraction) >> 32);
            const int32_t level = int32_t((int64_t(v) * s.gain) >> 16);
            for (uint32_t c = first; c <= last; ++c) mixBuffer_[i * channels + c] += level;
            const uint64_t position = uint64_t(s.fraction) + step;
            s.fraction = uint32_t(position);
            for (uint32_t whole = uint32_t(position >> 32); whole; --whole) {
                s.index = s.index + 1 == length ? 0 : s.index + 1;
                ++s.played;
            }
        }
    }
    for (uint32_t i = 0; i < count; ++i)
        out[i] = int16_t(std::clamp<int32_t>(mixBuffer_[i], INT16_MIN, INT16_MAX));
}

} // namespace quib
