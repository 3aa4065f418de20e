/*
 * Formats the CPU and memory as text for the debugger: one register line built with snprintf, and
 * a hex-and-character dump read through the machine's memory map.
 */
#include "debug/register_line.h"

#include <cstdio>

namespace quib::debug {

std::string RegisterLine(const Z80State& c) {
    char b[160];
    // A goes in the high byte so AF prints in the chip's order; A=0x00 and F=0x44 print as 0044.
    const unsigned af = unsigned(c.A()) << 8 | c.F();
    std::snprintf(b, sizeof b,
                  "PC=%04X SP=%04X AF=%04X BC=%04X DE=%04X HL=%04X IX=%04X IY=%04X IR=%02X%02X "
                  "T=%u",
                  c.PC, c.SP, af, c.BC, c.DE, c.HL, c.IX, c.IY, c.I, c.R, c.tstate);
    return b;
}

std::string MemoryDump(const MachineState& m, uint16_t address, unsigned length) {
    std::string out;
    // Each row is 16 bytes. A short last row is padded with three spaces for each missing byte, so
    // its character column lines up with the rows above.
    for (unsigned row = 0; row < length; row += 16) {
        // The address is a uint16_t, so a dump running past 0xFFFF wraps around to 0x0000.
        const uint16_t at = uint16_t(address + row);
        char b[16];
        std::snprintf(b, sizeof b, "%04X ", at);
        std::string hex = b, text;
        for (unsigned i = 0; i < 16; ++i) {
            if (row + i >= length) {
                hex += "   ";
                continue;
            }
            const uint8_t v = m.memory.map.readByte(uint16_t(at + i));
            std::snprintf(b, sizeof b, " %02X", v);
            hex += b;
            // Only printable ASCII from 0x20 to 0x7E is shown as itself; every other byte prints
            // as '.'.
            text += (v >= 0x20 && v < 0x7F) ? char(v) : '.';
        }
        out += hex + "  " + text + "\n";
    }
    return out;
}

} // namespace quib::debug
