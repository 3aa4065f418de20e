#pragma once
// Everything of the +3's disk system that belongs to one machine.
#include <array>
#include <cstdint>

#include "disk/disk_image.h"
#include "disk/fdc.h"

namespace quib {

struct DiskState {
    std::array<DiskImage, kDriveCount> drive;
    FdcState fdc;
    bool bTwoDrives = false; // a drive B is fitted (fed from the settings)
    bool motor = false;      // the drives' motor line, as the controller last saw it
    // T-states of the frames before the current one: the controller's clock
    // is this plus the frame's tstate.
    uint64_t clockBase = 0;
};

} // namespace quib
