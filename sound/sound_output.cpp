/*
 * Connects the emulator's sound to the host's sound device through the Host callbacks, and skips
 * any step whose callback is null. SoundSetUp opens the device, clamps the stored speed and calls
 * SoundStreamsSetUp, which resets the sound side and then calls SoundStreamsRemake. The remake
 * releases any old streams, then makes looping rings of kSoundSlots frame-sized slots: beeper, AY,
 * and the AY's right side when stereo is wanted. SoundWriteFrame then fills one slot per stream
 * each frame. All of this shares m.sound.output: whether the streams exist, the pause flag and the
 * slot each stream wrote last.
 */
#include "sound/sound_output.h"

#include <span>
#include <vector>

#include "machine/machine_state.h"
#include "sound/ay.h"
#include "sound/sound_frame.h"

namespace quib {

namespace {

// Index equals the SoundStream value, so liveStreams can take a prefix of two or three and
// SoundWriteFrame can index its blocks by stream.
constexpr int kStreams[kSoundStreams] = {BeeperStream, AyStream, AyRightStream};

// The streams that exist: the pair, and the AY's right side in stereo.
std::span<const int> liveStreams(const SoundOutputState& out) {
    return {kStreams, out.rightStream ? 3u : 2u};
}

// Speeds the settings page can set; anything else came from a damaged store.
constexpr uint32_t kSlowestSpeed = 30, kFastestSpeed = 70, kRealSpeed = 50;

bool on(const Settings& settings) {
    return settings.bSound.load(std::memory_order_relaxed) != 0;
}

uint32_t streamRate(const SoundOutputState& out, uint32_t speed) {
    // Scales the sample rate by speed over real speed: a base of 27394 at speed 60 gives
    // 27394*60/50 = 32872, and speed 50 leaves it unchanged.
    return out.baseRate * speed / kRealSpeed;
}

void playStreams(const SoundOutputState& out, const Host& host, bool play) {
    if (!out.streamsExist || !host.soundPlayStream) return;
    for (int stream : liveStreams(out)) host.soundPlayStream(host.context, stream, play);
}

void releaseStreams(SoundOutputState& out, const Host& host) {
    if (!out.streamsExist) return;
    playStreams(out, host, false);
    if (host.soundReleaseStream)
        for (int stream : liveStreams(out)) host.soundReleaseStream(host.context, stream);
    // Clearing rightStream as well makes liveStreams fall back to the pair until the streams are
    // made again.
    out.streamsExist = out.rightStream = false;
}

} // namespace

AyStereo AyStereoSetting(const Settings& settings) {
    const int32_t stereo = settings.iAYStereo.load(std::memory_order_relaxed);
    return stereo >= AyMono && stereo <= AyStereoACB ? AyStereo(stereo) : AyMono;
}

bool SoundAvailable(MachineState& m, const Host& host) {
    SoundOutputState& out = m.sound.output;
    if (!out.deviceOpen)
        out.deviceOpen = host.soundOpenDevice && host.soundOpenDevice(host.context);
    return out.deviceOpen;
}

void SoundSetUp(MachineState& m, Settings& settings, const Host& host) {
    if (!SoundAvailable(m, host)) return;
    uint32_t speed = settings.dwFrequency.load(std::memory_order_relaxed);
    // For example, a stored 22160 becomes 40. A quotient outside 30-70 is replaced by 50 on the
    // next line.
    if (speed > kFastestSpeed) speed /= 554; // a sample rate from an older version
    // A speed the settings page could not have set would stall or race the streams.
    if (speed < kSlowestSpeed || speed > kFastestSpeed) speed = kRealSpeed;
    settings.dwFrequency.store(speed, std::memory_order_relaxed);
    SoundStreamsSetUp(m, settings, host);
}

void SoundStreamsSetUp(MachineState& m, const Settings& settings, const Host& host) {
    if (!on(settings)) return;
    ResetSound(m);
    // A chip whose registers make a sound keeps it: sound turned on, or a
    // recording started, after a program set a tone hears it at once.
    AyState chip = m.sound.ay;
    // The reset runs on a copy. The live chip, already at power-on from ResetSound, takes the copy
    // only when the copy would make a sound.
    ResetAy(chip, m.ports.ay.data());
    if (!AyIsSilent(chip)) m.sound.ay = chip;
    SoundStreamsRemake(m, settings, host);
}

void SoundStreamsRemake(MachineState& m, const Settings& settings, const Host& host) {
    SoundOutputState& out = m.sound.output;
    const SoundGeometry& g = m.sound.geometry;
    // Cleared before any early return, so a failed remake is not retried on every frame.
    out.streamsStale = false;
    releaseStreams(out, host);
    if (!out.deviceOpen || !host.soundCreateStream) return;
    // One ring holds kSoundSlots frames: 12 * 547 = 6564 bytes for the default geometry.
    const uint32_t bytes = kSoundSlots * g.samplesPerFrame;
    bool made = true;
    // The && stops at the first failure, so the AY stream is not attempted when the beeper stream
    // fails.
    for (int stream : {BeeperStream, AyStream})
        made = made && host.soundCreateStream(host.context, stream, g.sampleRate, bytes);
    if (!made) {
        // Half a pair is no use: the device mixes the two.
        if (host.soundReleaseStream)
            for (int stream : {BeeperStream, AyStream})
                host.soundReleaseStream(host.context, stream);
        return;
    }
    out.streamsExist = true;
    out.stereoWanted = AyStereoSetting(settings) != AyMono;
    // If the right stream cannot be made, rightStream stays false and the AY plays through the
    // pair alone.
    out.rightStream = out.stereoWanted &&
                      host.soundCreateStream(host.context, AyRightStream, g.sampleRate, bytes);
    out.samplesPerFrame = g.samplesPerFrame;
    out.baseRate = g.sampleRate;
    const int32_t volume = settings.lVolume.load(std::memory_order_relaxed);
    const uint32_t rate = streamRate(out, settings.dwFrequency.load(std::memory_order_relaxed));
    // The whole ring starts silent, so the device loops over silence until frames are written.
    const std::vector<uint8_t> silence(bytes, kSilence);
    for (int stream : liveStreams(out)) {
        if (host.soundSetStreamVolume) host.soundSetStreamVolume(host.context, stream, volume);
        if (host.soundSetStreamRate) host.soundSetStreamRate(host.context, stream, rate);
        if (host.soundWriteStream)
            host.soundWriteStream(host.context, stream, 0, silence.data(), bytes);
    }
    // A remake during a pause leaves the new streams stopped, and SoundResume starts them.
    if (!out.paused) playStreams(out, host, true);
}

void SoundRelease(MachineState& m, const Host& host) {
    releaseStreams(m.sound.output, host);
}

void SoundPause(MachineState& m, const Settings& settings, const Host& host) {
    SoundOutputState& out = m.sound.output;
    if (!on(settings) || out.paused) return;
    playStreams(out, host, false);
    out.paused = true;
}

void SoundResume(MachineState& m, const Settings& settings, const Host& host) {
    SoundOutputState& out = m.sound.output;
    if (!on(settings) || !out.paused) return;
    playStreams(out, host, true);
    out.paused = false;
}

void SoundWriteFrame(MachineState& m, const Host& host, const uint8_t* beeper, const uint8_t* ay,
                     const uint8_t* ayRight) {
    SoundOutputState& out = m.sound.output;
    if (!out.streamsExist || !out.samplesPerFrame) return;
    const uint32_t size = out.samplesPerFrame;
    const uint8_t* blocks[kSoundStreams] = {beeper, ay, ayRight};
    for (int stream : liveStreams(out)) {
        // A stream with no block this frame keeps its slot, so its next write goes where this one
        // would have.
        if (!blocks[stream]) continue;
        const uint32_t playing =
            host.soundStreamPosition ? host.soundStreamPosition(host.context, stream) : 0;
        const uint32_t next = (out.slot[stream] + 1) % kSoundSlots;
        // Never write into the slot being played: lose this frame instead.
        if (next == playing / size) {
            ++out.droppedFrames[stream];
            continue;
        }
        out.slot[stream] = next;
        if (host.soundWriteStream)
            host.soundWriteStream(host.context, stream, next * size, blocks[stream], size);
    }
}

void SetSoundVolume(MachineState& m, Settings& settings, const Host& host, int32_t volume) {
    if (!on(settings)) return;
    const SoundOutputState& out = m.sound.output;
    if (out.streamsExist && host.soundSetStreamVolume)
        for (int stream : liveStreams(out)) host.soundSetStreamVolume(host.context, stream, volume);
    // The setting is stored even when no streams exist, and streams made later take it up.
    settings.lVolume.store(volume, std::memory_order_relaxed);
}

void SetSoundSpeed(MachineState& m, Settings& settings, const Host& host, uint32_t speed) {
    if (!on(settings)) return;
    const SoundOutputState& out = m.sound.output;
    if (out.streamsExist && host.soundSetStreamRate)
        for (int stream : liveStreams(out))
            host.soundSetStreamRate(host.context, stream, streamRate(out, speed));
    settings.dwFrequency.store(speed, std::memory_order_relaxed);
}

int32_t GetSoundVolume(const MachineState& m, const Settings& settings, const Host& host) {
    if (m.sound.output.streamsExist && host.soundGetStreamVolume)
        return host.soundGetStreamVolume(host.context, BeeperStream);
    return settings.lVolume.load(std::memory_order_relaxed);
}

} // namespace quib
