/*
 * Parses the Poke dialog's texts and keeps its list, with no widgets involved. ReadPokeNumber does
 * the shared parsing, PokeAddress and PokeValue check its result against the address and byte
 * ranges, AddPoke keeps at most one entry per address, and WritePokes writes the list into memory.
 */
#include "shell/dialogs/poke_list.h"

#include "machine/machine_state.h"

namespace quib {

std::optional<uint32_t> ReadPokeNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // Leading blanks are skipped; a minus sign rejects the text, and a plus sign is dropped.
    if (i < text.size() && text[i] == '-') return std::nullopt;
    if (i < text.size() && text[i] == '+') ++i;
    uint64_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + uint64_t(text[i] - '0');
        // The 64-bit sum is checked after each digit, so a long run of digits is refused before it
        // can wrap.
        if (n > 0xFFFFFFFFu) return std::nullopt;
    }
    // Parsing stops at the first non-digit, and the rest is ignored: "  +42kb" gives 42, and an
    // empty text gives 0.
    return uint32_t(n);
}

std::optional<uint16_t> PokeAddress(std::string_view text) {
    const auto n = ReadPokeNumber(text);
    // An empty text reads as 0 and is refused here as below the RAM, while PokeValue accepts it as
    // 0.
    if (!n || *n < kFirstRamAddress || *n > 65535) return std::nullopt;
    return uint16_t(*n);
}

std::optional<uint8_t> PokeValue(std::string_view text) {
    const auto n = ReadPokeNumber(text);
    if (!n || *n > 255) return std::nullopt;
    return uint8_t(*n);
}

int AddPoke(std::vector<Poke>& pokes, Poke poke) {
    for (size_t i = 0; i < pokes.size(); ++i) {
        if (pokes[i].address == poke.address) {
            pokes[i].value = poke.value;
            return int(i);
        }
    }
    // The full check comes after the search, so a listed address can still take a new value when
    // the list holds kMaxPokes.
    if (pokes.size() >= kMaxPokes) return -1;
    pokes.push_back(poke);
    return int(pokes.size() - 1);
}

void WritePokes(MachineState& m, const std::vector<Poke>& pokes) {
    for (const Poke& p : pokes) m.memory.map.writeByte(p.address, p.value);
}

} // namespace quib
