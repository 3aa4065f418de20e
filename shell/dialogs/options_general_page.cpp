/*
 * The General page of Options holds the multitasking mode, three program switches and the rewind
 * depth. When the context has a running emulation the mode is read from it and written to it;
 * otherwise only the stored iMLTB is used. The rewind depth is kept between kHistoryMinSeconds and
 * kHistoryMaxSeconds, and zero means off.
 */
#include "shell/dialogs/options_general_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include <algorithm>

#include "run/emulation_thread.h"
#include "run/history.h"

namespace quib {

OptionsGeneralPage::OptionsGeneralPage(QWidget* parent, OptionsContext& ctx)
    : OptionsPage(parent, ctx, PagePicture::General,
                  tr("Use these settings to customize the behavior of the emulator.\nThe high "
                     "priority multitasking options are not available on this system.")) {
    multitasking = new QComboBox(this);
    // High priority is refused here, so only the normal-priority modes are offered.
    multitasking->addItems({tr("Normal priority - Favor smooth quib performance"),
                            tr("Normal priority - Favor system responsiveness")});
    const int32_t mode =
        ctx.emulation ? GetMultitaskingMode(*ctx.emulation) : ctx.settings.iMLTB.load();
    // A stored mode beyond the two offered entries leaves nothing selected, and apply() then
    // leaves it unchanged.
    multitasking->setCurrentIndex(mode >= 0 && mode < multitasking->count() ? mode : -1);
    addLabelled(tr("&Multitasking:"), multitasking, 201);

    alternateDialogs = new QCheckBox(tr("&Alternate Open|Save As dialogs"), this);
    alternateDialogs->setChecked(ctx.settings.bAlternateDialogs != 0);
    addRow(alternateDialogs, 202);
    centerDialogs = new QCheckBox(tr("&Center dialogs over the main window"), this);
    centerDialogs->setChecked(ctx.settings.bCenterDialogs != 0);
    addRow(centerDialogs, 203);
    saveSettings = new QCheckBox(tr("&Save settings on exit"), this);
    saveSettings->setChecked(ctx.settings.bSaveSettings != 0);
    addRow(saveSettings, 204);
    rewindSeconds = new QSpinBox(this);
    rewindSeconds->setObjectName("rewindSeconds");
    // Zero is the minimum, and the special value text shows it as Off.
    rewindSeconds->setRange(0, int(kHistoryMaxSeconds));
    rewindSeconds->setSingleStep(10);
    rewindSeconds->setSpecialValueText(tr("Off"));
    rewindSeconds->setSuffix(tr(" s"));
    // The unsigned value is capped before the cast, so a huge stored depth cannot turn negative as
    // an int.
    rewindSeconds->setValue(int(std::min(ctx.settings.dwRewindSeconds.load(), kHistoryMaxSeconds)));
    addLabelled(tr("&Rewind depth:"), rewindSeconds, 205);
}

void OptionsGeneralPage::apply() {
    // A stored mode the list does not offer stays as it is.
    const int mode = multitasking->currentIndex();
    if (mode >= 0) {
        // With an emulation the mode takes effect at once, and iMLTB is not written here.
        if (ctx_.emulation)
            SetMultitaskingMode(*ctx_.emulation, mode);
        else
            ctx_.settings.iMLTB = mode;
    }
    ctx_.settings.bAlternateDialogs = alternateDialogs->isChecked();
    ctx_.settings.bCenterDialogs = centerDialogs->isChecked();
    ctx_.settings.bSaveSettings = saveSettings->isChecked();
    // Below the least depth that is not off: the least.
    const uint32_t seconds = uint32_t(rewindSeconds->value());
    // A depth of zero is stored as zero, meaning off.
    ctx_.settings.dwRewindSeconds = seconds ? std::max(seconds, kHistoryMinSeconds) : 0;
}

} // namespace quib
