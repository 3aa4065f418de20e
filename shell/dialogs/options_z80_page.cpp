/*
 * Builds the Z80 page, with one slider for the frame length in milliseconds, reversed so that a
 * higher slider position gives a shorter frame.
 */
#include "shell/dialogs/options_z80_page.h"

#include <QCheckBox>
#include <QSlider>

namespace quib {

OptionsZ80Page::OptionsZ80Page(QWidget* parent, OptionsContext& ctx)
    : OptionsPage(parent, ctx, PagePicture::Z80,
                  tr("These settings are used to optimize the speed and accuracy of the emulated "
                     "Z80 proccessor.")) {
    clockSpeed = addTrackBar(tr("&Clock speed:"), 231, 0, 20, 5, tr("Low"), tr("High"));
    // Slider = 20 - dwCycleMS / 2 and apply writes 40 - 2 * slider: 20 ms sits at 10 and returns
    // as 20, and an odd 21 also sits at 10 and returns as 20.
    clockSpeed->setValue(20 - int(ctx.settings.dwCycleMS / 2));
    rRegister = new QCheckBox(tr("&R Register emulation"), this);
    // The box is never added to the grid, and apply ignores it.
    rRegister->setChecked(true);
    rRegister->setEnabled(false);
    rRegister->hide();
}

void OptionsZ80Page::apply() {
    ctx_.settings.dwCycleMS = uint32_t(40 - 2 * clockSpeed->value());
}

} // namespace quib
