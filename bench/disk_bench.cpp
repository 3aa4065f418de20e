// A +3 game loading from disk, headless: from the open (which boots the disk
// through the +3's loader) until the game's menu is drawn whole. It reports
// the frames that took, and what the emulator spent on them: wall and CPU
// time, frames per wall second and CPU per frame.
//
// The frame count is the disk's, not the emulator's: +3DOS asks for one
// 512-byte sector at a time and does about 13 ms of its own work in between,
// so on a disk numbered 1 to 9 in track order (as +3DOS formats it) the next
// sector has passed the head and each one costs a revolution (200 ms). The
// same disk renumbered in a skewed order, each sector four places after the
// one before, shows what the geometry alone changes.
//
//   disk_bench [repeats] [a copy of the game's disk]   (default: 5, the configured one)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/cpu_seconds.h"
#include "disk/fdc.h"
#include "files/file_door.h"
#include "run/machine_frame.h"
#include "run/start_machine.h"

namespace {

namespace fs = std::filesystem;
using quib::MachineState;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr int kFrameLimit = 6000;
constexpr double kPlus3Clock = 3546900.0;
constexpr double kPlus3FrameT = 70908.0;

// The game's menu, drawn top to bottom: attribute cells of column 12 and the
// colour each has once the whole menu is up (the loading screen has others).
constexpr struct {
    int row;
    uint8_t attribute;
} kMenuCells[] = {{4, 0x46}, {8, 0x47}, {10, 0x47}, {19, 0x42}, {23, 0x43}};

bool menuShown(const MachineState& m) {
    const uint8_t* attributes = m.displayedScreen() + 6144;
    for (const auto& cell : kMenuCells)
        if (attributes[cell.row * 32 + 12] != cell.attribute) return false;
    return true;
}

Bytes readFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The extended image with each nine-sector track laid out in `order` (sector
// numbers as they pass the head); every ID keeps its data. Other tracks stay.
Bytes renumbered(Bytes image, const std::vector<uint8_t>& order) {
    if (image.size() < 256 || std::string(image.begin(), image.begin() + 8) != "EXTENDED")
        return image;
    size_t at = 256;
    for (unsigned t = 0; t < unsigned(image[0x30]) * image[0x31] && 0x34 + t < 256; ++t) {
        const size_t size = image[0x34 + t] * 256u;
        if (size < 256 || at + size > image.size()) break;
        uint8_t* block = &image[at];
        const unsigned count = block[0x15];
        std::map<uint8_t, std::pair<Bytes, Bytes>> byId; // info entry, data
        size_t data = 256;
        for (unsigned s = 0; s < count && 0x18 + 8 * s + 8 <= 256; ++s) {
            const uint8_t* info = block + 0x18 + 8 * s;
            const size_t length = info[6] | info[7] << 8;
            if (data + length > size) break;
            byId[info[2]] = {Bytes(info, info + 8), Bytes(block + data, block + data + length)};
            data += length;
        }
        bool fits = count == order.size() && byId.size() == count;
        for (uint8_t id : order) fits = fits && byId.count(id);
        if (fits) {
            data = 256;
            for (unsigned s = 0; s < count; ++s) {
                const auto& [info, bytes] = byId[order[s]];
                std::copy(info.begin(), info.end(), block + 0x18 + 8 * s);
                std::copy(bytes.begin(), bytes.end(), block + data);
                data += bytes.size();
            }
        }
        at += size;
    }
    return image;
}

struct Run {
    int frames = 0;
    int diskFrames = 0; // frames that ended with a controller command under way
    double wall = 0, cpu = 0;
    bool shown = false;
};

Run load(const fs::path& disk) {
    auto m = std::make_unique<MachineState>();
    m->iZXModel = quib::ModelPlus3;
    m->bSlowMemory = true;
    quib::StartMachine(*m);
    quib::Settings settings;
    quib::Host host;
    quib::FileState fileState;
    quib::FileContext files{*m, host, settings, fileState, {}};

    Run r;
    const auto wall = Clock::now();
    const double cpu = CpuSeconds();
    if (!quib::OpenFileByName(files, disk.string(), 0)) return r;
    while (r.frames < kFrameLimit && !r.shown) {
        quib::RunMachineFrame(*m);
        ++r.frames;
        r.diskFrames += !quib::FdcIdle(m->diskState);
        r.shown = menuShown(*m);
    }
    r.cpu = CpuSeconds() - cpu;
    r.wall = std::chrono::duration<double>(Clock::now() - wall).count();
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void measure(const char* name, const fs::path& disk, int repeats) {
    std::vector<double> walls, cpus;
    Run r;
    for (int i = 0; i < repeats; ++i) {
        r = load(disk);
        walls.push_back(r.wall);
        cpus.push_back(r.cpu);
    }
    const double wall = median(walls), cpu = median(cpus);
    const double emulated = r.frames * kPlus3FrameT / kPlus3Clock;
    std::printf("%-26s %5d frames %6.2f s emulated, %4d with a disk command under way%s\n", name,
                r.frames, emulated, r.diskFrames, r.shown ? "" : "  (the menu never came)");
    std::printf("%-26s %8.3f s wall %8.3f s CPU %8.0f frames/s %7.1f us CPU/frame %7.1fx real "
                "time (medians of %d)\n",
                "", wall, cpu, wall > 0 ? r.frames / wall : 0.0,
                r.frames ? cpu * 1e6 / r.frames : 0.0, wall > 0 ? emulated / wall : 0.0, repeats);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path disk =
        argc > 2 ? fs::path(argv[2])
                 : fs::path(QUIB_TESTDATA_DIR) / "corpus" / "software" / "msnampac_a358e68.dsk";
    const Bytes image = readFile(disk);
    if (image.empty()) {
        std::fprintf(stderr, "disk_bench: cannot read %s\n", disk.c_str());
        return 1;
    }
    const fs::path skewed =
        fs::temp_directory_path() / ("disk_bench_skewed_" + std::to_string(getpid()) + ".dsk");
    {
        const Bytes bytes = renumbered(image, {1, 8, 6, 4, 2, 9, 7, 5, 3});
        std::ofstream(skewed, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::printf("+3 loading %s to its menu (contention on)\n", disk.filename().c_str());
    std::printf("The frames are the disk's: +3DOS asks for each sector after the next ID has\n"
                "passed the head, so each costs a revolution (200 ms), as on the machine.\n");
    measure("sectors 1-9 in order", disk, repeats);
    measure("skewed 1,8,6,4,2,9,7,5,3", skewed, repeats);
    std::error_code ignored;
    fs::remove(skewed, ignored);
    return 0;
}
