// Any bytes as a settings file: parsing must not fail, what is read must be
// found again, and formatting what was read must be stable.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quib;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    RegistryFile file = ParseRegistryFile(text);
    const std::string once = FormatRegistryFile(file);
    if (FormatRegistryFile(ParseRegistryFile(once)) != once) std::abort();

    // Every value in force reads back unchanged after a rewrite.
    const RegistryFile again = ParseRegistryFile(once);
    for (const RegistrySection& section : file.sections) {
        if (!section.valid) continue;
        for (const RegistryItem& item : section.items) {
            if (item.raw) continue;
            const RegistryValue* mine = FindRegistryValue(file, section.path, item.name);
            const RegistryValue* theirs = FindRegistryValue(again, section.path, item.name);
            if (!mine || !theirs || mine->type != theirs->type || mine->data != theirs->data) {
                std::abort();
            }
        }
    }

    // Adding a value keeps the text readable and the value findable.
    const RegistryValue added{RegBinary, {1, 2, 3, 4}};
    if (SetRegistryValue(file, "Software\\Tarvo\\quib\\1.03", "iZXModel", added)) {
        const RegistryFile back = ParseRegistryFile(FormatRegistryFile(file));
        const RegistryValue* v = FindRegistryValue(back, "Software\\Tarvo\\quib\\1.03", "iZXModel");
        if (!v || v->data != added.data) std::abort();
    }
    return 0;
}
