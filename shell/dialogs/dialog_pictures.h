#pragma once
// The pictures of the dialogs, drawn at whatever size is asked so they stay
// sharp at any scale: the Options page icons, the tip bulb and the About
// box's small marks. The program and model icons are in program_icons.h.
#include <QIcon>

#include "shell/program_icons.h"

namespace quib {

enum class PagePicture { General, File, Hardware, Z80, Display, Sound, Keyboard, Joystick };
QIcon OptionsPageIcon(PagePicture page);

QIcon TipBulbIcon();
QIcon RomChipIcon();   // beside the ROM credits
QIcon TrademarkIcon(); // beside the trademark credits
QIcon HelpBookIcon();  // the licence button

} // namespace quib
