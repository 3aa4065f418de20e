#pragma once
// The state of the typing sequencer (pc_typing.h): key events pass from the
// user-interface thread to the emulation thread through a one-way ring; the
// rest belongs to one thread each, as marked.
#include <array>
#include <atomic>
#include <cstdint>

#include "input/pc_characters.h"

namespace quib {

struct PcKeyEvent {
    uint8_t vk = 0;
    bool down = false;
    ZxStroke stroke; // what a key-down types
};

struct PcTypingState {
    // The ring: the user-interface thread writes events and then `written`,
    // the emulation thread reads them and then `read`.
    static constexpr uint32_t kRingSize = 128;
    std::array<PcKeyEvent, kRingSize> ring{};
    std::atomic<uint32_t> written{0};
    std::atomic<uint32_t> read{0};
    // Set when a key-up found the ring full: everything is let go instead.
    std::atomic<bool> releaseAll{false};

    // User-interface thread only: the PC keys whose press was sent.
    std::array<bool, 256> sentDown{};

    // Emulation thread only.
    struct Pending {
        uint8_t vk;
        bool released;   // the PC key is up already
        bool prefixDone; // its EXTEND MODE has been tapped
        ZxStroke stroke;
    };
    std::array<Pending, 32> pending{};
    uint8_t pendingCount = 0;

    ZxChord shown;          // the chord in the matrix now
    uint8_t shownVk = 0;    // the PC key holding it
    bool shownHeld = false; // its PC key is still down
    bool shownTap = false;  // a prefix, let go after the shortest hold
    uint8_t shownFrames = 0;

    // The keys the Spectrum's key scan still remembers, with the frames run
    // since each was last in the matrix.
    struct Remembered {
        ZxKey key;
        uint8_t absentFrames;
    };
    std::array<Remembered, 3> remembered{};
    uint8_t rememberedCount = 0;
};

} // namespace quib
