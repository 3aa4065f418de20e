#pragma once
// The Insert Disk command of the +3's drives: the file filter the chooser
// offers and the call that asks the Host for an image and puts it in a drive.
// The shell's disk commands and quibrun call it; the controller reads the
// image at its next command.
#include "host/host.h"
#include "machine/machine_state.h"

namespace quib {

inline constexpr const char* kDiskImageFilter = "Disk Images (*.cpd;*.dsk;*.p3d)";
inline constexpr const char* kDiskImagePattern = "*.cpd;*.dsk;*.p3d";

// The user's Insert Disk command: asks the host for an image file and puts it
// in `drive` (0 = A, 1 = B), to be read at the controller's next command. Only
// a +3 has drives, and drive B only when bTwoDrives is on. A cancelled choice
// leaves the drive as it was. True when the chosen file went in.
bool InsertDisk(MachineState& m, const Host& host, unsigned drive);

} // namespace quib
