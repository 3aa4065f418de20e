// Loading speed of the same tape from each format the signal player plays,
// headless, from the open (which reads the file and starts the tape) to the
// end of the tape: TZX against PZX, CSW and WAV made from it, in CPU seconds. With --hour, the
// peak memory of playing a 60-minute WAV recording from start to end.
//
//   signal_tape_bench [corpus folder]
//   signal_tape_bench --hour [folder for the 60-minute file, default the temp folder]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bench/cpu_seconds.h"
#include "files/file_door.h"
#include "machine/reset.h"
#include "run/machine_frame.h"
#include "run/start_machine.h"
#include "tape/tape_deck.h"
#include "tape/tzx_player.h"
#include "tests/tape/recording_fixture.h"

namespace {

namespace fs = std::filesystem;
using quib::MachineModel;
using quib::MachineState;
using quib::test::Bytes;
using Clock = std::chrono::steady_clock;

constexpr int kFrameLimit = 100000;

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

// Any signal as one PZX pulse sequence per 30 000 pulses.
Bytes pzxOfSignal(const quib::test::Signal& s) {
    quib::test::PzxFile f;
    f.header({"bench"});
    for (size_t i = 0; i < s.pulses.size(); i += 30000) {
        std::vector<std::pair<uint32_t, uint32_t>> runs;
        // A block starts low: a pulse of no length keeps odd starts high.
        if (i % 2) runs.push_back({1, 0});
        for (size_t k = i; k < std::min(s.pulses.size(), i + 30000); ++k)
            runs.push_back({1, s.pulses[k]});
        f.pulses(runs);
    }
    return f.bytes;
}

struct Machine {
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();
    quib::Settings settings;
    quib::Host host;
    quib::FileState fileState;
    quib::FileContext files{*m, host, settings, fileState, {}};

    explicit Machine(MachineModel model) {
        m->iZXModel = model;
        m->bSlowMemory = true;
        quib::StartMachine(*m);
        settings.bBrowseTapes = 0;
    }
};

struct Timing {
    int frames = 0;
    double wall = 0;
    double open = 0; // of which the open: reading the file, checking it, the auto-load
    bool complete = false;
};

Timing load(const fs::path& file) {
    Machine mc(quib::Model48K);
    Timing t;
    const double begin = CpuSeconds();
    if (!quib::OpenFileByName(mc.files, file.string(), 0)) return t;
    t.open = CpuSeconds() - begin;
    for (; t.frames < kFrameLimit && mc.m->tape.player.playing; ++t.frames)
        quib::RunMachineFrame(*mc.m);
    t.complete = !mc.m->tape.player.playing;
    t.wall = CpuSeconds() - begin;
    return t;
}

void report(const char* sample, const char* format, uint64_t bytes, const Timing& t) {
    const double emulated = t.frames * 69888.0 / 3500000.0;
    std::printf("%-26s %-4s %9llu bytes %7.2f s emulated %6.3f s CPU (open %5.3f) %6.1fx real "
                "time%s\n",
                sample, format, (unsigned long long)bytes, emulated, t.wall, t.open,
                t.wall > 0 ? emulated / t.wall : 0.0, t.complete ? "" : "  (did not finish)");
    std::fflush(stdout);
}

int loadingSpeed(const fs::path& corpus) {
    const char* samples[] = {"software/hello_tap_00.tap", "software/dogmole.tap",
                             "software/rle-demo.tzx"};
    const fs::path dir = fs::temp_directory_path() / "quib-signal-bench";
    fs::create_directories(dir);
    std::printf("tape loads on the 48K, from the open to the end of the tape (contention on)\n");
    for (const char* sample : samples) {
        const Bytes file = readFile(corpus / sample);
        if (file.empty()) {
            std::fprintf(stderr, "signal_tape_bench: cannot read %s\n", (corpus / sample).c_str());
            return 1;
        }
        quib::test::Signal signal;
        Bytes tzx, pzx;
        if (fs::path(sample).extension() == ".tzx") {
            tzx = file;
            quib::test::SignalOfTzx(file, signal);
            pzx = pzxOfSignal(signal);
        } else {
            tzx = tapAsTzx(file);
            signal = quib::test::SignalOfTap(file);
            pzx = quib::test::PzxOfTap(file, {"bench"});
        }
        const struct {
            const char* name;
            Bytes bytes;
        } formats[] = {
            {"tape.tzx", tzx},
            {"tape.pzx", pzx},
            {"tape.csw", quib::test::Csw2Of(signal, 44100, true)},
            {"tape.wav", quib::test::WavOf(signal, {})},
        };
        for (const auto& f : formats) {
            quib::test::WriteFile(dir / f.name, f.bytes);
            report(sample, fs::path(f.name).extension().c_str() + 1, f.bytes.size(),
                   load(dir / f.name));
        }
    }
    fs::remove_all(dir);
    return 0;
}

// The resident and peak resident size of this process, in kB.
long statusKb(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

// A square wave of the ROM's pilot and bits for an hour, 44 100 16-bit mono
// samples a second, written as it is made so that this process never holds it.
fs::path writeHourWav(const fs::path& dir) {
    constexpr uint32_t kRate = 44100, kSeconds = 3600;
    const fs::path path = dir / "quib-hour.wav";
    std::ofstream out(path, std::ios::binary);
    const uint32_t frames = kRate * kSeconds;
    Bytes header = {'R', 'I', 'F', 'F'};
    quib::test::putDword(header, 36 + frames * 2);
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    quib::test::putDword(header, 16), quib::test::putWord(header, 1);
    quib::test::putWord(header, 1), quib::test::putDword(header, kRate);
    quib::test::putDword(header, kRate * 2), quib::test::putWord(header, 2);
    quib::test::putWord(header, 16);
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    quib::test::putDword(header, frames * 2);
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    Bytes chunk;
    double t = 0;          // T-states into the current pulse
    uint32_t pulse = 2168; // pilot, then bits of 855 and 1710 in turn
    int level = 1;
    uint64_t count = 0;
    for (uint32_t n = 0; n < frames; ++n) {
        t += 3500000.0 / kRate;
        while (t >= pulse) {
            t -= pulse;
            level = -level;
            ++count;
            pulse = count % 20000 < 8000 ? 2168 : (count / 2 % 3 ? 855 : 1710);
        }
        quib::test::putWord(chunk, uint16_t(int16_t(level * 16000)));
        if (chunk.size() >= 1 << 16) {
            out.write(reinterpret_cast<const char*>(chunk.data()), std::streamsize(chunk.size()));
            chunk.clear();
        }
    }
    out.write(reinterpret_cast<const char*>(chunk.data()), std::streamsize(chunk.size()));
    return path;
}

int hourOfWav(const fs::path& dir) {
    const fs::path path = writeHourWav(dir);
    const uint64_t size = fs::file_size(path);
    Machine mc(quib::Model48K);
    mc.m->tape.bRomTraps = false;
    const long before = statusKb("VmRSS:");
    const auto begin = Clock::now();
    // Inserted with Shift, then played to its end with the port read every
    // 224 T-states (a scan line), as a loader would.
    if (!quib::OpenFileByName(mc.files, path.string(), quib::ModLeftShift)) {
        std::fprintf(stderr, "signal_tape_bench: the hour's WAV did not open\n");
        return 1;
    }
    const long opened = statusKb("VmRSS:");
    quib::TzxPlayStop(*mc.m);
    uint64_t frames = 0, edges = 0;
    uint8_t last = 0;
    for (; mc.m->tape.player.playing && frames < 200000; ++frames) {
        for (uint32_t t = 0; t < mc.m->timing.frameLength; t += 224) {
            mc.m->cpu.tstate = t;
            const uint8_t v = quib::TzxPlayerRead(*mc.m, 0) & 0x40;
            edges += v != last;
            last = v;
        }
        quib::TzxPlayerFrameEnd(*mc.m);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
    const long peak = statusKb("VmHWM:");
    std::printf("60-minute WAV, %llu bytes (%llu kB): %llu frames (%.1f min) played, %llu edges, "
                "%.2f s wall\n",
                (unsigned long long)size, (unsigned long long)(size / 1024),
                (unsigned long long)frames, frames * 69888.0 / 3500000.0 / 60,
                (unsigned long long)edges, wall);
    std::printf("resident before the open %ld kB, after it %ld kB, peak %ld kB: the peak is %ld kB "
                "above the file and the process before it\n",
                before, opened, peak, peak - before - long(size / 1024));
    fs::remove(path);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--hour") == 0)
        return hourOfWav(argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path());
    return loadingSpeed(argc > 1 ? fs::path(argv[1]) : fs::path(QUIB_TESTDATA_DIR) / "corpus");
}
