#pragma once
// The machine record: everything one emulated Spectrum is, in one plain
// struct (processor, pages and maps, port latches, timing, keyboard, sound,
// disk, tape, video state). Every engine operation is a plain function that
// takes it; the program owns one, tests make as many as they like. The state
// types of the other folders (core/z80_state.h, tape/tape_state.h, ...) are
// gathered here, and those folders include this header and nothing else of
// machine/. Changed only by the emulation thread inside a frame or by a
// thread holding the emulation lock (run/emulation_thread.h).
#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "core/z80_state.h"
#include "disk/disk_state.h"
#include "input/keyboard_matrix.h"
#include "input/shared_byte.h"
#include "machine/frame_timing.h"
#include "machine/models.h"
#include "machine/page_store.h"
#include "machine/rom_images.h"
#include "sound/sound_state.h"
#include "tape/slt_levels.h"
#include "tape/tape_state.h"
#include "video/screen_snapshot.h"
#include "video/video_state.h"

namespace quib {

struct MachineState;
struct HandlerSet;
struct RzxPlayer;
struct RzxRecorder;
struct BusWatch;

// How the core reaches the rest of the machine. A missing port reader gives
// the idle bus (0xFF); a missing writer or trap service does nothing.
struct CoreHooks {
    uint8_t (*portRead)(MachineState&, uint16_t port) = nullptr;
    void (*portWrite)(MachineState&, uint16_t port, uint8_t value) = nullptr;
    void (*trapService)(MachineState&, uint8_t code) = nullptr;
    void* user = nullptr; // owner's context (tools and tests)
};

// The +3 floppy controller, reached through ports 0x2FFD and 0x3FFD. Until a
// controller is attached, reads give 0xFF and writes vanish.
struct DiskControllerHooks {
    uint8_t (*readStatus)(MachineState&) = nullptr;
    uint8_t (*readData)(MachineState&) = nullptr;
    void (*writeData)(MachineState&, uint8_t value) = nullptr;
    void (*drivesChanged)(MachineState&) = nullptr; // told at every machine reset
    void (*frameEnd)(MachineState&) = nullptr;      // the frame's T-states are spent
    void* user = nullptr;
};

// Event bookkeeping of the current frame.
struct FrameEvents {
    uint8_t intPending = 0; // INT pulse of this frame not yet taken or expired
};

// The values last written to the paging and sound ports.
struct PortLatches {
    uint8_t ula = 0;         // bits 0-2 border, bit 3 MIC, bit 4 EAR / beeper
    uint8_t paging128 = 0;   // 0x7FFD: bank in slot 3, shadow screen, ROM select, lock
    uint8_t pagingPlus3 = 0; // 0x1FFD: special mode, configuration / ROM high bit, motor
    uint8_t aySelect = 0;    // low 4 bits select the AY register
    std::array<uint8_t, 16> ay{};
};

// The +2A/+3 gate array's data bus keeps the last byte it carried: a screen
// byte it fetched, or a byte the processor read or wrote in a contended bank.
// The processor's side is kept as where and when; the screen side follows
// from the timing (GateArrayBusRead).
struct GateArrayLatch {
    static constexpr int32_t kLongAgo = INT32_MIN / 2;
    uint32_t offset = 0;     // page-store offset of the last contended access
    int32_t time = kLongAgo; // its T-state in this frame; negative in an earlier one
};

constexpr uint32_t kNormalScreenOffset = 5 * kPageSize; // page 5
constexpr uint32_t kShadowScreenOffset = 7 * kPageSize; // page 7

// Every field of the machine. MachineState below is this record with the
// implicit copies forbidden; CloneMachine is the one deliberate copy.
struct MachineRecord {
    Z80State cpu;
    Memory memory;
    FrameTiming timing;
    FrameEvents events;
    ContentionTable contention{};
    CoreHooks hooks;
    const HandlerSet* dispatchTables = nullptr; // the selected handler set; plain until chosen

    MachineModel model = ModelPlus2;    // the live model
    MachineModel iZXModel = ModelPlus2; // the configured default model
    RomSet roms; // the images LoadRoms takes: built in, unless the program found others
    PortLatches ports;
    GateArrayLatch gateArrayLatch;
    KeyboardMatrix keyboard;
    SharedByte kempstonByte;                     // joystick bits, set = pressed
    uint32_t screenOffset = kNormalScreenOffset; // displayed screen inside the page store
    ScreenSnapshot snapshot;
    DiskControllerHooks disk;
    SltLevelTable sltLevels; // of the SLT snapshot opened last, for the level-load trap
    SoundState sound;
    DiskState diskState;          // +3 drives and floppy controller, behind the `disk` hooks
    TapeState tape;               // the TAP and TZX tapes, the signal player, the trap settings
    VideoState video;             // border changes, FLASH and frame skip, the rendered frames
    BusWatch* busWatch = nullptr; // a debugger's watch (core/bus_watch.h); null runs at full speed

    // Switches fed from the settings.
    bool bWindowBorder = false; // the window shows the timed border too
    bool bHighVideo = true;  // the picture as the beam fetches it; off: the screen at the frame end
    bool bHighColor = false; // one attribute row per pixel line
    bool bSlowMemory = false;  // memory contention
    bool bMatrixEffect = true; // keys held together bridge half-rows
    bool bLateTiming = false;  // the ULA one T-state later (SetLateTiming)

    // Input recordings (files/rzx_player.h, files/rzx_recorder.h): the
    // recording whose frames this machine plays, or the one it records into.
    std::shared_ptr<RzxPlayer> rzxPlayer;
    std::shared_ptr<RzxRecorder> rzxRecorder;
    // Moves on at every change no running of the machine makes: reset,
    // snapshot, model change, poke. A recording starts a new snapshot then.
    uint32_t machineChanges = 0;

    const uint8_t* displayedScreen() const { return memory.store.bytes.data() + screenOffset; }
    uint8_t* displayedScreen() { return memory.store.bytes.data() + screenOffset; }
};

// The machine. Its page maps point into its own pages, so a plain copy would
// read and write the original's memory: copies and moves are forbidden, and
// CloneMachine makes a copy that maps its own pages.
struct MachineState : MachineRecord {
    MachineState() = default;
    MachineState(const MachineState&) = delete;
    MachineState& operator=(const MachineState&) = delete;
};

static_assert(!std::is_copy_constructible_v<MachineState>);
static_assert(!std::is_copy_assignable_v<MachineState>);
static_assert(!std::is_move_constructible_v<MachineState>);
static_assert(!std::is_move_assignable_v<MachineState>);

// The border colour from the last ULA write.
inline uint8_t BorderColour(const MachineState& m) {
    return m.ports.ula & 7;
}

// Makes `to` a copy of `from` whose page maps point into `to`'s own pages.
// Hooks, handler set and attached disk images are shared, as they were;
// `to` keeps its own debugger watch.
void CloneMachine(MachineState& to, const MachineState& from);

} // namespace quib
