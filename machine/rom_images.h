#pragma once
// The ROM images a machine loads: those built into the program (generated
// from QUIB_ROM_DIR) and the replacements the program found outside it. The
// engine never searches for files itself: the program resolves a RomSet once
// when it starts (platform/rom_files.h) and hands it to the machine, whose
// LoadRoms takes each page from it.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace quib {

constexpr uint32_t kRomImageSize = 16384;

// The built-in image of that resource name (for example "ROM0480"), or null
// when the build had none.
const uint8_t* BuiltinRomImage(std::string_view name);

// Images that replace built-in ones, by resource name. Empty: every page
// comes from the built-in images.
struct RomSet {
    std::map<std::string, std::array<uint8_t, kRomImageSize>, std::less<>> replacements;

    // The replacement for `name`, else the built-in image, else null.
    const uint8_t* image(std::string_view name) const {
        const auto found = replacements.find(name);
        return found != replacements.end() ? found->second.data() : BuiltinRomImage(name);
    }
};

} // namespace quib
