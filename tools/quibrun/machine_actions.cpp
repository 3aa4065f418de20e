// Actions that run the machine: models, frames, typing and keys, the pace.
#include "tools/quibrun/actions.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "automation/pc_keys.h"
#include "automation/screen_text.h"
#include "automation/typing.h"
#include "core/z80.h"
#include "input/joystick.h"
#include "input/key_mapping.h"
#include "input/pc_typing.h"
#include "machine/reset.h"
#include "run/machine_frame.h"
#include "tape/tape_deck.h"
#include "tape/tzx_player.h"
#include "tools/quibrun/option_values.h"

namespace quibrun {

// The option argument is unused; this name only fits the parser signature shared with the
// command-line check.
bool modelByName(const char*, const char* name, MachineModel& model) {
    static const Named<MachineModel> kModels[] = {
        {"48k", quib::Model48K},     {"plus", quib::ModelPlus},
        {"128", quib::Model128},     {"pentagon", quib::ModelPentagon},
        {"plus2", quib::ModelPlus2}, {"plus2a", quib::ModelPlus2A},
        {"plus3", quib::ModelPlus3}};
    if (lookUp(kModels, name, model)) return true;
    std::fprintf(stderr,
                 "quibrun: unknown model %s (48k, plus, 128, pentagon, plus2, plus2a, "
                 "plus3)\n",
                 name);
    return false;
}

int setModel(Runner& r, const char* name) {
    MachineModel model;
    if (!modelByName("--model", name, model)) return 2;
    // r.start is given the chosen model, so each --model starts a machine of that model.
    r.start(model);
    return 0;
}

int setContended(Runner& r, const char* value) {
    bool on;
    if (!parseOnOff("--contended", value, on)) return 2;
    r.contended = on;
    // r.contended records the choice, and an existing machine also gets it at once, with its
    // memory handlers switched to match.
    if (r.machine) {
        r.machine->bSlowMemory = on;
        quib::SelectHandlerSet(*r.machine, on);
    }
    return 0;
}

int runFrames(Runner& r, const char* count) {
    unsigned long long frames;
    if (!parseCount("--frames", count, frames)) return 2;
    MachineState& m = r.m();
    const auto begin = std::chrono::steady_clock::now();
    r.runFrames(frames);
    if (r.bench) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        // A zero duration gives 0 frames/s instead of a division by zero; for example, 5000 frames
        // in 2 s gives 2500 frames/s, and dividing by kRealFramesPerSecond turns that into the
        // speed multiple of real time.
        const double fps = seconds > 0 ? double(frames) / seconds : 0;
        std::printf("bench: %s, contention %s, line events %s: %llu frames in %.3f s, "
                    "%.0f frames/s, %.1fx real time\n",
                    quib::ModelName(m.model), m.bSlowMemory ? "on" : "off",
                    m.bHighVideo ? "on" : "off", frames, seconds, fps, fps / kRealFramesPerSecond);
    }
    return 0;
}

int setFramesMax(Runner& r, const char* count) {
    return parseCount("--frames-max", count, r.untilFrames) ? 0 : 2;
}

// Frames one at a time (on the emulation thread after --realtime) until the
// screen text shows `text`; none when it is there already.
int runUntil(Runner& r, const char* text) {
    MachineState& m = r.m();
    const auto begin = std::chrono::steady_clock::now();
    unsigned long long frames = 0;
    // The text is checked before each frame, so no frame runs if it is already on screen; with
    // untilFrames at 0, any absent text fails at once and the current screen text is printed with
    // the error.
    while (quib::ScreenTextBlock(m).find(text) == std::string::npos) {
        if (frames == r.untilFrames) {
            std::fprintf(stderr, "quibrun: %s did not appear within %llu frames\n%s", text, frames,
                         quib::ScreenTextBlock(m).c_str());
            return 1;
        }
        r.runFrames(1);
        ++frames;
    }
    if (r.bench) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::printf("bench: %s appeared after %llu frames, %.2f s emulated, in %.3f s\n", text,
                    frames, double(frames) / kRealFramesPerSecond, seconds);
    }
    return 0;
}

namespace {

// Where the tapes stand: a TAP tape the traps have read to its end rewinds
// itself, a TZX tape stops its player at its end.
struct TapeProgress {
    bool tapMoved = false;
    bool tzxPlayed = false;
    bool ended(const MachineState& m) {
        const quib::TapeState& t = m.tape;
        if (quib::PlayerTapePresent(t)) {
            // The player is latched as having played, so a tape that has not started yet does not
            // count as ended; it ends on the first check after playing stops.
            tzxPlayed = tzxPlayed || t.player.playing;
            return tzxPlayed && !t.player.playing;
        }
        // A TAP tape counts as at its start when its position is 0 and nothing is left; it ends
        // only once it has moved and come back to the start with the tape no longer busy.
        const bool atStart = t.tap.position == 0 && t.tap.remaining == 0;
        tapMoved = tapMoved || !atStart;
        return tapMoved && atStart && !t.tapeBusy;
    }
};

} // namespace

// Frames until the tape in the deck has been played or read to its end.
int runUntilTapeEnd(Runner& r, const char*) {
    MachineState& m = r.m();
    // Without a tape in the deck, neither kind of progress could ever report an end, so this is
    // refused as a command-line error.
    if (!m.tape.tapeLoaded && !quib::PlayerTapePresent(m.tape)) {
        std::fprintf(stderr, "quibrun: --until-tape-end: no tape in the deck (--open or --tape "
                             "a tape first)\n");
        return 2;
    }
    TapeProgress tape;
    // The count works as in runUntil: an end already reached runs no frames, and reaching
    // untilFrames fails.
    for (unsigned long long frames = 0; !tape.ended(m); ++frames) {
        if (frames == r.untilFrames) {
            std::fprintf(stderr, "quibrun: the tape did not stop within %llu frames\n", frames);
            return 1;
        }
        r.runFrames(1);
    }
    return 0;
}

bool parseTyping(const char*, const char* text, std::vector<quib::KeyChord>& chords) {
    std::string error;
    if (quib::ParseKeys(text, chords, error)) return true;
    std::fprintf(stderr, "quibrun: --type: %s\n", error.c_str());
    return false;
}

int typeText(Runner& r, const char* text) {
    std::vector<quib::KeyChord> chords;
    if (!parseTyping("--type", text, chords)) return 2;
    // Plain frames: sampling the PC's Shift keys would undo the typed CAPS SHIFT.
    quib::TypeKeys(r.m(), chords, {}, [&r](MachineState& m) {
        quib::RunMachineFrame(m);
        r.soundFrameDone();
        r.videoFrameDone();
    });
    return 0;
}

int startRealtime(Runner& r, const char*) {
    r.startRealtime();
    return 0;
}

bool parsePcKeys(const char*, const char* keys, std::vector<quib::PcChord>& chords) {
    std::string error;
    if (quib::ParsePcKeys(keys, chords, error)) return true;
    std::fprintf(stderr, "quibrun: --keys: %s\n", error.c_str());
    return false;
}

int pressKeys(Runner& r, const char* keys) {
    std::vector<quib::PcChord> chords;
    if (!parsePcKeys("--keys", keys, chords)) return 2;
    // The keyboard acts on the runner's input, settings, host and held modifiers, so the presses
    // go through the same path as the PC keyboard.
    quib::PcKeyboard keyboard{r.input, r.m(), r.settings, r.host, r.headless.input.heldModifiers};
    const quib::TypingPace pace;
    for (const quib::PcChord& chord : chords) {
        quib::PressPcChord(keyboard, chord, true);
        // Each chord is held for holdFrames and then released for gapFrames before the next one,
        // following the default TypingPace.
        r.runFrames(pace.holdFrames);
        quib::PressPcChord(keyboard, chord, false);
        r.runFrames(pace.gapFrames);
    }
    return 0;
}

// What the PC cursor keys drive (the joystick keys' interface).
bool joystickByName(const char*, const char* name, int32_t& type) {
    // "none" maps to -1, which is outside the joystick constants.
    static const Named<int32_t> kJoysticks[] = {{"none", -1},
                                                {"kempston", quib::JoyKempston},
                                                {"sinclair1", quib::JoyInterface2Port1},
                                                {"sinclair2", quib::JoyInterface2Port2},
                                                {"cursor", quib::JoyCursor}};
    if (lookUp(kJoysticks, name, type)) return true;
    std::fprintf(stderr,
                 "quibrun: --joystick takes none, kempston, sinclair1, sinclair2 or "
                 "cursor, not %s\n",
                 name);
    return false;
}

int setJoystick(Runner& r, const char* name) {
    int32_t type;
    if (!joystickByName("--joystick", name, type)) return 2;
    r.settings.iJoyKeyType = type;
    return 0;
}

// The machine (a 48K if none was chosen yet) and every later model run late.
int lateTiming(Runner& r, const char*) {
    // The setting covers models started later, and SetLateTiming applies the same choice to the
    // current machine.
    r.settings.bLateTiming = 1;
    quib::SetLateTiming(r.m(), true);
    return 0;
}

int startBench(Runner& r, const char*) {
    // The flag makes runFrames and runUntil print their timing lines.
    r.bench = true;
    return 0;
}

} // namespace quibrun
