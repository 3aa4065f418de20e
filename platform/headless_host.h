#pragma once
// The Host services without a desktop: notices to a text stream, the
// settings in a registry file, and the headless display, sound and input.
// quibrun and the tests run the engine on it; the desktop program keeps it
// for the settings and the clock.
#include <filesystem>
#include <iostream>

#include "host/host.h"
#include "platform/headless_display.h"
#include "platform/headless_input.h"
#include "platform/headless_sound.h"
#include "platform/registry_file.h"

namespace quib {

// The services for the runner and the tests: notices go to a text stream and
// count as closed with OK; settings live in a registry file.
struct HeadlessHost {
    // Reads the settings file; an empty path keeps the settings in memory only.
    explicit HeadlessHost(std::filesystem::path settingsFile = SettingsFilePath());
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // The services, bound to this object.
    Host host();

    std::ostream* noticeStream = &std::cerr;
    unsigned noticesShown = 0;
    std::filesystem::path settingsFile;
    RegistryFile settings;
    bool settingsReadOnly = false; // the file exists but could not be read: leave it alone
    bool settingsChanged = false;  // values written since the file was last saved
    HeadlessSound sound;
    HeadlessInput input; // with the system clock
    HeadlessDisplay display;
};

} // namespace quib
