/*
 * Builds the Sound page, converting between the stored sound settings and slider positions, and
 * applies them through the sound output's setters. Volume and frequency are mapped linearly onto
 * integer slider ranges in the constructor and mapped back in apply; the noise reduction and
 * stereo controls copy their settings directly. When sound is off every control is disabled, and
 * apply leaves all settings as they were.
 */
#include "shell/dialogs/options_sound_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

#include "sound/sound_output.h"

namespace quib {

OptionsSoundPage::OptionsSoundPage(QWidget* parent, OptionsContext& ctx)
    : OptionsPage(parent, ctx, PagePicture::Sound,
                  tr("These settings affect audio output. Optimal frequency values depend on the "
                     "speed of the emulator on your computer.")) {
    volume = addTrackBar(tr("&Volume:"), 252, 0, 20, 5, tr("Low"), tr("High"));
    // 125 units per step with slider 20 as 0: a stored -1000 gives -1000 / 125 + 20 = 12, and
    // apply turns 12 back into (12 - 20) * 125 = -1000; values between steps are truncated.
    volume->setValue(GetSoundVolume(ctx.m, ctx.settings, ctx.host) / 125 + 20);
    frequency = addTrackBar(tr("&Frequency:"), 253, 0, 40, 2, tr("Low"), tr("High"));
    // The slider's 0-40 covers frequencies 30-70: a stored 44 sits at 14, and apply adds the 30
    // back.
    frequency->setValue(int(ctx.settings.dwFrequency) - 30);
    lowPass = new QCheckBox(tr("&Noise reduction"), this);
    lowPass->setChecked(ctx.settings.bLowPassFilter != 0);
    addRow(lowPass, 254);
    stereo = new QComboBox(this);
    stereo->addItems({tr("Mono"), QStringLiteral("ABC"), QStringLiteral("ACB")});
    stereo->setCurrentIndex(AyStereoSetting(ctx.settings));
    addLabelled(tr("AY &stereo:"), stereo, 255);
    const bool on = ctx.settings.bSound != 0;
    for (QWidget* w : {static_cast<QWidget*>(volume), static_cast<QWidget*>(frequency),
                       static_cast<QWidget*>(lowPass), static_cast<QWidget*>(stereo)})
        w->setEnabled(on);
}

void OptionsSoundPage::apply() {
    if (ctx_.settings.bSound == 0) return; // nothing here could be changed
    // Volume and speed go through setters that also take the machine and host, rather than being
    // stored in the fields directly.
    SetSoundVolume(ctx_.m, ctx_.settings, ctx_.host, (volume->value() - 20) * 125);
    SetSoundSpeed(ctx_.m, ctx_.settings, ctx_.host, uint32_t(frequency->value() + 30));
    ctx_.settings.bLowPassFilter = lowPass->isChecked();
    ctx_.settings.iAYStereo = stereo->currentIndex(); // the next frame's sound follows
}

} // namespace quib
