/*
 * Copies an SCR file's 6912 bytes onto whichever screen is displayed and reads them back out. The
 * file's size is the only check that decides whether it is accepted.
 */
#include "files/scr.h"

#include "files/file_bytes.h"

namespace quib {

bool LoadScr(MachineState& m, std::span<const uint8_t> file) {
    if (file.size() != kScreenBytes) return false;
    FileBytes(file).copy(0, m.displayedScreen(), kScreenBytes);
    return true;
}

std::vector<uint8_t> BuildScr(const MachineState& m) {
    const uint8_t* screen = m.displayedScreen();
    return std::vector<uint8_t>(screen, screen + kScreenBytes);
}

} // namespace quib
