#pragma once
// The machines the tests start from, in one place. Three rigs: reset only (no
// ROM loaded: paging and port tests see RAM and empty ROM pages), powered on
// (ROMs and traps in, nothing run yet) and booted (contention on, the ROM run
// for 150 frames to its copyright message or menu). Spectrum wraps a machine
// with the settings, host and file state the commands need and the helpers
// most tests use.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "automation/screen_text.h"
#include "automation/typing.h"
#include "files/file_door.h"
#include "machine/ports.h"
#include "machine/reset.h"
#include "run/machine_frame.h"
#include "run/start_machine.h"

namespace quib::test {

inline std::unique_ptr<MachineState> ResetOnly(MachineModel model) {
    auto m = std::make_unique<MachineState>();
    m->iZXModel = m->model = model;
    ResetMachine(*m);
    return m;
}

// Switched on as `configured`, the screen still as the reset left it.
inline std::unique_ptr<MachineState> PoweredOn(MachineModel configured) {
    auto m = std::make_unique<MachineState>();
    m->iZXModel = configured;
    StartMachine(*m);
    return m;
}

inline std::unique_ptr<MachineState> Booted(MachineModel model, bool traps = true) {
    auto m = std::make_unique<MachineState>();
    m->iZXModel = model;
    m->bSlowMemory = true;
    m->tape.bRomTraps = traps;
    StartMachine(*m);
    FillStartupScreen(*m);
    for (int i = 0; i < 150; ++i) RunMachineFrame(*m);
    return m;
}

enum class Rig { ResetOnly, Booted };

struct Spectrum {
    std::unique_ptr<MachineState> m;
    Settings settings;
    Host host;
    FileState files;

    explicit Spectrum(MachineModel model, Rig rig = Rig::ResetOnly, bool traps = true)
        : m(rig == Rig::Booted ? Booted(model, traps) : ResetOnly(model)) {}

    uint8_t in(uint16_t port, uint32_t tstate = 0) {
        m->cpu.tstate = tstate;
        return PortRead(*m, port);
    }
    void out(uint16_t port, uint8_t value) { PortWrite(*m, port, value); }
    // The page mapped in each slot, as "p0 p1 p2 p3".
    std::string slots() const {
        std::string s;
        for (unsigned slot = 0; slot < 4; ++slot)
            s += (slot ? " " : "") + std::to_string(m->memory.map.page[slot]);
        return s;
    }
    void poke(uint16_t a, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) m->memory.map.writeByte(a++, b);
    }

    void frame() { RunMachineFrame(*m); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void type(const char* text) {
        std::vector<KeyChord> chords;
        std::string error;
        ASSERT_TRUE(ParseKeys(text, chords, error)) << error;
        TypeKeys(*m, chords, {}, [this](MachineState&) { frame(); });
    }
    // LOAD "" as typed on the 48K keyboard, or the tape loader of the
    // 128-type menus (their first entry).
    void startLoad() {
        if (m->model < Model128) {
            type("j\"\"\n");
        } else {
            type("\n");
        }
    }
    // Opens a file as the program's open does: a tape or disk starts loading
    // by itself.
    bool open(const std::string& path) {
        FileContext c{*m, host, settings, files, {}};
        return OpenFileByName(c, path, 0);
    }
    std::string screen() const { return ScreenTextBlock(*m); }
    bool shows(const std::string& text) const { return screen().find(text) != std::string::npos; }
    std::vector<uint8_t> screenBytes() const {
        return std::vector<uint8_t>(m->displayedScreen(), m->displayedScreen() + kScreenBytes);
    }
};

} // namespace quib::test
