#pragma once
// A reset Spectrum with sound set up on a headless device, whose frames of
// sound are collected as they are written. Port writes are made by hand at
// chosen T-states; the processor does not run.
#include <filesystem>
#include <memory>
#include <vector>

#include "machine/ports.h"
#include "machine/reset.h"
#include "platform/headless_host.h"
#include "sound/sound_frame.h"
#include "sound/sound_output.h"

namespace quib::test {

struct SoundRig {
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();
    Settings settings;
    HeadlessHost headless{std::filesystem::path()};
    Host host = headless.host();
    // The blocks of each frame written, per stream.
    std::vector<std::vector<uint8_t>> written[2];

    explicit SoundRig(MachineModel model = Model128) {
        headless.noticeStream = nullptr;
        m->iZXModel = m->model = model;
        ResetMachine(*m);
        headless.sound.onWrite = [this](int stream, const uint8_t* data, uint32_t size) {
            if (size == m->sound.geometry.samplesPerFrame)
                written[stream].emplace_back(data, data + size);
        };
        SoundSetUp(*m, settings, host);
    }
    uint32_t samplesPerFrame() const { return m->sound.geometry.samplesPerFrame; }
    uint32_t frameLength() const { return m->sound.geometry.frameLength; }

    void out(uint16_t port, uint8_t value, uint32_t tstate) {
        m->cpu.tstate = tstate;
        PortWrite(*m, port, value);
    }
    void beeper(bool high, uint32_t tstate) { out(0xFE, high ? 0x10 : 0x00, tstate); }
    void ay(uint8_t reg, uint8_t value, uint32_t tstate) {
        out(0xFFFD, reg, tstate);
        out(0xBFFD, value, tstate);
    }
    // Ends the frame; gives its (beeper, AY) blocks.
    void tick() { SoundFrameTick(*m, settings, host); }
    const std::vector<uint8_t>& lastBeeper() const { return written[BeeperStream].back(); }
    const std::vector<uint8_t>& lastAy() const { return written[AyStream].back(); }
};

} // namespace quib::test
