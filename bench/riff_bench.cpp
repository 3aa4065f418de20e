// Save and load of a 128K container at compression levels 3 and 9, and the
// open of a ZIP archive, in milliseconds per operation.
//   riff_bench [testdata folder]
// Memory is filled from real game tapes of the sample software, so that the
// banks compress as a running game's do.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "files/riff_container.h"
#include "files/zip_archive.h"
#include "machine/reset.h"
#include "run/start_machine.h"

namespace {

using Clock = std::chrono::steady_clock;

// A missing or unreadable file gives an empty vector; main's size check catches that for the game
// tapes.
std::vector<uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Milliseconds per run of `fn`, the best of five rounds of `runs` runs.
template <class Fn> double timeIt(int runs, Fn fn) {
    // Wall time, best of five rounds, so compression and file input and output both count.
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto begin = Clock::now();
        for (int i = 0; i < runs; ++i) fn();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        best = std::min(best, ms / runs);
    }
    return best;
}

// Little-endian, low byte first, as the ZIP header fields are stored.
void put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A one-entry archive as common tools write it: deflated at level 9.
std::vector<uint8_t> makeZip(const char* name, const std::vector<uint8_t>& content) {
    // Zero-initialised, so zalloc, zfree and opaque are null and zlib uses its own allocator.
    z_stream zs{};
    // Negative window bits give raw deflate with no zlib header or trailer, the form a ZIP entry's
    // data takes.
    deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound sizes the output so that a single Z_FINISH call completes the stream; the
    // result is then trimmed to total_out.
    std::vector<uint8_t> packed(deflateBound(&zs, uLong(content.size())));
    zs.next_in = const_cast<Bytef*>(content.data());
    zs.avail_in = uInt(content.size());
    zs.next_out = packed.data();
    zs.avail_out = uInt(packed.size());
    deflate(&zs, Z_FINISH);
    packed.resize(zs.total_out);
    deflateEnd(&zs);
    std::vector<uint8_t> zip;
    // Local file header: signature, version 20, flags 0, method 8 (deflate), and four zero bytes
    // for time and date.
    put(zip, 0x04034B50, 4), put(zip, 20, 2), put(zip, 0, 2), put(zip, 8, 2), put(zip, 0, 4);
    // CRC of the uncompressed content, then packed and unpacked sizes, name length and an empty
    // extra field, followed by the name and the data.
    put(zip, uint32_t(crc32(0, content.data(), uInt(content.size()))), 4);
    put(zip, uint32_t(packed.size()), 4), put(zip, uint32_t(content.size()), 4);
    put(zip, uint32_t(std::strlen(name)), 2), put(zip, 0, 2);
    zip.insert(zip.end(), name, name + std::strlen(name));
    zip.insert(zip.end(), packed.begin(), packed.end());
    return zip;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path data =
        std::filesystem::path(argc > 1 ? argv[1] : QUIB_TESTDATA_DIR) / "corpus" / "software";
    // The two tapes are joined so that eight whole banks can be filled from real game data.
    std::vector<uint8_t> game = readFile(data / "impossamal128-RC2.tap");
    const std::vector<uint8_t> more = readFile(data / "zxgimmick-es.tap");
    game.insert(game.end(), more.begin(), more.end());
    // Eight pages are needed: bank i is copied from offset i * kPageSize.
    if (game.size() < 8 * quib::kPageSize) {
        std::fprintf(stderr, "riff_bench: sample software not found under %s\n", data.c_str());
        return 1;
    }

    auto m = std::make_unique<quib::MachineState>();
    m->iZXModel = quib::Model128;
    quib::StartMachine(*m);
    for (int bank = 0; bank < 8; ++bank)
        std::memcpy(m->memory.store.page(bank), game.data() + bank * quib::kPageSize,
                    quib::kPageSize);
    const quib::Host host;
    quib::Settings settings;
    quib::DiskImageBuffer disk;
    bool diskLoaded = false;
    quib::FileDetails details{"Benchmark", "", "", "", "", ""};
    quib::RiffContext c{*m, host, settings, disk, diskLoaded, details, {}, {}};

    const auto dir = std::filesystem::temp_directory_path() / "quib-riff-bench";
    std::filesystem::create_directories(dir);
    const auto file = dir / "bench.zxs";
    std::printf("128K container, banks from real games (%s):\n", data.c_str());
    // Each level is written into the settings before its timings, so save and load use it.
    for (uint32_t level : {0u, 3u, 9u}) {
        settings.dwCompression = level;
        const double save = timeIt(20, [&] { quib::SaveRiff(c, file, 0); });
        // The size reported is that of the file left by the last timed save.
        const std::vector<uint8_t> bytes = readFile(file);
        const double load = timeIt(20, [&] {
            // Each load also reads the file back from disk, so that time is part of the figure.
            const std::vector<uint8_t> in = readFile(file);
            quib::LoadRiff(c, in);
        });
        std::printf("  level %u: %7zu bytes, save %.2f ms, load %.2f ms\n", level, bytes.size(),
                    save, load);
    }

    for (const char* name : {"zxgimmick-es.tap", "msnampac_a358e68.dsk"}) {
        const std::vector<uint8_t> zip = makeZip(name, readFile(data / name));
        const double open = timeIt(50, [&] {
            const quib::ZipEntryInfo info = quib::ZipProbe(host, zip);
            // The buffer has kBufferSlack bytes beyond the entry's size, but ZipExtract is handed
            // only the first uncompressedSize bytes as its span.
            std::vector<uint8_t> out(info.uncompressedSize + quib::kBufferSlack);
            quib::ZipExtract(host, settings, zip, std::span(out).first(info.uncompressedSize));
        });
        std::printf("ZIP open of %s (%zu bytes packed): %.2f ms\n", name, zip.size(), open);
    }
    // Removes the temporary folder and the container saved into it.
    std::filesystem::remove_all(dir);
    return 0;
}
