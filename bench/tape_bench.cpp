// How long the sample software takes to load once opened (the auto-load
// starts it): through the ROM traps from its TAP file, and through the EAR
// signal at full speed from its TZX file (or from its TAP blocks played as
// standard-speed TZX blocks).
//
//   tape_bench [corpus folder]   (default: the configured test data)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/z80.h"
#include "files/open_media.h"
#include "machine/reset.h"
#include "run/machine_frame.h"
#include "run/start_machine.h"
#include "tape/tape_deck.h"

namespace {

namespace fs = std::filesystem;
using quib::MachineModel;
using quib::MachineState;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

struct Sample {
    const char* file;
    MachineModel model;
};

// The games and programs of the corpus, on the model each needs.
const Sample kSamples[] = {
    {"software/dogmole.tap", quib::Model48K},
    {"software/helmet_en.tap", quib::Model48K},
    {"software/jetpaco.tap", quib::Model48K},
    {"software/impossamal48-RC2.tap", quib::Model48K},
    {"software/impossamal128-RC2.tap", quib::Model128},
    {"software/zxgimmick-es.tap", quib::Model128},
    {"software/bm1_demo.tap", quib::Model48K},
    {"software/hello_tap_00.tap", quib::Model48K},
    {"software/hello_tzx_00.tzx", quib::Model48K},
    {"software/zxgimmick-es.tzx", quib::Model128},
    {"software/simple-demo.tzx", quib::Model48K},
    {"software/rle-demo.tzx", quib::Model48K},
    {"software/squares-demo.tzx", quib::Model48K},
    {"software/countdown-demo.tzx", quib::Model48K},
};

constexpr int kFrameLimit = 60000; // twenty minutes of Spectrum time

// T-states per second of each model's processor.
double clockOf(MachineModel model) {
    if (model == quib::ModelPentagon) return 3584000.0;
    return model < quib::Model128 ? 3500000.0 : 3546900.0;
}

Bytes readFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// TAP blocks as standard-speed TZX blocks with the ROM's one-second gap.
Bytes tapAsTzx(const Bytes& tap) {
    Bytes tzx = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
    for (size_t pos = 0; pos + 2 <= tap.size();) {
        const size_t n = std::min<size_t>(tap[pos] | tap[pos + 1] << 8, tap.size() - pos - 2);
        tzx.insert(tzx.end(), {0x10, 0xE8, 0x03, uint8_t(n), uint8_t(n >> 8)});
        tzx.insert(tzx.end(), tap.begin() + long(pos) + 2, tap.begin() + long(pos + 2 + n));
        pos += 2 + n;
    }
    return tzx;
}

struct Machine {
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();
    quib::Settings settings;
    quib::Host host;
    quib::FileState fileState;
    quib::FileContext files{*m, host, settings, fileState, {}};
    quib::OpenRun open;

    explicit Machine(MachineModel model) {
        m->iZXModel = model;
        m->bSlowMemory = true;
        quib::StartMachine(*m);
        settings.bBrowseTapes = 0;
    }
    void frame() { quib::RunMachineFrame(*m); }
};

struct Timing {
    int frames = 0;
    double wall = 0;
    bool complete = false;
};

// From the open (which starts the load) to the last block read by the traps.
Timing loadThroughTraps(const Sample& s, const Bytes& tap) {
    Machine mc(s.model);
    Timing t;
    bool moved = false;
    const auto begin = Clock::now();
    quib::InsertTapFile(*mc.m, tap);
    quib::AutoLoadTape(mc.files, mc.open, true);
    for (; t.frames < kFrameLimit; ++t.frames) {
        mc.frame();
        const quib::TapeImage& tape = mc.m->tape.tap;
        moved |= tape.position != 0;
        if (moved && tape.position == 0 && tape.remaining == 0) {
            t.complete = true;
            ++t.frames;
            break;
        }
    }
    t.wall = std::chrono::duration<double>(Clock::now() - begin).count();
    return t;
}

// From the open (which starts the tape, traps out) to the end of the tape.
Timing loadThroughSignal(const Sample& s, const Bytes& tzx) {
    Machine mc(s.model);
    Timing t;
    const auto begin = Clock::now();
    quib::InsertTzxFile(*mc.m, tzx);
    quib::AutoLoadTzx(mc.files, mc.open);
    for (; t.frames < kFrameLimit && mc.m->tape.player.playing; ++t.frames) mc.frame();
    t.complete = !mc.m->tape.player.playing;
    t.wall = std::chrono::duration<double>(Clock::now() - begin).count();
    return t;
}

void report(const char* how, const Sample& s, const Timing& t) {
    const double emulated = t.frames *
                            double(quib::TimingFor(quib::FindModel(s.model)->timing).frameLength) /
                            clockOf(s.model);
    std::printf("%-32s %-6s %-7s %8.2f s emulated %8.3f s wall %8.1fx real time%s\n", s.file,
                s.model < quib::Model128 ? "48K" : "128", how, emulated, t.wall,
                t.wall > 0 ? emulated / t.wall : 0.0, t.complete ? "" : "  (did not finish)");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const fs::path corpus = argc > 1 ? fs::path(argv[1]) : fs::path(QUIB_TESTDATA_DIR) / "corpus";
    std::printf("tape loads, from the open to the last block in (contention on)\n");
    for (const Sample& s : kSamples) {
        const Bytes file = readFile(corpus / s.file);
        if (file.empty()) {
            std::fprintf(stderr, "tape_bench: cannot read %s\n", (corpus / s.file).c_str());
            return 1;
        }
        const bool tzx = fs::path(s.file).extension() == ".tzx";
        if (!tzx) report("traps", s, loadThroughTraps(s, file));
        report("signal", s, loadThroughSignal(s, tzx ? file : tapAsTzx(file)));
    }
    return 0;
}
