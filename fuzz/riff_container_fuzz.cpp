// Whatever a container file holds, opening it stays inside the machine's
// pages, the tape and the disk buffer, and what it leaves saves again.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "files/riff_container.h"
#include "machine/reset.h"
#include "run/start_machine.h"

namespace {

struct Bench {
    std::unique_ptr<quib::MachineState> pristine = std::make_unique<quib::MachineState>();
    std::unique_ptr<quib::MachineState> m = std::make_unique<quib::MachineState>();
    quib::Host host; // notices count as read
    quib::Settings settings;
    quib::DiskImageBuffer disk;
    bool diskLoaded = false;
    quib::FileDetails details;
    int autoStarts = 0;

    Bench() {
        pristine->iZXModel = quib::ModelPlus3;
        quib::StartMachine(*pristine);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Bench b;
    quib::CloneMachine(*b.m, *b.pristine);
    b.disk = quib::DiskImageBuffer{};
    b.settings.dwCompression = size & 1 ? 1 : 0;
    quib::RiffContext c{*b.m, b.host, b.settings, b.disk, b.diskLoaded, b.details, {}, {}};
    c.autoLoadTape = [](bool) { ++b.autoStarts; };
    c.autoBootDisk = [] { ++b.autoStarts; };
    if (quib::LoadRiff(c, {data, size})) {
        const quib::DiskImageBuffer& d = b.disk;
        if (d.bytes.withSlack().size() != d.bytes.size() + quib::kBufferSlack) __builtin_trap();
        quib::BuildRiff(c, 0);
    }
    return 0;
}
