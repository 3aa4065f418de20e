#pragma once
// Options, Sound: volume, playback speed, the noise reduction filter and
// where the AY's channels sit; disabled while sound is off.
#include "shell/dialogs/options_page.h"

class QCheckBox;
class QComboBox;
class QSlider;

namespace quib {

class OptionsSoundPage : public OptionsPage {
    Q_OBJECT
  public:
    OptionsSoundPage(QWidget* parent, OptionsContext& ctx);
    void apply() override;

    QSlider* volume = nullptr;
    QSlider* frequency = nullptr;
    QCheckBox* lowPass = nullptr;
    QComboBox* stereo = nullptr;
};

} // namespace quib
