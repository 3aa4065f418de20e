#pragma once
#include <cstdint>
#include <string_view>

#include "host/registry_value.h"

namespace quib {

// Flags of a notice.
enum NoticeFlags : uint32_t {
    NoticeOfferDontShowAgain = 1, // enable the "Do not display this message again" check box
};

// What the engine needs from the world outside it, set up once by the program:
// the Qt/SDL backends for the desktop program, headless ones for the runner and
// the tests. Every service receives `context`. A service left null does nothing:
// a notice counts as read and closed with OK, a stored value as missing.
// New services are appended as further members.
struct Host {
    void* context = nullptr;

    // Shows `text` in a modal box titled `caption`. Returns true when the user
    // closed it with "Do not display this message again" ticked.
    bool (*showNotice)(void* context, std::string_view caption, std::string_view text,
                       uint32_t flags) = nullptr;

    // Settings store, addressed like the registry: a key path such as
    // "Software\\Tarvo\\quib\\1.03" and a value name. Reading gives the value's
    // type and every byte of it; false when the key or value is missing.
    bool (*readRegistryValue)(void* context, std::string_view key, std::string_view name,
                              RegistryValue& value) = nullptr;
    // Creates the key when missing. False when the value could not be stored.
    bool (*writeRegistryValue)(void* context, std::string_view key, std::string_view name,
                               const RegistryValue& value) = nullptr;
    // Makes the values written so far permanent. False when that failed.
    bool (*flushRegistry)(void* context) = nullptr;
};

} // namespace quib
