#include "machine/models.h"

#include <algorithm>

namespace quib {

namespace {

constexpr ModelInfo kModels[] = {
    {Model48K, "ZX Spectrum 48K", TimingClass::Spectrum48, {{11, "ROM0480"}}},
    {ModelPlus, "ZX Spectrum +", TimingClass::Spectrum48, {{11, "ROM0480"}}},
    {Model128, "ZX Spectrum 128", TimingClass::Spectrum128, {{8, "ROM1280"}, {11, "ROM1281"}}},
    {ModelPentagon,
     "ZX Spectrum 128 (Pentagon Hardware)",
     TimingClass::Pentagon,
     {{8, "ROM1280"}, {11, "ROM1281"}}},
    {ModelPlus2, "ZX Spectrum +2", TimingClass::Spectrum128, {{8, "ROMP2_0"}, {11, "ROMP2_1"}}},
    {ModelPlus2A,
     "ZX Spectrum +2A",
     TimingClass::SpectrumPlus3,
     {{8, "ROMP3_0"}, {9, "ROMP3_1"}, {10, "ROMP3_2"}, {11, "ROMP3_3"}}},
    {ModelPlus3,
     "ZX Spectrum +3",
     TimingClass::SpectrumPlus3,
     {{8, "ROMP3_0"}, {9, "ROMP3_1"}, {10, "ROMP3_2"}, {11, "ROMP3_3"}}},
};

// Where the published timings stop. The ULA machines fetch a screen byte
// 2 T-states after it starts to show (48K: display 14336, fetch 14338) and
// latch the border 2 T-states after the fetch of the same position (48K
// 14340, 128 14366, each counted at the OUT's T2). The +2A/+3 border and the
// Pentagon's paper position are not documented; they follow the same pattern
// from the gate array's measured fetch (14367) and from the Pentagon's first
// displayed byte in common use (17988, 68 T-states into line 80).
constexpr uint32_t kFetchToBorderLatch = 2;
constexpr uint32_t kDisplayToFetch = 2;
constexpr uint32_t kPentagonFirstDisplayedT = 17988;

// The ULA events a late machine has one T-state later, counted from the
// interrupt.
void MakeLate(FrameTiming& t) {
    ++t.firstContendedT;
    ++t.firstFetchT;
    ++t.pictureFetchT;
    ++t.borderLatchT;
}

} // namespace

std::vector<std::string_view> RomImageNames() {
    std::vector<std::string_view> names;
    for (const ModelInfo& info : kModels) {
        for (const RomPageImage& rom : info.roms) {
            if (rom.image && std::find(names.begin(), names.end(), rom.image) == names.end())
                names.emplace_back(rom.image);
        }
    }
    return names;
}

const ModelInfo* FindModel(MachineModel model) {
    for (const ModelInfo& info : kModels)
        if (info.code == model) return &info;
    return nullptr;
}

bool IsKnownModel(MachineModel model) {
    return FindModel(model) != nullptr;
}

const char* ModelName(MachineModel model) {
    const ModelInfo* info = FindModel(model);
    return info ? info->name : "";
}

FrameTiming TimingFor(TimingClass timing, bool late) {
    FrameTiming t;
    switch (timing) {
    case TimingClass::Spectrum48:
        t.frameLength = 69888, t.lineLength = 224;
        t.firstLineEvent = 14392, t.lastLineEvent = 57400;
        t.intLength = 32;
        t.linePhaseA = 32, t.linePhaseB = 24, t.linePhaseC = 40;
        t.firstContendedT = 14335, t.groupDelays = {6, 5, 4, 3, 2, 1, 0, 0};
        t.firstFetchT = t.pictureFetchT = 14338;
        t.contendedBanks = 1 << 5, t.ulaWatchesBus = true;
        t.borderLatchT = t.pictureFetchT + kFetchToBorderLatch, t.borderStepT = 4;
        if (late) MakeLate(t);
        break;
    case TimingClass::Spectrum128:
    case TimingClass::SpectrumPlus3:
        t.frameLength = 70908, t.lineLength = 228;
        t.cpuClock = 3546900;
        t.firstLineEvent = 14420, t.lastLineEvent = 58196;
        t.intLength = 36;
        t.linePhaseA = 32, t.linePhaseB = 24, t.linePhaseC = 44;
        if (timing == TimingClass::Spectrum128) {
            // The 128's ULA reads the screen 26 T-states later than the 48K's.
            // A fault in the 128's bank decoding contends the odd banks.
            t.firstContendedT = 14361, t.groupDelays = {6, 5, 4, 3, 2, 1, 0, 0};
            t.firstFetchT = t.pictureFetchT = 14364;
            t.contendedBanks = 0xAA, t.ulaWatchesBus = true;
        } else {
            // The gate array lets an access through at T-state 1 of a group only.
            t.firstContendedT = 14365, t.groupDelays = {1, 0, 7, 6, 5, 4, 3, 2};
            t.firstFetchT = t.pictureFetchT = 14367;
            t.contendedBanks = 0xF0, t.ulaWatchesBus = false;
        }
        t.borderLatchT = t.pictureFetchT + kFetchToBorderLatch, t.borderStepT = 4;
        // The gate array has no late variant.
        if (late && timing == TimingClass::Spectrum128) MakeLate(t);
        break;
    case TimingClass::Pentagon:
        t.frameLength = 71680, t.lineLength = 224;
        t.firstLineEvent = 18084, t.lastLineEvent = 61092;
        t.intLength = 36;
        t.linePhaseA = 36, t.linePhaseB = 28, t.linePhaseC = 32;
        t.firstContendedT = 0, t.groupDelays = {};
        t.firstFetchT = 0; // no contention, and nothing known of its idle bus
        t.contendedBanks = 0, t.ulaWatchesBus = false;
        t.pictureFetchT = kPentagonFirstDisplayedT + kDisplayToFetch;
        // Its border is not quantised: it changes every T-state (2 pixels).
        t.borderLatchT = t.pictureFetchT + kFetchToBorderLatch, t.borderStepT = 1;
        break;
    }
    return t;
}

} // namespace quib
