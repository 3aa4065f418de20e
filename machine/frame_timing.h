#pragma once
// Per-model frame geometry and the ULA's timing inside it, in T-states from
// the first T-state of the frame interrupt. The machine reset takes the
// model's values (TimingFor); the contention table, the page map's contended
// flags and the idle bus are built from them.
#include <array>
#include <cstdint>

namespace quib {

struct FrameTiming {
    uint32_t frameLength = 69888;
    uint32_t cpuClock = 3500000; // T-states a second; the AY runs at half of it
    uint32_t lineLength = 224;
    uint32_t firstLineEvent = 14392;
    uint32_t lastLineEvent = 57400;
    uint32_t intLength = 32; // how long the ULA holds INT low at the start of a frame
    // T-states of a scan line outside its 128-T-state display period; the
    // border drawing needs only their sum (lineLength - 128).
    uint32_t linePhaseA = 32, linePhaseB = 24, linePhaseC = 40;

    // The ULA reads the screen in 192 lines of 16 groups of 8 T-states. A
    // memory access to a contended bank that starts at T-state j of a group
    // waits groupDelays[j]; the groups of line 0 start at firstContendedT.
    uint32_t firstContendedT = 14335;
    std::array<uint8_t, 8> groupDelays{6, 5, 4, 3, 2, 1, 0, 0};
    // When the bus first carries a screen byte (the bitmap byte at 0x4000);
    // 0 when no screen byte is ever seen on the idle bus.
    uint32_t firstFetchT = 14338;
    // The picture: the bitmap byte of column 0 on pixel line 0 is fetched at
    // pictureFetchT; each line is lineLength later, and each pair of columns
    // 8 T-states later as bitmap, attribute, next bitmap, next attribute.
    uint32_t pictureFetchT = 14338;
    // The border is latched every borderStepT T-states; the chunk at the top
    // left corner of the paper shows the colour of the last OUT that reached
    // the port at or before borderLatchT.
    uint32_t borderLatchT = 14340;
    uint32_t borderStepT = 4;
    uint8_t contendedBanks = 1 << 5; // bit n: RAM bank n is contended
    // The Sinclair ULA decides from the address on the bus: every T-state
    // that carries a contended address waits, internal cycles and I/O cycles
    // too, and so does an I/O cycle to its own port. The +2A/+3 gate array
    // delays memory requests only (and the Pentagon delays nothing).
    bool ulaWatchesBus = true;
};

// A processor write reaches memory in T2 of its 3-T-state cycle, and an OUT
// reaches its port in T2 of its 4-T-state I/O cycle (after any wait): how
// many T-states before the cycle's end that is.
constexpr uint32_t kMemoryWriteBeforeEnd = 2;
constexpr uint32_t kPortWriteBeforeEnd = 3;

// One contention delay per T-state of the frame (room for the longest frame
// plus the overshoot of its last instruction).
constexpr uint32_t kContentionTableSize = 75776;
using ContentionTable = std::array<uint8_t, kContentionTableSize>;

} // namespace quib
