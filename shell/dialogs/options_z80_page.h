#pragma once
// Options, Z80: the emulated clock speed (the length of a frame).
#include "shell/dialogs/options_page.h"

class QCheckBox;
class QSlider;

namespace quib {

class OptionsZ80Page : public OptionsPage {
    Q_OBJECT
  public:
    OptionsZ80Page(QWidget* parent, OptionsContext& ctx);
    void apply() override;

    QSlider* clockSpeed = nullptr;
    QCheckBox* rRegister = nullptr; // always emulated; never shown
};

} // namespace quib
