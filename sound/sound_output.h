#pragma once
// The two output streams, beeper and AY, each a ring of kSoundSlots frames
// that the device loops over while each new frame goes into the slot after
// the one written last.
#include <cstdint>

#include "host/host.h"
#include "host/settings.h"
#include "sound/sound_state.h"

namespace quib {

struct MachineState;

// Opens the sound device if that has not happened yet; false when there is none.
bool SoundAvailable(MachineState& m, const Host& host);

// The AY's stereo arrangement the settings ask for (iAYStereo); mono for an
// unknown value.
AyStereo AyStereoSetting(const Settings& settings);

// Opens the device, turns a dwFrequency stored as a sample rate by older
// versions into a speed, and makes the streams.
void SoundSetUp(MachineState& m, Settings& settings, const Host& host);

// With bSound on: new silent streams for the live model's frame length (and
// the AY's right side when iAYStereo asks for stereo), the sound side reset
// (ResetSound), and the streams playing unless paused.
void SoundStreamsSetUp(MachineState& m, const Settings& settings, const Host& host);

// Makes the streams again for the current frame length, leaving what the
// sound side has recorded so far alone. SoundFrameTick calls it after a
// machine reset.
void SoundStreamsRemake(MachineState& m, const Settings& settings, const Host& host);

// Stops and releases the streams.
void SoundRelease(MachineState& m, const Host& host);

// Stop and restart both streams while the emulation is paused; each does
// nothing with bSound off or when already in the requested state.
void SoundPause(MachineState& m, const Settings& settings, const Host& host);
void SoundResume(MachineState& m, const Settings& settings, const Host& host);

// Writes one frame's blocks into the next slot of each stream, or drops the
// frame for a stream whose next slot is the one being played. `ayRight` is
// the AY's right side, written when AyRightStream exists.
void SoundWriteFrame(MachineState& m, const Host& host, const uint8_t* beeper, const uint8_t* ay,
                     const uint8_t* ayRight = nullptr);

// Volume in hundredths of a decibel (-2500 to 0) and playback speed in frames
// a second (30 to 70, 50 real time), applied to both streams and stored; both
// do nothing with bSound off.
void SetSoundVolume(MachineState& m, Settings& settings, const Host& host, int32_t volume);
void SetSoundSpeed(MachineState& m, Settings& settings, const Host& host, uint32_t speed);
// The beeper stream's volume as the device has it (lVolume when there is no stream).
int32_t GetSoundVolume(const MachineState& m, const Settings& settings, const Host& host);

} // namespace quib
