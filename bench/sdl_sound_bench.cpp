// Sound at real speed through the SDL device: a 48K on the emulation thread
// runs a program that raises the beeper once every 26 frames, each time a
// little later in the frame. Reports ring underruns (the player reaching
// samples not yet written) and overruns (frames the writer dropped because
// the player was in their slot), and the latency from each beeper port write
// to its samples leaving the device callback.
//   sdl_sound_bench [seconds] [driver] [buffer-frames]    (defaults: 60, dummy, 489)
// SDL's dummy driver sleeps whole milliseconds for each buffer, and a sleep
// ends a little late; 489 frames (10.19 ms at 48 kHz) for a 10 ms sleep keeps
// it near real time, like a sound card's clock. The device clock measured is
// reported.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <SDL.h>

#include "core/z80.h"
#include "platform/headless_input.h"
#include "platform/sdl_sound.h"
#include "run/standard_frame_steps.h"

namespace {

using namespace quib;

// At 0x8000: wait 25 frames, then a delay loop of a length that grows by 97
// each time (modulo 2048, 26 T-states a turn), OUT beeper high, wait a frame,
// OUT low, again.
constexpr uint8_t kProgram[] = {
    0xFB,             // 8000 EI
    0x06, 0x19,       // 8001 LD B,25
    0x76,             // 8003 HALT
    0x10, 0xFD,       // 8004 DJNZ 8003
    0x2A, 0x40, 0x80, // 8006 LD HL,(8040)
    0x11, 0x61, 0x00, // 8009 LD DE,97
    0x19,             // 800C ADD HL,DE
    0x7C,             // 800D LD A,H
    0xE6, 0x07,       // 800E AND 7
    0x67,             // 8010 LD H,A
    0x22, 0x40, 0x80, // 8011 LD (8040),HL
    0x23,             // 8014 INC HL
    0x2B,             // 8015 DEC HL
    0x7C,             // 8016 LD A,H
    0xB5,             // 8017 OR L
    0x20, 0xFB,       // 8018 JR NZ,8015
    0x3E, 0x10,       // 801A LD A,0x10
    0xD3, 0xFE,       // 801C OUT (0xFE),A
    0x76,             // 801E HALT
    0xAF,             // 801F XOR A
    0xD3, 0xFE,       // 8020 OUT (0xFE),A
    0x18, 0xDD,       // 8022 JR 8001
};

uint64_t Now() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

struct Bench {
    std::unique_ptr<MachineState> machine = std::make_unique<MachineState>();
    Settings settings;
    SdlSound sound;
    Host host;
    InputState input;
    ProgramParts parts{*machine, settings, host, input};
    void (*runFrame)(void*) = nullptr; // the standard step

    std::mutex mutex;
    std::vector<uint64_t> writes; // when the beeper went high, estimated
    std::vector<uint64_t> heard;  // when the callback first gave it out
    bool wasHigh = false;
    int16_t lastOut = 0;
    uint64_t lastHeard = 0;
};

Bench* bench = nullptr;

SdlSound& SoundOf(void*) {
    return bench->sound;
}

// The standard frame, timed, and the rising edge of the beeper placed in time
// by its T-state within the frame.
void TimedRunFrame(void* c) {
    Bench& b = *bench;
    const uint64_t begin = Now();
    b.runFrame(c);
    const uint64_t end = Now();
    const bool high = (b.machine->ports.ula & 0x10) != 0;
    if (high && !b.wasHigh) {
        const double t = double(b.machine->sound.beeperHighStart) / b.machine->timing.frameLength;
        std::lock_guard lock(b.mutex);
        b.writes.push_back(begin + uint64_t(t * double(end - begin)));
    }
    b.wasHigh = high;
}

void Heard(const int16_t* samples, uint32_t count, uint64_t ns) {
    Bench& b = *bench;
    for (uint32_t i = 0; i < count; ++i) {
        const bool rise = b.lastOut < 8192 && samples[i] >= 8192;
        b.lastOut = samples[i];
        if (rise && ns - b.lastHeard > 200000000) {
            b.lastHeard = ns;
            std::lock_guard lock(b.mutex);
            b.heard.push_back(ns);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const char* driver = argc > 2 ? argv[2] : "dummy";
    const uint32_t bufferFrames = argc > 3 ? uint32_t(std::atoi(argv[3])) : 489;
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    auto owned = std::make_unique<Bench>();
    bench = owned.get();
    Bench& b = *bench;
    InstallSystemClock(b.host);
    InstallSdlSound<SoundOf>(b.host);
    b.sound.onMixed = Heard;
    b.sound.bufferFrames = bufferFrames;
    b.machine->iZXModel = Model48K;
    b.settings.iZXModel = Model48K;
    b.settings.iMLTB = 0; // smooth pacing
    FrameSteps steps = StandardFrameSteps(b.parts);
    b.runFrame = steps.runFrame;
    steps.runFrame = TimedRunFrame;
    if (!b.sound.openDevice()) {
        std::fprintf(stderr, "sdl_sound_bench: no sound device with driver %s\n", driver);
        return 1;
    }
    Emulation e(*b.machine, b.settings, b.host, steps);
    StartEmulation(e, nullptr);
    std::this_thread::sleep_for(std::chrono::seconds(3)); // the ROM reaches BASIC
    PauseEmulation(e);
    MachineState& m = *b.machine;
    for (size_t i = 0; i < sizeof kProgram; ++i)
        m.memory.map.writeByte(uint16_t(0x8000 + i), kProgram[i]);
    m.memory.map.writeByte(0x8040, 0);
    m.memory.map.writeByte(0x8041, 0);
    m.cpu.PC = 0x8000;
    m.cpu.SP = 0x7FF0;
    m.cpu.IY = 0x5C3A;
    const SdlSoundStatistics start = b.sound.statistics();
    const uint64_t droppedBefore = m.sound.output.droppedFrames[0];
    const uint64_t begun = Now();
    ResumeEmulation(e);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    PauseEmulation(e);
    const SdlSoundStatistics end = b.sound.statistics();
    const double elapsed = double(Now() - begun) / 1e9;
    const uint64_t dropped = m.sound.output.droppedFrames[0] - droppedBefore;
    StopEmulation(e);

    std::vector<double> latencyMs;
    {
        std::lock_guard lock(b.mutex);
        for (uint64_t h : b.heard) {
            const auto w = std::upper_bound(b.writes.begin(), b.writes.end(), h);
            if (w == b.writes.begin()) continue;
            latencyMs.push_back(double(h - *(w - 1)) / 1e6);
        }
    }
    std::sort(latencyMs.begin(), latencyMs.end());
    const uint64_t callbacks = end.callbacks - start.callbacks;
    std::printf("sdl_sound_bench: %s driver at %u Hz, buffers of %u frames, device clock %.4f "
                "of real time\n",
                driver, b.sound.deviceRate(), bufferFrames,
                double(callbacks) * bufferFrames / b.sound.deviceRate() / elapsed);
    std::printf("sdl_sound_bench: %.0f s at real speed: %llu callbacks, %llu underruns, %llu "
                "overruns (frames dropped); rate trim %.4f, fill %lld samples\n",
                seconds, (unsigned long long)callbacks,
                (unsigned long long)(end.underruns - start.underruns), (unsigned long long)dropped,
                end.beeperRateTrim, (long long)end.beeperFill);
    if (latencyMs.empty()) {
        std::printf("sdl_sound_bench: no beeper edge was heard\n");
        return 1;
    }
    std::printf("sdl_sound_bench: port write to callback, %zu edges: min %.1f ms, median %.1f "
                "ms, max %.1f ms\n",
                latencyMs.size(), latencyMs.front(), latencyMs[latencyMs.size() / 2],
                latencyMs.back());
    return 0;
}
