#pragma once
// The rules of the Poke Memory dialog, free of widgets: the list of pokes,
// what the address and value texts accept, and the address arrows' step,
// which grows to 100 once an arrow has been held for two seconds.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quib {

struct MachineState;

inline constexpr size_t kMaxPokes = 20;

struct Poke {
    uint16_t address;
    uint8_t value;
};

// A text as the dialog reads it: its leading decimal digits (none counts as
// 0); nothing for a negative number or one too large to hold.
std::optional<uint32_t> ReadPokeNumber(std::string_view text);

// The first address a poke may write: the RAM's.
inline constexpr uint32_t kFirstRamAddress = 16384;

// The address text must give 16384-65535, the value text 0-255.
std::optional<uint16_t> PokeAddress(std::string_view text);
std::optional<uint8_t> PokeValue(std::string_view text);

// Adds a poke, or gives an address already listed its new value. Returns
// the row, or -1 when the list is full.
int AddPoke(std::vector<Poke>& pokes, Poke poke);

// Writes the pokes, in list order, through the write map.
void WritePokes(MachineState& m, const std::vector<Poke>& pokes);

} // namespace quib
