#pragma once
// The small pictures of the tape browser, one per kind of file on a tape.
#include <cstdint>

#include <QIcon>
#include <QString>

namespace quib {

// The icon and the type text of a browser entry type (header types 0-3 and
// TapeEntryType); unknown types look like a data block.
QIcon TapeTypeIcon(uint8_t type);
QString TapeTypeText(uint8_t type);

} // namespace quib
