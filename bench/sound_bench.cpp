// The time SoundFrameTick takes per frame, with the AY written in several
// ways, as a multiple of real time (one frame is 20 ms). Thread CPU time, so
// that other work on the machine does not count.
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench/cpu_seconds.h"
#include "machine/ports.h"
#include "machine/reset.h"
#include "platform/headless_host.h"
#include "sound/sound_frame.h"
#include "sound/sound_output.h"

namespace {

using namespace quib;

struct Bench {
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();
    Settings settings;
    HeadlessHost headless{std::filesystem::path()};
    Host host = headless.host();

    explicit Bench(bool lowPass) {
        m->iZXModel = m->model = Model128;
        ResetMachine(*m);
        settings.bLowPassFilter = lowPass;
        SoundSetUp(*m, settings, host);
    }
    void ay(uint8_t reg, uint8_t value, uint32_t tstate) {
        m->cpu.tstate = tstate;
        PortWrite(*m, 0xFFFD, reg);
        PortWrite(*m, 0xBFFD, value);
    }
    void beeper(bool high, uint32_t tstate) {
        m->cpu.tstate = tstate;
        PortWrite(*m, 0xFE, high ? 0x10 : 0);
    }
};

// A tracker's once-a-frame update: all 14 registers, three tones, noise on
// B and the envelope on C.
void musicFrame(Bench& b, int frame) {
    const uint8_t regs[14] = {uint8_t(frame * 7),
                              1,
                              uint8_t(frame * 3),
                              2,
                              0x80,
                              0,
                              7,
                              0x28,
                              15,
                              12,
                              0x10,
                              0x40,
                              0,
                              uint8_t(frame % 16 == 0 ? 14 : 255)};
    for (uint8_t r = 0; r < 14; ++r)
        if (r != 13 || regs[13] != 255) b.ay(r, regs[r], 100 + r * 24);
}

// Tone periods and volumes rewritten every 64 T-states all frame long.
void busyFrame(Bench& b, int frame) {
    const uint32_t length = b.m->sound.geometry.frameLength;
    if (frame == 0) {
        b.ay(7, 0x20, 0); // three tones, noise on A and B
        b.ay(10, 0x10, 0);
        b.ay(13, 10, 0);
    }
    for (uint32_t t = 0, i = 0; t < length; t += 64, ++i) {
        b.ay(uint8_t(i % 6), uint8_t(frame + i), t);
        if (i % 4 == 0) b.ay(uint8_t(8 + i % 2), uint8_t(i % 16), t);
    }
}

// Four-bit samples played through the volume registers, mixer all off.
void digitalFrame(Bench& b, int frame) {
    const uint32_t length = b.m->sound.geometry.frameLength;
    if (frame == 0) b.ay(7, 0x3F, 0);
    for (uint32_t t = 0, i = 0; t < length; t += 200, ++i) b.ay(8, uint8_t((i + frame) & 15), t);
}

// A silent chip left alone: tone A set up at volume 0 in the first frame.
void silentFrame(Bench& b, int frame) {
    if (frame == 0) b.ay(7, 0x3E, 0), b.ay(0, 100, 0), b.ay(8, 0, 0);
}

// A tone set once and left sounding.
void heldToneFrame(Bench& b, int frame) {
    if (frame == 0) b.ay(7, 0x3E, 0), b.ay(0, 100, 0), b.ay(8, 15, 0);
}

// The beeper toggled every 150 T-states.
void beeperFrame(Bench& b, int) {
    const uint32_t length = b.m->sound.geometry.frameLength;
    bool high = false;
    for (uint32_t t = 0; t < length; t += 150) b.beeper(high = !high, t);
}

void measure(const char* name, void (*fill)(Bench&, int), bool lowPass) {
    Bench b(lowPass);
    constexpr int kFrames = 20000;
    double seconds = 0;
    uint32_t writes = 0;
    for (int f = -200; f < kFrames; ++f) { // the first 200 warm up
        fill(b, f < 0 ? f + 200 : f);
        writes += f >= 0 ? b.m->sound.ayEventCount : 0;
        const double begin = CpuSeconds();
        SoundFrameTick(*b.m, b.settings, b.host);
        if (f >= 0) seconds += CpuSeconds() - begin;
    }
    const double perFrame = seconds / kFrames;
    std::printf("%-34s %6u AY writes/frame  %8.2f us/frame  %8.0fx real time\n", name,
                writes / kFrames, perFrame * 1e6, 0.02 / perFrame);
}

} // namespace

int main() {
    std::printf("SoundFrameTick, 128 timing (554 samples a frame):\n");
    for (bool lowPass : {false, true}) {
        std::printf("low-pass filter %s\n", lowPass ? "on" : "off");
        measure("  AY music (14 writes, env, noise)", musicFrame, lowPass);
        measure("  AY busy (writes every 64 T)", busyFrame, lowPass);
        measure("  AY digital (writes every 200 T)", digitalFrame, lowPass);
        measure("  beeper (edge every 150 T)", beeperFrame, lowPass);
        measure("  AY silent, left alone", silentFrame, lowPass);
        measure("  AY tone held, left alone", heldToneFrame, lowPass);
    }
    return 0;
}
