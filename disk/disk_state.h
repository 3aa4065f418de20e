#pragma once
// Everything of the +3's disk system that belongs to one machine.
#include <array>

#include "disk/disk_image.h"
#include "disk/fdc.h"

namespace quib {

struct DiskState {
    std::array<DiskImage, kDriveCount> drive;
    FdcState fdc;
    bool bTwoDrives = false; // a drive B is fitted (fed from the settings)
};

} // namespace quib
