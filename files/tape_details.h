#pragma once
// The descriptive texts of the current file (FileDetails) taken from what a
// tape says about itself: the title and the key and value pairs of a PZX
// header, shown and edited in Properties and saved with the container.
#include "files/file_state.h"
#include "tape/pzx.h"

namespace quib {

// Title -> name; Publisher (else Author) -> copyright; Year -> creation
// date; Type -> genre; Comment lines and every other pair ("Key: value")
// -> comments.
FileDetails DetailsOfPzx(const PzxInfo& info);

} // namespace quib
