#pragma once
// Options, General: the multitasking mode and three switches of the program.
#include "shell/dialogs/options_page.h"

class QCheckBox;
class QComboBox;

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
};

} // namespace quib
