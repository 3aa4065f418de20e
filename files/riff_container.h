#pragma once
// The program's own file: a RIFF form of type "SNAP" holding the machine
// state of any model, optionally the tape and the disk in use, and six
// descriptive texts. Written as ".zxs", ".zxt" or ".zxd"; what is inside
// decides how it opens.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/file_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "machine/machine_state.h"
#include "tape/tape_image.h"

namespace quib {

// What a load or save works on. The file commands own the disk buffer, its
// flag and the details; the tape travels in the machine's deck.
struct RiffContext {
    MachineState& m;
    const Host& host;
    Settings& settings;
    DiskImageBuffer& diskImage;
    bool& diskLoaded;
    FileDetails& details;
    // Media found without machine state start as an opened tape or disk does.
    std::function<void(bool useConfiguredModel)> autoLoadTape;
    std::function<void()> autoBootDisk;
};

// The container as SaveRiff writes it, with the ModifierKeys the user held
// for the save: Shift leaves the machine state out, Ctrl (without Shift)
// attaches tape and disk even when bAttachTapes is off. Nothing when
// compression failed.
std::optional<std::vector<uint8_t>> BuildRiff(const RiffContext& c, uint32_t modifiers);

// Writes the container to `fileName` through a temporary file beside it, so
// that a failed save leaves the old file whole. False when the file could
// not be written.
bool SaveRiff(const RiffContext& c, const std::filesystem::path& fileName, uint32_t modifiers);

// Opens a container held in memory (a file's bytes or a ZIP entry). False,
// without a notice of its own, when `source` is not a RIFF form of type
// "SNAP"; false after the version, model, hardware and compression notices
// when "fmtz" asks for what this program cannot give (the machine is then
// reset to the configured model). Sets tapeLoaded and diskLoaded.
bool LoadRiff(RiffContext& c, std::span<const uint8_t> source);

} // namespace quib
