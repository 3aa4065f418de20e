// Actions that show what the machine made: screen text and bytes, pictures, sound.
#include "tools/quibrun/actions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "automation/screen_text.h"
#include "sound/sound_frame.h"
#include "sound/sound_output.h"
#include "tools/quibrun/option_values.h"

namespace quibrun {

int screenText(Runner& r, const char*) {
    // Flushed at once, so the text is out before any later action writes or fails.
    std::fputs(quib::ScreenTextBlock(r.m()).c_str(), stdout);
    std::fflush(stdout);
    return 0;
}

int dumpScreen(Runner& r, const char* path) {
    const MachineState& m = r.m();
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "quibrun: cannot write %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    // The dump counts only if all kScreenBytes bytes went out. The fclose result is checked as
    // well, since buffered bytes can fail to reach the file only at close.
    const bool written =
        std::fwrite(m.displayedScreen(), 1, quib::kScreenBytes, f) == quib::kScreenBytes;
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "quibrun: cannot write %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    return 0;
}

int recordAudio(Runner& r, const char* path) {
    MachineState& m = r.m();
    // Sound is switched on and set up before the WAV is opened, so the file takes the sample rate
    // that setup chose.
    r.settings.bSound = 1;
    quib::SoundSetUp(m, r.settings, r.host);
    std::string error;
    if (!r.wav.open(path, m.sound.geometry.sampleRate, error)) {
        std::fprintf(stderr, "quibrun: --audio: %s\n", error.c_str());
        return 1;
    }
    r.audioRateWarned = false;
    quib::HeadlessSound& device = r.headless.sound;
    device.onWrite = [&r, &device](int stream, const uint8_t* data, uint32_t size) {
        const quib::HeadlessSoundStream& s = device.streams[stream];
        // A write is treated as a frame's block only when the stream holds exactly kSoundSlots
        // blocks of this size.
        if (s.bytes.size() != size_t(quib::kSoundSlots) * size) return; // filling with silence
        if (s.sampleRate != r.wav.sampleRate() && !r.audioRateWarned) {
            std::fprintf(stderr,
                         "quibrun: --audio: the sample rate changed to %u; the WAV "
                         "keeps %u\n",
                         s.sampleRate, r.wav.sampleRate());
            r.audioRateWarned = true;
        }
        // A frame's beeper block is held back until the other stream's block arrives, and the two
        // are mixed into one WAV block. If no beeper block came, it is padded with kSilence to the
        // same size. It is cleared after mixing so that it is never mixed into a second frame.
        if (stream == quib::BeeperStream) {
            r.beeperFrame.assign(data, data + size);
            return;
        }
        std::vector<uint8_t> mixed(size);
        r.beeperFrame.resize(size, quib::kSilence);
        quib::MixSoundBlocks(r.beeperFrame.data(), data, size, mixed.data());
        r.beeperFrame.clear();
        r.wav.append(mixed.data(), size);
    };
    return 0;
}

int fullScreen(Runner& r, const char*) {
    r.headless.display.fullScreen = true;
    return 0;
}

int windowBorder(Runner& r, const char*) {
    r.settings.bWindowBorder = 1;
    r.m().bWindowBorder = true;
    return 0;
}

int screenshot(Runner& r, const char* path) {
    std::string error;
    if (!r.screenshots.write(r.m(), r.settings, r.host, r.headless.display, path, error)) {
        const std::string problem = writeProblem(path);
        std::fprintf(stderr, "quibrun: cannot write %s: %s\n", path,
                     (problem.empty() ? error : problem).c_str());
        return 1;
    }
    return 0;
}

} // namespace quibrun
