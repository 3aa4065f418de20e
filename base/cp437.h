#pragma once
// Text in the PC's old OEM code page (437), as ZIP names and tape texts hold it.
#include <cstdint>
#include <string>

namespace quib {

// Appends the UTF-8 form of one code page 437 byte; bytes below 0x80 are ASCII.
void AppendCp437(std::string& out, uint8_t byte);

} // namespace quib
