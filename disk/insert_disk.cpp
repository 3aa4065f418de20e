#include "disk/insert_disk.h"

#include <string>

#include "disk/disk_state.h"

namespace quib {

bool InsertDisk(MachineState& m, const Host& host, unsigned drive) {
    if (m.model != ModelPlus3 || drive >= kDriveCount) return false;
    if (drive == 1 && !m.diskState.bTwoDrives) return false;
    std::string fileName;
    // Asked first, so that a cancelled choice keeps the disk that is in.
    if (!host.chooseFileToOpen ||
        !host.chooseFileToOpen(host.context, kDiskImageFilter, kDiskImagePattern, fileName))
        return false;
    return AttachImageFile(m.diskState, drive, fileName);
}

} // namespace quib
