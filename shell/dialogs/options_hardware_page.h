#pragma once
// Options, Hardware: the default model, the trap loader's tape speed, slow
// RAM emulation (one half of the pair the Display page shares) and late ULA
// timing.
#include "shell/dialogs/options_page.h"

class QCheckBox;
class QComboBox;
class QSlider;

namespace quib {

class OptionsHardwarePage : public OptionsPage {
    Q_OBJECT
  public:
    OptionsHardwarePage(QWidget* parent, OptionsContext& ctx, PendingMemoryPair& pending);
    void activated() override;
    void apply() override;

    QComboBox* model = nullptr;
    QSlider* tapeSpeed = nullptr;
    QCheckBox* slowMemory = nullptr;
    QCheckBox* lateTiming = nullptr;

  private:
    void slowMemoryClicked(bool on);
    PendingMemoryPair& pending_;
};

} // namespace quib
