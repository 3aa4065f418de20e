#pragma once
// The program's icon and the six model icons, drawn here at every size a
// screen may ask for, so they stay sharp on high-density displays.
#include <QIcon>

#include "machine/models.h"

namespace quib {

QIcon ProgramIcon();
// The 128 icon stands for the Pentagon too.
QIcon ModelIcon(MachineModel model);

} // namespace quib
