/*
 * A Desk bundles a started machine with the host, settings, disk buffer, file details and callback
 * counters that a RiffContext refers to. context() is rebuilt for each build or load, so every
 * call sees the current fields. ChunkList renders a container's chunk layout as text that tests
 * compare.
 */
#pragma once
// A machine with everything a container load or save touches beside it.
#include <memory>

#include "files/riff_container.h"
#include "machine/reset.h"
#include "run/start_machine.h"
#include "tests/files/notice_log.h"

namespace quib::test {

struct Desk {
    std::unique_ptr<MachineState> machine = std::make_unique<MachineState>();
    // Refers to the heap machine, so the machine's address stays the same for as long as the Desk
    // owns it.
    MachineState& m = *machine;
    NoticeLog log;
    Host host = log.host();
    Settings settings;
    DiskImageBuffer diskImage;
    bool diskLoaded = false;
    FileDetails details;
    int tapeAutoLoads = 0;
    int diskAutoBoots = 0;
    bool lastUseConfiguredModel = false;
    uint32_t modifiers = 0; // the ModifierKeys held for a save

    // iZXModel is set first so that StartMachine brings the machine up as that configured model.
    explicit Desk(MachineModel model) {
        m.iZXModel = model;
        StartMachine(m);
    }
    RiffContext context() {
        // The context refers to the Desk's members, and its callbacks capture this, so the Desk
        // must outlive every context it hands out.
        RiffContext c{m, host, settings, diskImage, diskLoaded, details, {}, {}};
        // Counts auto-loads and records whether the configured model was asked for, for
        // MediaWithoutStateStartsLikeAnOpenedMedium to check.
        c.autoLoadTape = [this](bool useConfigured) {
            ++tapeAutoLoads;
            lastUseConfiguredModel = useConfigured;
        };
        c.autoBootDisk = [this] { ++diskAutoBoots; };
        return c;
    }
    // Dereferences the result without a check, so a build that fails ends the test rather than
    // returning bytes.
    std::vector<uint8_t> build() { return *BuildRiff(context(), modifiers); }
    bool load(std::span<const uint8_t> file) {
        RiffContext c = context();
        return LoadRiff(c, file);
    }
    void setDisk(std::span<const uint8_t> image) { diskImage.bytes = PaddedBytes::CopyOf(image); }
};

// The chunk identifiers of a container's form, in order; a list shows as
// "LIST:TYPE" followed by its chunks in brackets.
inline std::string ChunkList(std::span<const uint8_t> body) {
    std::string out;
    size_t at = 0;
    // Stops once fewer than 8 bytes remain for a chunk header. A LIST recurses over its size minus
    // the 4-byte list type. Odd sizes skip one pad byte; for example, a 33-byte chunk moves the
    // walk on by 8 + 33 + 1 = 42.
    while (at + 8 <= body.size()) {
        const std::string id(reinterpret_cast<const char*>(body.data() + at), 4);
        const uint32_t size = uint32_t(body[at + 4] | body[at + 5] << 8 | body[at + 6] << 16 |
                                       uint32_t(body[at + 7]) << 24);
        if (!out.empty()) out += ' ';
        if (id == "LIST") {
            out += "LIST:" + std::string(reinterpret_cast<const char*>(body.data() + at + 8), 4) +
                   "[" + ChunkList(body.subspan(at + 12, size - 4)) + "]";
        } else {
            out += id + "=" + std::to_string(size);
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

} // namespace quib::test
