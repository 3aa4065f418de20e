#pragma once
// Memory: the twelve 16 KB pages (RAM banks 0-7, ROM pages 8-11) and the
// four-slot page map through which the processor, the traps and the file
// loaders reach them. Part of the machine record; MapPage is the only way
// the map changes.
#include <array>
#include <cstdint>

namespace quib {

constexpr uint32_t kPageSize = 16384;
constexpr int kPageCount = 12; // RAM banks 0-7, ROM pages 8-11
constexpr int kFirstRomPage = 8;
constexpr int kBasicRomPage = 11;

// Twelve 16 KB pages: page n at offset n x 16384.
struct PageStore {
    std::array<uint8_t, kPageCount * kPageSize> bytes{};
    uint8_t* page(int n) { return bytes.data() + n * kPageSize; }
    const uint8_t* page(int n) const { return bytes.data() + n * kPageSize; }
};

// Where each 16 KB slot of the Z80 address space reads and writes, and whether
// it is contended. Writes to a ROM page in slot 0 land in the ROM sink.
// Opcode fetches (M1 cycles) have a map of their own: it is the read map,
// except that the BASIC ROM in slot 0 may be seen with the tape traps in it.
struct PageMap {
    uint8_t* read[4] = {};
    uint8_t* write[4] = {};
    const uint8_t* fetch[4] = {};
    uint8_t contended[4] = {};
    uint8_t page[4] = {}; // page number mapped in each slot

    uint8_t readByte(uint16_t a) const { return read[a >> 14][a & 0x3FFF]; }
    uint8_t fetchByte(uint16_t a) const { return fetch[a >> 14][a & 0x3FFF]; }
    void writeByte(uint16_t a, uint8_t v) const { write[a >> 14][a & 0x3FFF] = v; }
    bool isContended(uint16_t a) const { return contended[a >> 14] != 0; }
};

struct Memory {
    PageStore store;
    std::array<uint8_t, kPageSize> romSink{}; // absorbs writes to ROM; never read
    // The BASIC ROM as opcode fetches see it while `fetchTrappedRom` is set:
    // data reads keep the ROM's own bytes, so a program that checksums the
    // ROM still knows it. Only slot 0 shows it, where the program cannot
    // write the ROM; whoever replaces the ROM image makes the copy again
    // (SetRomTraps).
    std::array<uint8_t, kPageSize> trappedRom{};
    bool fetchTrappedRom = false;
    uint8_t contendedBanks = 0; // bit n: RAM bank n is contended (SetContendedBanks)
    PageMap map;
};

// Maps page 0-11 into slot 0-3; anything out of range changes nothing.
void MapPage(Memory& mem, unsigned slot, unsigned page);

// Sets which RAM banks the model contends, for the slots mapped now and for
// later mappings.
void SetContendedBanks(Memory& mem, uint8_t banks);

// Switches opcode fetches from the BASIC ROM to `trappedRom` or back,
// for the slot that holds it now and for later mappings.
void FetchTrappedRom(Memory& mem, bool on);

} // namespace quib
