// Whatever an archive holds, the probe and the extraction read only the
// archive and write only the destination; the same bytes taken as a
// compression record inflate only into theirs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static quib::Settings settings;
    const quib::Host host; // notices count as read
    const std::span<const uint8_t> archive(data, size);

    // The open walks the entries until one has a kind it opens.
    quib::ZipEntryInfo info = quib::ZipProbe(host, archive);
    for (unsigned entries = 0; info.found && entries < 16; ++entries) {
        if (info.name.size() > 3 * quib::kZipNameLimit) __builtin_trap();
        if (info.offset >= size) __builtin_trap();
        // The open sizes the destination from the header, bounded by what
        // the archive can hold.
        const size_t n =
            size_t(std::min<uint64_t>(info.uncompressedSize, quib::InflateLimit(size)));
        std::vector<uint8_t> out(n);
        quib::ZipExtract(host, settings, archive, info, out);
        const quib::ZipEntryInfo next = quib::ZipNextEntry(archive, info);
        if (next.found && next.offset <= info.offset) __builtin_trap(); // the walk moves on
        info = next;
    }
    std::vector<uint8_t> record(size & 0xFFFF);
    quib::InflateRecord(host, archive, record);
    return 0;
}
