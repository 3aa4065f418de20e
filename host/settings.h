#pragma once
// Settings: every persistent option as one record, each field named after
// its stored value, loaded once at start and saved once at exit through the
// Host's settings store (platform/registry_file.h on Linux). The fields the
// machine reads itself are copied into it (run/standard_frame_steps.h);
// settings.cpp holds the one table of stored names that load and save walk.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/host.h"

namespace quib {

// Where the settings live in the store.
inline constexpr std::string_view kSettingsKey = "Software\\Tarvo\\quib\\1.03";
inline constexpr std::string_view kRecentFilesKey = "Software\\Tarvo\\quib\\1.03\\FileMRU";

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const Rect&) const = default;
};

// Every persistent option; each field is stored under its own name. The 32-bit
// fields are atomic because the emulation thread reads them while the user
// interface changes them, without the machine lock.
// Prefixes: b switch (0 off), i choice or number, dw unsigned number, l signed level.
struct Settings {
    std::atomic<int32_t> iMLTB{0}; // multitasking mode 0-3
    std::atomic<int32_t> bAlternateDialogs{0};
    std::atomic<int32_t> bCenterDialogs{1};
    std::atomic<int32_t> bSaveSettings{1};
    std::atomic<uint32_t> dwCompression{3}; // RIFF compression level 0-9
    std::atomic<int32_t> bBrowseTapes{1};
    std::atomic<int32_t> bAttachTapes{1};
    std::atomic<uint32_t> dwCycleMS{20}; // frame length in ms; 0 as fast as possible
    std::atomic<int32_t> iZXModel{64};   // MachineModel code of the default model
    std::atomic<uint32_t> dwTapeByteTicks{200};
    std::atomic<int32_t> bSlowMemory{0}; // memory contention
    std::atomic<uint32_t> dwDDrawFS{0};  // full-screen refresh rate; 0 the display's default
    std::atomic<int32_t> bDDrawVidBlt{0};
    std::atomic<int32_t> iFrameSkip{2}; // draw every n-th frame
    std::atomic<int32_t> bHighVideo{1};
    std::atomic<int32_t> bHighColor{0};
    std::atomic<int32_t> bWindowBorder{0}; // the window shows the border as well
    std::atomic<int32_t> bSound{1};
    std::atomic<int32_t> bLowPassFilter{0};
    std::atomic<int32_t> iAYStereo{0};     // AY channels: 0 mono, 1 ABC, 2 ACB
    std::atomic<int32_t> lVolume{0};       // hundredths of a decibel, -2500 to 0
    std::atomic<uint32_t> dwFrequency{50}; // sound playback speed, emulated frames per second
    std::atomic<int32_t> bBothSHIFTs{1};
    std::atomic<int32_t> iJoyKeyType{0};
    std::atomic<int32_t> bMatrixEffect{1};
    std::atomic<int32_t> bPCKeyboard{0}; // PC keys type the characters they show
    std::atomic<int32_t> bJoystick{0};
    std::atomic<int32_t> iJoyJoyType{0};
    std::atomic<int32_t> iJoyID{0};
    std::atomic<int32_t> bWarnOnUnsupportedOpen{1};
    std::atomic<int32_t> bWarnOnUnsupportedSave{1};
    std::atomic<int32_t> bWarnOnMinorVersion{1};
    std::atomic<int32_t> bWarnOnMultiFileZIPs{1};
    std::atomic<int32_t> bStatus{1};
    std::atomic<int32_t> bToolbar{1};
    std::atomic<int32_t> iNextTip{1}; // 0: no tips at start-up
    Rect rcClient{0, 0, 256, 192};    // only its size is used
    // Switches set by hand in the store; the program never changes or writes them.
    std::atomic<int32_t> bTwoDrives{0};
    std::atomic<int32_t> bPausedInfo{1};
    std::atomic<int32_t> bFDCSaveHack{0};
    std::atomic<int32_t> bScanLines{1};
    std::atomic<int32_t> bVBlankSync{0};
    std::atomic<int32_t> bModelX{0};
    // Beyond the original set.
    std::atomic<int32_t> bLateTiming{0}; // the 48K and 128 ULA one T-state late
    // Seconds of play the rewind can go back: 0 off, else 10-300.
    std::atomic<uint32_t> dwRewindSeconds{60};
};

inline constexpr int kRecentFileSlots = 4;
inline constexpr size_t kRecentPathLimit = 260; // bytes read per path, terminator included

// The files used most recently. Each path sits in a slot named "a" to "d";
// `order` lists the slot letters in use from the oldest to the newest. The
// slots in use are always the first order.size() letters.
struct RecentFiles {
    std::string order;
    std::array<std::string, kRecentFileSlots> slot;
};

// Fills both records from the store. Values the store does not have, or that
// do not fit their field, leave the field as it was.
void LoadSettings(Settings& settings, RecentFiles& recent, const Host& host);

// Writes the recent files and bSaveSettings always, everything else only when
// bSaveSettings is on, then flushes the store. Failures are not reported.
void SaveSettings(const Settings& settings, const RecentFiles& recent, const Host& host);

} // namespace quib
