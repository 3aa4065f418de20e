#pragma once
// The seven Spectrum models and what each one is made of.
#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/frame_timing.h"

namespace quib {

// A model code. Features are decided by numeric comparisons (below 48, below
// 80, below 96), so the order of the codes carries meaning.
using MachineModel = int32_t;

constexpr MachineModel Model48K = 16;
constexpr MachineModel ModelPlus = 32;
constexpr MachineModel Model128 = 48;
constexpr MachineModel ModelPentagon = 49;
constexpr MachineModel ModelPlus2 = 64;
constexpr MachineModel ModelPlus2A = 80;
constexpr MachineModel ModelPlus3 = 96;

// The 128 and the +2A/+3 share their frame geometry; the +2A/+3 gate array
// contends other banks, at other times, and only memory requests.
enum class TimingClass { Spectrum48, Spectrum128, SpectrumPlus3, Pentagon };

// Which image goes into which ROM page.
struct RomPageImage {
    int page;
    const char* image; // resource name; the override file is this plus ".BIN"
};

struct ModelInfo {
    MachineModel code;
    const char* name; // as shown to the user
    TimingClass timing;
    RomPageImage roms[4]; // in page order; unused entries have a null image
};

// The model's description, or null for a code outside the table.
const ModelInfo* FindModel(MachineModel model);

bool IsKnownModel(MachineModel model);

// The name shown to the user, or "" for an unknown code.
const char* ModelName(MachineModel model);

// The class's timing; `late` moves the ULA's events (contention, idle bus,
// screen fetches, border) of the 48K and 128 classes one T-state later
// relative to the interrupt, as on late machines. The +2A/+3 and the
// Pentagon have a single timing.
FrameTiming TimingFor(TimingClass timing, bool late = false);

// The resource names of every model's ROM images, each once.
std::vector<std::string_view> RomImageNames();

} // namespace quib
