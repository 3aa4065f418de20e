#pragma once
// The boundary between the engine and the world: the Host record of
// services (notices, settings store, clock, modifier keys, joysticks, sound,
// display, file chooser, caption, tape browser) that the program fills once
// with its backends (platform/: Qt/SDL for quib, headless for quibrun and the
// tests). The engine never includes a toolkit; whatever it needs from
// outside it asks through this record.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/device_types.h"
#include "host/frame_bitmap.h"
#include "host/registry_value.h"
#include "host/tape_browser_entry.h"

namespace quib {

// Flags of a notice.
enum NoticeFlags : uint32_t {
    NoticeOfferDontShowAgain = 1, // enable the "Do not display this message again" check box
};

// What the engine needs from the world outside it, set up once by the program:
// the Qt/SDL backends for the desktop program, headless ones for the runner and
// the tests. Every service receives `context`. A service left null does nothing:
// a notice counts as read and closed with OK, a stored value as missing.
// New services are appended as further members.
struct Host {
    void* context = nullptr;

    // Shows `text` in a modal box titled `caption`. Returns true when the user
    // closed it with "Do not display this message again" ticked.
    bool (*showNotice)(void* context, std::string_view caption, std::string_view text,
                       uint32_t flags) = nullptr;

    // Settings store, addressed like the registry: a key path such as
    // "Software\\Tarvo\\quib\\1.03" and a value name. Reading gives the value's
    // type and every byte of it; false when the key or value is missing.
    bool (*readRegistryValue)(void* context, std::string_view key, std::string_view name,
                              RegistryValue& value) = nullptr;
    // Creates the key when missing. False when the value could not be stored.
    bool (*writeRegistryValue)(void* context, std::string_view key, std::string_view name,
                               const RegistryValue& value) = nullptr;
    // Makes the values written so far permanent. False when that failed.
    bool (*flushRegistry)(void* context) = nullptr;

    // --- Clock, modifier keys and joysticks (emulation thread, key mapping) ---
    // A steady high-resolution counter and its ticks per second (0: none).
    uint64_t (*readCounter)(void* context) = nullptr;
    uint64_t (*counterFrequency)(void* context) = nullptr;
    // Milliseconds since some fixed moment, wrapping at 2^32.
    uint32_t (*tickCount)(void* context) = nullptr;
    void (*sleepMilliseconds)(void* context, uint32_t ms) = nullptr;
    // Sleeps until the counter reads `counter`, or a little later; returns at
    // once when that moment has passed.
    void (*sleepUntilCounter)(void* context, uint64_t counter) = nullptr;
    // ModifierKeys bits of the keys held down right now. Only the per-frame
    // Shift sampling asks; key events, opens and saves are handed the
    // modifiers the user held with them.
    uint32_t (*heldModifierKeys)(void* context) = nullptr;
    // Joysticks, numbered from 0. False when joystick `id` cannot be read.
    uint32_t (*joystickCount)(void* context) = nullptr;
    bool (*joystickCaps)(void* context, uint32_t id, JoystickCaps& caps) = nullptr;
    bool (*joystickPosition)(void* context, uint32_t id, JoystickPosition& position) = nullptr;

    // --- Sound output (beeper and AY streams) ---
    // Looping streams of unsigned 8-bit mono samples, numbered 0 (beeper) and
    // 1 (AY), which the device plays mixed; with the AY in stereo, stream 2 is
    // its right side and stream 1 its left. A device may refuse stream 2.
    // Offsets and positions are in bytes. An operation on a stream that does
    // not exist does nothing.
    // Opens the sound device; false when there is none.
    bool (*soundOpenDevice)(void* context) = nullptr;
    // Makes `stream` anew: `bytes` long, `sampleRate` samples a second,
    // stopped at position 0. False when it could not be made.
    bool (*soundCreateStream)(void* context, int stream, uint32_t sampleRate,
                              uint32_t bytes) = nullptr;
    void (*soundReleaseStream)(void* context, int stream) = nullptr;
    // Plays the stream in a loop from where it stands, or stops it there.
    void (*soundPlayStream)(void* context, int stream, bool play) = nullptr;
    // The byte now being played.
    uint32_t (*soundStreamPosition)(void* context, int stream) = nullptr;
    // Copies `size` bytes in at `offset`, wrapping past the end to the start.
    // False when nothing could be written.
    bool (*soundWriteStream)(void* context, int stream, uint32_t offset, const uint8_t* data,
                             uint32_t size) = nullptr;
    // Volume in hundredths of a decibel, 0 full and -10000 silent.
    void (*soundSetStreamVolume)(void* context, int stream, int32_t volume) = nullptr;
    int32_t (*soundGetStreamVolume)(void* context, int stream) = nullptr;
    void (*soundSetStreamRate)(void* context, int stream, uint32_t sampleRate) = nullptr;

    // --- Disk drives (Insert Disk) ---
    // Asks the user for an existing file to open, listing the files that match
    // `pattern` (such as "*.cpd;*.dsk;*.p3d") under the description `filter`.
    // False when the user cancelled; otherwise the chosen path is in `fileName`.
    bool (*chooseFileToOpen)(void* context, std::string_view filter, std::string_view pattern,
                             std::string& fileName) = nullptr;

    // --- Display (video) ---
    // How the display wants frames: full screen (8-bit) or a window in its
    // pixel format. False while there is no display; then nothing is rendered.
    bool (*getDisplayMode)(void* context, DisplayMode& mode) = nullptr;
    // Shows a rendered frame. Called on the emulation thread, or on the user
    // interface thread for the redraw of a stopped machine, with the machine
    // lock held either way. The bitmap is the engine's and is rewritten after
    // the call returns: take a copy of what is needed.
    void (*presentFrame)(void* context, const FrameBitmap& frame) = nullptr;

    // --- Main window and tape browser (opens) ---
    // The current file changed: the window's caption follows `fileName`.
    void (*refreshTitle)(void* context, std::string_view fileName) = nullptr;
    // Shows the tape browser, with a Cancel button when `withCancel`. For a TZX
    // list `playing` is the "tape is playing" box, in and out. Returns the
    // index of the chosen entry, or -1 when cancelled. Unset: the preselected
    // entry is chosen, as OK would.
    int (*browseTape)(void* context, const TapeBrowserList& list, bool withCancel,
                      bool& playing) = nullptr;
};

// The host's counter, for timing; 0 when it has none.
inline uint64_t ReadCounter(const Host& host) {
    return host.readCounter ? host.readCounter(host.context) : 0;
}
inline uint64_t ReadCounterFrequency(const Host& host) {
    return host.readCounter && host.counterFrequency ? host.counterFrequency(host.context) : 0;
}

} // namespace quib
