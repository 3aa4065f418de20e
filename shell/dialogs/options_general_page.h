#pragma once
// Options, General: the multitasking mode and three switches of the program,
// then how many seconds the rewind can go back.
#include "shell/dialogs/options_page.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace quib {

class OptionsGeneralPage : public OptionsPage {
    Q_OBJECT
  public:
    OptionsGeneralPage(QWidget* parent, OptionsContext& ctx);
    void apply() override;

    QComboBox* multitasking = nullptr;
    QCheckBox* alternateDialogs = nullptr;
    QCheckBox* centerDialogs = nullptr;
    QCheckBox* saveSettings = nullptr;
    QSpinBox* rewindSeconds = nullptr; // 0 off, 10-300
};

} // namespace quib
