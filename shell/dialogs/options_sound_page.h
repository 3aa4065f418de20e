#pragma once
// Options, Sound: volume, playback speed and the noise reduction filter;
// disabled while sound is off.
#include "shell/dialogs/options_page.h"

class QCheckBox;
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
};

} // namespace quib
