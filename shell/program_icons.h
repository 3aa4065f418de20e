#pragma once
// The program's icon and the six model icons, drawn here at every size a
// screen may ask for, so they stay sharp on high-density displays. The
// installed icons are drawn by the same code (tools/icon_pngs).
#include <QIcon>
#include <QImage>

#include "machine/models.h"

namespace quib {

QIcon ProgramIcon();
// The program's icon at `size` x `size` pixels; needs no application object.
QImage ProgramIconImage(int size);
// The 128 icon stands for the Pentagon too.
QIcon ModelIcon(MachineModel model);

} // namespace quib
