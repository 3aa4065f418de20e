#pragma once
// The pictures of the dialogs, drawn at whatever size is asked so they stay
// sharp at any scale: the program icon, the model icons, the Options page
// icons, the tip bulb and the About box's small marks.
#include <QIcon>

#include "machine/models.h"

namespace quib {

QIcon ProgramIcon();
// The model's small picture; the Pentagon shares the 128's.
QIcon ModelIcon(MachineModel model);

enum class PagePicture { General, File, Hardware, Z80, Display, Sound, Keyboard, Joystick };
QIcon OptionsPageIcon(PagePicture page);

QIcon TipBulbIcon();
QIcon RomChipIcon();   // beside the ROM credits
QIcon TrademarkIcon(); // beside the trademark credits
QIcon HelpBookIcon();  // the licence button

} // namespace quib
