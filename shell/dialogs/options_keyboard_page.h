#pragma once
// Options, Keyboard: which PC keys are CAPS SHIFT and SYMBOL SHIFT, the
// interface the cursor keys drive, the key matrix effect, and typing the
// characters the PC keys print instead (which makes the first two moot).
#include "shell/dialogs/options_page.h"

class QCheckBox;
class QComboBox;

namespace quib {

class OptionsKeyboardPage : public OptionsPage {
    Q_OBJECT
  public:
    OptionsKeyboardPage(QWidget* parent, OptionsContext& ctx);
    void apply() override;

    QComboBox* shiftKeys = nullptr;
    QComboBox* joystickKeys = nullptr;
    QCheckBox* matrixEffect = nullptr;
    QCheckBox* pcKeyboard = nullptr;
};

} // namespace quib
