#pragma once
// Options, Joystick: which PC joystick, the interface it drives, whether it
// is read at all, and a live view of its axes and buttons.
#include "shell/dialogs/options_page.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace quib {

// The names of the joystick list: the driver's names, "Joystick %d" where a
// name is missing; "No joystick driver" alone when there are none.
QStringList JoystickEntries(uint32_t count, const std::vector<std::string>& names);

class OptionsJoystickPage : public OptionsPage {
    Q_OBJECT
  public:
    OptionsJoystickPage(QWidget* parent, OptionsContext& ctx);
    void apply() override;

    QComboBox* joystick = nullptr;
    QComboBox* joystickType = nullptr;
    QCheckBox* enabled = nullptr;
    QPushButton* properties = nullptr;

  private:
    void follow();
    uint32_t count_ = 0;
};

} // namespace quib
