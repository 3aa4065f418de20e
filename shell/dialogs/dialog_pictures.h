#pragma once
// The program's pictures, drawn at whatever size is asked so they stay sharp
// at any scale: the status bar's model badges, the toolbar's images, the
// Options page icons, the tip bulb and the About box's small marks. The
// program and model icons, which the window's caption uses, are in
// program_icons.h.
#include <QIcon>
#include <QSize>
#include <QString>

#include "machine/models.h"
#include "shell/program_icons.h"

namespace quib {

// The status bar's badge of the model, 25 x 15 at its base size, with its
// name ("48K", "+", "128", "+2", "+2A", "+3"); the Pentagon shows the 128's.
inline constexpr QSize kModelBadgeSize{25, 15};
QIcon ModelBadge(MachineModel model);
QString ModelBadgeText(MachineModel model);

// The toolbar's images; Pause and Sound have one for each state.
enum class ToolbarPicture {
    Reset,
    Open,
    Save,
    Options,
    FullScreen,
    PauseRunning,
    PausePaused,
    SoundOff,
    SoundOn
};
QIcon ToolbarIcon(ToolbarPicture picture);

enum class PagePicture { General, File, Hardware, Z80, Display, Sound, Keyboard, Joystick };
QIcon OptionsPageIcon(PagePicture page);

QIcon TipBulbIcon();
QIcon RomChipIcon();   // beside the ROM credits
QIcon TrademarkIcon(); // beside the trademark credits
QIcon HelpBookIcon();  // the licence button

} // namespace quib
